#include "platform/forms/TButton.h"

#include "platform/forms/ButtonView.h"
#include "platform/forms/TApplication.h"
#include "platform/forms/Widgets.h"

namespace {

ButtonView* ViewOf(const TButton& button) {
    return static_cast<ButtonView*>(WidgetOf(button));
}

}  // namespace

TButton::TButton(TForm& owner)
    : TControl(std::make_unique<ControlWidget>(new ButtonView(ClientAreaOf(owner)))) {
    QObject::connect(ViewOf(*this), &QPushButton::clicked, [this] { Click(); });
}

TButton::~TButton() {
    // Should the widget outlive the button, its clicks no longer reach it.
    if (ButtonView* view = ViewOf(*this)) {
        QObject::disconnect(view, &QPushButton::clicked, nullptr, nullptr);
    }
}

void TButton::SetCaption(std::string caption) {
    caption_ = std::move(caption);
    ViewOf(*this)->setText(QString::fromStdString(caption_));
}

void TButton::Click() {
    if (onClick_) {
        Application->Dispatch(this, onClick_);
    }
}
