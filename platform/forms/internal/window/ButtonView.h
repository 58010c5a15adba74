#pragma once

#include <QPushButton>

namespace grayside {

// The widget of a push button: clicks on Enter and Space only when no Shift,
// Ctrl or Alt is held (the keypad's Enter counts as Enter).
class ButtonView : public QPushButton {
  public:
    explicit ButtonView(QWidget* parent);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};

}  // namespace grayside
