#include "platform/forms/TImage.h"

#include "platform/forms/ImageView.h"

TImage::TImage() : TControl(std::make_unique<ImageView>()), picture_(std::make_unique<TPicture>()) {
    auto* view = static_cast<ImageView*>(Widget());
    view->SetPicture(picture_.get());
    picture_->SetViewer(view);
}

TImage::~TImage() {
    picture_->SetViewer(nullptr);
    static_cast<ImageView*>(Widget())->SetPicture(nullptr);
}
