#pragma once

#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <memory>

#include "platform/forms/FormWindow.h"

class TControl;
class TForm;

// The toolkit's side of the window layer, for the layer's own code and for
// white-box tests. Users of the layer see none of it: TControl and TForm only
// name these structs.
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

QWidget* WidgetOf(const TControl& control);
QWidget* WindowOf(const TForm& form);
QScrollArea* ScrollBoxOf(const TForm& form);
QWidget* ClientAreaOf(const TForm& form);
