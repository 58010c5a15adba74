/*
 * Polls for an open message box from a 5 ms timer while the action runs. A modal box blocks the
 * action in an event loop of its own, and that loop is what lets the timer fire and dismiss the
 * box.
 */
#include "tests/window/ModalBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

std::vector<SeenBox> WatchMessageBoxes(const std::function<void()>& action,
                                       const std::function<void()>& whileOpen) {
    std::vector<SeenBox> seen;
    QTimer watcher;
    watcher.setInterval(5);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        seen.push_back({box->text(), box->windowTitle(), box->icon(), box->standardButtons(),
                        static_cast<int>(box->buttons().size()), box->windowModality()});
        if (whileOpen) {
            whileOpen();
        }
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            ok->click();
        } else {
            // Without an OK button, rejecting still closes the box and lets the action go on.
            box->reject();
        }
    });
    watcher.start();
    action();
    watcher.stop();
    return seen;
}
