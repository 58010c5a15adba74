#include "platform/forms/internal/window/FormWindow.h"

#include <QCloseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "platform/forms/internal/window/Modality.h"

namespace grayside {

FormWindow::FormWindow(Events events)
    : events_(std::move(events)), scrollBox_(new QScrollArea(this)) {
    // Each widget is made as a child of the one it shows in: the window owns them all.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scrollBox_->setFrameShape(QFrame::NoFrame);
    scrollBox_->setFocusPolicy(Qt::NoFocus);
    scrollBox_->setWidgetResizable(false);
    scrollBox_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(scrollBox_);
    scrollBox_->setWidget(new QWidget(scrollBox_));
}

QWidget* FormWindow::ClientArea() const {
    return scrollBox_->widget();
}

bool FormWindow::event(QEvent* event) {
    const bool result = QWidget::event(event);
    switch (event->type()) {
        case QEvent::Show:
            events_.shown();
            break;
        case QEvent::WindowActivate:
            events_.activated();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            events_.movedOrResized();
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
    events_.closed();
}

}  // namespace grayside
