#include "platform/forms/TForm.h"

#include <utility>

#include "platform/forms/internal/dispatch/EventDispatch.h"
#include "platform/forms/internal/layout/FormLayoutReader.h"
#include "platform/forms/internal/window/FormWidgets.h"
#include "platform/forms/internal/window/FormWindow.h"

TForm::TForm(std::string className)
    : className_(std::move(className)),
      dispatcher_([this](TObject* sender, const TNotifyEvent& handler) {
          grayside::DispatchEvent(controls_, widgets_->window.get(), sender, handler);
      }),
      widgets_(std::make_unique<grayside::FormWidgets>()) {
    widgets_->window = std::make_unique<grayside::FormWindow>(grayside::FormWindow::Events{
        [this] { WindowShown(); }, [this] { WindowActivated(); },
        [this] { WindowMovedOrResized(); }, [this] { WindowClosed(); }});
}

// The window and every widget in it go first; the controls only refer to them.
TForm::~TForm() = default;

TControl* TForm::FindControl(std::string_view name) const {
    for (const auto& control : controls_) {
        if (control->Name() == name) {
            return control.get();
        }
    }
    return nullptr;
}

const TNotifyEvent* TForm::FindHandler(std::string_view name) const {
    const auto found = handlers_.find(name);
    return found != handlers_.end() ? &found->second : nullptr;
}

void TForm::ReadLayout(std::string_view text) {
    grayside::FormLayoutReader(*this).Read(text);
}

void TForm::Show() {
    widgets_->window->show();
}

void TForm::Close() {
    widgets_->window->close();
}

void TForm::FocusFirstControl() {
    if (widgets_->window->focusWidget() != nullptr) {
        return;
    }
    if (!tabOrder_.empty()) {
        tabOrder_.front()->Toolkit().widget->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void TForm::WindowShown() {
    FocusFirstControl();
    WindowMovedOrResized();
}

void TForm::WindowActivated() {
    FocusFirstControl();
}

void TForm::WindowMovedOrResized() {
    // The stored size includes the frame. The frame is known only once a
    // window manager has put one around the shown window: then make the
    // client smaller by it, once.
    if (frameAdjusted_ || !widgets_->window->isVisible()) {
        return;
    }
    const QSize frame = widgets_->window->frameGeometry().size();
    const QSize client = widgets_->window->geometry().size();
    const int extraWidth = frame.width() - client.width();
    const int extraHeight = frame.height() - client.height();
    if (extraWidth <= 0 && extraHeight <= 0) {
        return;
    }
    frameAdjusted_ = true;
    widgets_->window->resize(width_ - extraWidth, height_ - extraHeight);
    widgets_->window->move(left_, top_);
}

void TForm::WindowClosed() {
    if (onClosed_) {
        onClosed_();
    }
}
