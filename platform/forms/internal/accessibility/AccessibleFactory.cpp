#include "platform/forms/internal/accessibility/AccessibleFactory.h"

#include <QScrollArea>
#include <QScrollBar>

#include "platform/forms/internal/accessibility/ButtonAccessible.h"
#include "platform/forms/internal/accessibility/FormAccessible.h"
#include "platform/forms/internal/accessibility/ImageAccessible.h"
#include "platform/forms/internal/accessibility/ScrollBarAccessible.h"
#include "platform/forms/internal/window/ButtonView.h"
#include "platform/forms/internal/window/FormWindow.h"
#include "platform/forms/internal/window/ImageView.h"

namespace grayside {

namespace {

// Whether `bar` scrolls the client area of a form.
bool IsFormScrollBar(const QScrollBar& bar) {
    const auto* window = dynamic_cast<const FormWindow*>(bar.window());
    if (window == nullptr) {
        return false;
    }
    const QScrollArea* box = window->ScrollBox();
    return box->horizontalScrollBar() == &bar || box->verticalScrollBar() == &bar;
}

}  // namespace

QAccessibleInterface* FormPartInterface(const QString& /*className*/, QObject* object) {
    // Asked once for each class of the object's chain, the most derived first:
    // the first answer is the one that counts.
    if (auto* window = dynamic_cast<FormWindow*>(object)) {
        return new FormAccessible(window);
    }
    if (auto* view = dynamic_cast<ImageView*>(object)) {
        return new ImageAccessible(view);
    }
    if (auto* button = dynamic_cast<ButtonView*>(object)) {
        return new ButtonAccessible(button);
    }
    if (auto* bar = qobject_cast<QScrollBar*>(object); bar != nullptr && IsFormScrollBar(*bar)) {
        return new ScrollBarAccessible(bar);
    }
    return nullptr;
}

}  // namespace grayside
