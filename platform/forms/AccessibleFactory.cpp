#include "platform/forms/AccessibleFactory.h"

#include <QScrollArea>
#include <QScrollBar>

#include "platform/forms/ButtonAccessible.h"
#include "platform/forms/ButtonView.h"
#include "platform/forms/FormAccessible.h"
#include "platform/forms/FormWindow.h"
#include "platform/forms/ImageAccessible.h"
#include "platform/forms/ImageView.h"
#include "platform/forms/ScrollBarAccessible.h"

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
