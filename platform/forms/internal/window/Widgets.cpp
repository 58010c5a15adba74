/*
 * Hands out non-owning pointers to the widgets that a form's or control's Toolkit() refers to.
 */
#include "platform/forms/internal/window/Widgets.h"

#include "platform/forms/TControl.h"
#include "platform/forms/TForm.h"
#include "platform/forms/internal/window/FormWidgets.h"

namespace grayside {

QWidget* WidgetOf(const TControl& control) {
    // The QPointer reads null once the widget is destroyed.
    return control.Toolkit().widget;
}

QWidget* WindowOf(const TForm& form) {
    return form.Toolkit().window.get();
}

QScrollArea* ScrollBoxOf(const TForm& form) {
    // Dereferences the window, so it must exist, unlike in WindowOf.
    return form.Toolkit().window->ScrollBox();
}

QWidget* ClientAreaOf(const TForm& form) {
    return form.Toolkit().window->ClientArea();
}

}  // namespace grayside
