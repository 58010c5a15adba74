/*
 * Tells the form when its window is shown, activated, moved, resized or closed, and refuses to
 * close while a modal box is open.
 */
#include "platform/forms/FormWindow.h"

#include <QCloseEvent>

#include "platform/forms/Modality.h"
#include "platform/forms/TForm.h"

FormWindow::FormWindow(TForm& form) : form_(form) {}

bool FormWindow::event(QEvent* event) {
    // The widget handles the event first, so the form hears of it afterwards; a close reaches
    // closeEvent from within this call.
    const bool result = QWidget::event(event);
    switch (event->type()) {
        case QEvent::Show:
            form_.WindowShown();
            break;
        case QEvent::WindowActivate:
            form_.WindowActivated();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            form_.WindowMovedOrResized();
            break;
        default:
            break;
    }
    return result;
}

void FormWindow::closeEvent(QCloseEvent* event) {
    // While a modal box is open it takes all input: the window stays.
    if (BlockedByModalBox(*this)) {
        event->ignore();
        return;
    }
    event->accept();
    form_.WindowClosed();
}
