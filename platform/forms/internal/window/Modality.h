#pragma once

class QWidget;

namespace grayside {

// Whether an application-modal box other than the widget's own window is open:
// then that box takes all input, and the widget's window takes none, however
// it is reached (mouse, keyboard, assistive technology, a click queued before
// the box opened).
bool BlockedByModalBox(const QWidget& widget);

}  // namespace grayside
