#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace grayside {

// What assistive technology sees of a form: the window is a frame named by its
// caption whose children are the form's controls themselves, followed by the
// scroll bars while they show (the scrolling wrappers around the controls are
// the toolkit's business, not the user's); the picture areas are images, and
// the button is a push button.
//
// Gives the form's windows, controls and scroll bars those interfaces; the
// application installs it as the toolkit's accessibility factory.
QAccessibleInterface* FormPartInterface(const QString& className, QObject* object);

}  // namespace grayside
