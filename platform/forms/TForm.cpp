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

// The reader sees the form only through what it lends here, and hands back
// what the layout says of the form itself.
void TForm::ReadLayout(std::string_view text) {
    const grayside::LayoutTarget target{
        className_,
        *this,
        *widgets_->window,
        controls_,
        dispatcher_,
        {[this](std::string_view name) { return FindField(name) != nullptr; },
         [this](std::string_view name, TControl& control) {
             Field& field = *FindField(name);
             field.bound = field.bind(&control);
             return field.bound;
         },
         [this]() -> const std::string* {
             for (const Field& field : fields_) {
                 if (!field.bound) {
                     return &field.name;
                 }
             }
             return nullptr;
         }},
        {className_, [this](std::string_view name) -> const TNotifyEvent* {
             const auto found = handlers_.find(name);
             return found != handlers_.end() ? &found->second : nullptr;
         }}};
    grayside::FormLayout layout = grayside::FormLayoutReader(target).Read(text);
    name_ = std::move(layout.name);
    caption_ = std::move(layout.caption);
    left_ = layout.left;
    top_ = layout.top;
    width_ = layout.width;
    height_ = layout.height;
    measuredTextHeight_ = layout.measuredTextHeight;
    tabOrder_ = std::move(layout.tabOrder);
}

TForm::Field* TForm::FindField(std::string_view name) {
    for (Field& field : fields_) {
        if (field.name == name) {
            return &field;
        }
    }
    return nullptr;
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
    // No frame has been measured: the flag stays unset, so a later event tries again.
    if (extraWidth <= 0 && extraHeight <= 0) {
        return;
    }
    // Set before the calls below, because resizing and moving can raise the same event and come
    // back in here.
    frameAdjusted_ = true;
    // With a stored 320 by 240 and a frame adding 8 and 27, the client becomes 312 by 213 and the
    // outer size 320 by 240.
    widgets_->window->resize(width_ - extraWidth, height_ - extraHeight);
    widgets_->window->move(left_, top_);
}

// The callback is optional, and calling an empty std::function would throw.
void TForm::WindowClosed() {
    if (onClosed_) {
        onClosed_();
    }
}
