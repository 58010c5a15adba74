#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "platform/forms/internal/window/FormWindow.h"

namespace grayside {

// The toolkit's side of forms and controls, for the layer's own code: TForm
// and TControl only name these structs. Users of the layer see none of it.
//
// Ownership follows the toolkit's parent tree alone: a form owns its
// top-level window, the window owns the scroll box, the scroll box the client
// area, and the client area the widgets of the controls, which are created as
// its children. A control only refers to its widget.

struct ControlWidget {
    QPointer<QWidget> widget;  // null once the form's window is gone
};

struct FormWidgets {
    std::unique_ptr<FormWindow> window;
};

// Where a new control's widget goes: the client area of the form it is made on.
struct ControlParent {
    QWidget* clientArea;
};

}  // namespace grayside
