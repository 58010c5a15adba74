#include "platform/forms/ImageView.h"

#include <QAccessible>
#include <QPainter>
#include <new>

#include "platform/forms/VisibleImage.h"

ImageView::ImageView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Not opaque: the form's background shows around a small picture.
    setAutoFillBackground(false);
}

void ImageView::SetPicture(const TPicture* picture) {
    picture_ = picture;
    visibleValid_ = false;
    update();
}

QImage ImageView::VisiblePart(const TPicture* picture) const {
    const TBitmap* bitmap = picture != nullptr ? picture->Bitmap() : nullptr;
    return bitmap != nullptr ? VisibleImage(*bitmap, width(), height()) : QImage();
}

void ImageView::PreparePicture(const TPicture& picture) {
    prepared_ = VisiblePart(&picture);
}

void ImageView::ShowPreparedPicture() noexcept {
    visible_.swap(prepared_);
    prepared_ = QImage();
    visibleValid_ = true;
    update();
    // Sent on every change, also when the size stays the same: the picture
    // is a new one all the same. Should the notice itself run out of memory,
    // the picture shows all the same.
    try {
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    } catch (...) {
    }
}

void ImageView::DropPreparedPicture() noexcept {
    prepared_ = QImage();
}

void ImageView::paintEvent(QPaintEvent* /*event*/) {
    if (!visibleValid_) {
        // No exception may leave a paint event: out of memory, the area
        // shows nothing this time and tries again on the next paint.
        try {
            visible_ = VisiblePart(picture_);
            visibleValid_ = true;
        } catch (const std::bad_alloc&) {
            visible_ = QImage();
        }
    }
    if (!visible_.isNull()) {
        QPainter painter(this);
        painter.drawImage(0, 0, visible_);
    }
}

void ImageView::resizeEvent(QResizeEvent* /*event*/) {
    visibleValid_ = false;
}
