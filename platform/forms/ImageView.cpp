#include "platform/forms/ImageView.h"

#include <QAccessible>
#include <QPainter>

#include "platform/forms/TPicture.h"
#include "platform/forms/VisibleImage.h"

ImageView::ImageView() {
    setFocusPolicy(Qt::NoFocus);
    // Not opaque: the form's background shows around a small picture.
    setAutoFillBackground(false);
}

void ImageView::SetPicture(const TPicture* picture) {
    picture_ = picture;
    ForgetVisible();
}

void ImageView::PictureChanged() {
    ForgetVisible();
    // Sent on every change, also when the size stays the same: the picture
    // is a new one all the same.
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

void ImageView::ForgetVisible() {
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
