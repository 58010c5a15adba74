#include "platform/forms/TButton.h"

#include "platform/forms/ButtonView.h"
#include "platform/forms/Modality.h"
#include "platform/forms/TApplication.h"

TButton::TButton() : TControl(std::make_unique<ButtonView>()) {
    // A click that was on its way when a modal box opened (a delayed press of
    // assistive technology, say) is dropped like any other input to the window.
    QObject::connect(static_cast<ButtonView*>(Widget()), &QPushButton::clicked, [this] {
        if (!BlockedByModalBox(*Widget())) {
            Click();
        }
    });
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
