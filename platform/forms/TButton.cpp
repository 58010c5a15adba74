#include "platform/forms/TButton.h"

#include "platform/forms/internal/window/ButtonView.h"
#include "platform/forms/internal/window/FormWidgets.h"
#include "platform/forms/internal/window/Modality.h"

namespace {

grayside::ButtonView* ViewOf(const TButton& button) {
    return static_cast<grayside::ButtonView*>(button.Toolkit().widget.data());
}

}  // namespace

TButton::TButton(TForm& owner, const grayside::ControlParent& parent, grayside::Dispatcher dispatch)
    : TControl(owner, std::make_unique<grayside::ControlWidget>(
                          new grayside::ButtonView(parent.clientArea))),
      dispatch_(std::move(dispatch)) {
    // A click that was on its way when a modal box opened (a delayed press of
    // assistive technology, say) is dropped like any other input to the window.
    QObject::connect(ViewOf(*this), &QPushButton::clicked, [this] {
        if (!grayside::BlockedByModalBox(*ViewOf(*this))) {
            Click();
        }
    });
}

TButton::~TButton() {
    // Should the widget outlive the button, its clicks no longer reach it.
    if (grayside::ButtonView* view = ViewOf(*this)) {
        QObject::disconnect(view, &QPushButton::clicked, nullptr, nullptr);
    }
}

void TButton::SetCaption(std::string caption) {
    caption_ = std::move(caption);
    ViewOf(*this)->setText(QString::fromStdString(caption_));
}

void TButton::Click() {
    if (onClick_) {
        dispatch_(this, onClick_);
    }
}
