#pragma once

#include <QScrollArea>
#include <QWidget>

class TControl;
class TForm;

namespace grayside {

// The widgets behind a form and its controls (FormWidgets.h), for the layer's
// code above the controls and for white-box tests.
QWidget* WidgetOf(const TControl& control);
QWidget* WindowOf(const TForm& form);
QScrollArea* ScrollBoxOf(const TForm& form);
QWidget* ClientAreaOf(const TForm& form);

}  // namespace grayside
