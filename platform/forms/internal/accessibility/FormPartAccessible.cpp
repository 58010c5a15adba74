/*
 * An action request enters through doAction, which is final, so a subclass decides only what
 * Perform does and cannot skip the check.
 */
#include "platform/forms/internal/accessibility/FormPartAccessible.h"

#include <QWidget>

#include "platform/forms/internal/window/Modality.h"

namespace grayside {

void FormPartAccessible::doAction(const QString& actionName) {
    if (BlockedByModalBox(*widget())) {
        return;
    }
    Perform(actionName);
}

QAccessibleInterface* FormPartAccessible::FormInterface() const {
    return QAccessible::queryAccessibleInterface(widget()->window());
}

}  // namespace grayside
