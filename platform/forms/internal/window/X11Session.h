#pragma once

class QString;
class QWidget;

namespace grayside {

// What the program asks of an X11 display beyond what the toolkit does. Each
// does nothing when the program runs on another platform.

// While a key is held down the server then sends repeated presses and one
// release when the key is let go, instead of a release and a press for every
// repeat, which a busy program can take for the key being let go.
void AskForRealKeyReleasesOnly();

// The window's icon name, the label a task bar shows for it: both the
// current property (_NET_WM_ICON_NAME) and the classic one (WM_ICON_NAME).
void SetIconName(QWidget& window, const QString& name);

}  // namespace grayside
