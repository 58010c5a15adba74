#include "platform/forms/internal/window/ButtonView.h"

#include <QKeyEvent>

namespace grayside {

namespace {

bool WithoutShiftCtrlAlt(const QKeyEvent& event) {
    return (event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) ==
           Qt::NoModifier;
}

}  // namespace

ButtonView::ButtonView(QWidget* parent) : QPushButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
    setDefault(false);
}

void ButtonView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (WithoutShiftCtrlAlt(*event)) {
                event->accept();
                click();
            } else {
                event->ignore();
            }
            return;
        case Qt::Key_Space:
            // Space presses the button down; the click comes when it is let go.
            if (WithoutShiftCtrlAlt(*event)) {
                event->accept();
                if (!event->isAutoRepeat()) {
                    setDown(true);
                }
            } else {
                event->ignore();
            }
            return;
        default:
            QPushButton::keyPressEvent(event);
    }
}

void ButtonView::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space) {
        QPushButton::keyReleaseEvent(event);
        return;
    }
    event->accept();
    if (!event->isAutoRepeat() && isDown()) {
        setDown(false);
        click();
    }
}

}  // namespace grayside
