#include "platform/forms/TButton.h"

#include "platform/forms/ButtonView.h"
#include "platform/forms/TApplication.h"

TButton::TButton() : TControl(std::make_unique<ButtonView>()) {
    QObject::connect(static_cast<ButtonView*>(Widget()), &QPushButton::clicked,
                     [this] { Click(); });
}

TButton::~TButton() = default;

void TButton::SetCaption(std::string caption) {
    caption_ = std::move(caption);
    static_cast<ButtonView*>(Widget())->setText(QString::fromStdString(caption_));
}

void TButton::Click() {
    if (onClick_) {
        Application->Dispatch(this, onClick_);
    }
}
