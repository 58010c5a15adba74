#include "platform/forms/TImage.h"

#include "platform/forms/ImageView.h"
#include "platform/forms/Widgets.h"

TImage::TImage(TForm& owner)
    : TControl(std::make_unique<ControlWidget>(new ImageView(ClientAreaOf(owner)))),
      picture_(std::make_unique<TPicture>()) {
    auto* view = static_cast<ImageView*>(WidgetOf(*this));
    view->SetPicture(picture_.get());
    picture_->SetViewer(view);
}

TImage::~TImage() {
    picture_->SetViewer(nullptr);
    // The view outlives the picture only while the form's window is still there.
    if (auto* view = static_cast<ImageView*>(WidgetOf(*this))) {
        view->SetPicture(nullptr);
    }
}
