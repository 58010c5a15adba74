#pragma once

#include <QWidget>
#include <functional>

class QScrollArea;

namespace grayside {

// The top-level window of a form: a scroll box filling it, which holds the
// client area, the parent of the controls' widgets. Its life events go to
// the callbacks it was made with.
class FormWindow : public QWidget {
  public:
    struct Events {
        std::function<void()> shown;
        std::function<void()> activated;
        std::function<void()> movedOrResized;
        std::function<void()> closed;  // the window was closed by the user or the program
    };

    explicit FormWindow(Events events);

    QScrollArea* ScrollBox() const { return scrollBox_; }
    QWidget* ClientArea() const;

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    Events events_;
    QScrollArea* scrollBox_;  // a child of the window
};

}  // namespace grayside
