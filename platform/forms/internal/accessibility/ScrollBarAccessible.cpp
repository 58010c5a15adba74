/*
 * Exposes a QScrollBar's value, range and step through Qt's value interface, reading them from the
 * bar at each call, so no copy here can go stale.
 */
#include "platform/forms/internal/accessibility/ScrollBarAccessible.h"

#include <QScrollBar>

#include "platform/forms/internal/window/Modality.h"

namespace grayside {

ScrollBarAccessible::ScrollBarAccessible(QScrollBar* bar)
    : FormPartAccessible(bar, QAccessible::ScrollBar), bar_(bar) {}

void* ScrollBarAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ValueInterface) {
        // The cast is needed because the value interface is a second base, whose address can
        // differ from this, and a void pointer carries no type to adjust it later.
        return static_cast<QAccessibleValueInterface*>(this);
    }
    return FormPartAccessible::interface_cast(type);
}

QAccessibleInterface* ScrollBarAccessible::parent() const {
    return FormInterface();
}

QVariant ScrollBarAccessible::currentValue() const {
    return bar_->value();
}

void ScrollBarAccessible::setCurrentValue(const QVariant& value) {
    if (!BlockedByModalBox(*bar_)) {
        // QScrollBar clamps the number to its range.
        bar_->setValue(value.toInt());
    }
}

QVariant ScrollBarAccessible::maximumValue() const {
    return bar_->maximum();
}

QVariant ScrollBarAccessible::minimumValue() const {
    return bar_->minimum();
}

QVariant ScrollBarAccessible::minimumStepSize() const {
    return bar_->singleStep();
}

}  // namespace grayside
