#include "platform/forms/ImageView.h"

#include <QPainter>

#include "platform/forms/TPicture.h"
#include "platform/forms/VisibleImage.h"

ImageView::ImageView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Not opaque: the form's background shows around a small picture.
    setAutoFillBackground(false);
}

void ImageView::SetPicture(const TPicture* picture) {
    picture_ = picture;
    PictureChanged();
}

void ImageView::PictureChanged() {
    visibleValid_ = false;
    update();
}

void ImageView::paintEvent(QPaintEvent* /*event*/) {
    if (!visibleValid_) {
        const TBitmap* bitmap = picture_ != nullptr ? picture_->Bitmap() : nullptr;
        visible_ = bitmap != nullptr ? VisibleImage(*bitmap, width(), height()) : QImage();
        visibleValid_ = true;
    }
    if (!visible_.isNull()) {
        QPainter painter(this);
        painter.drawImage(0, 0, visible_);
    }
}

void ImageView::resizeEvent(QResizeEvent* /*event*/) {
    visibleValid_ = false;
}
