#include "platform/forms/internal/window/ImageView.h"

#include <QAccessible>
#include <QBackingStore>
#include <QPainter>
#include <new>

#include "platform/forms/internal/window/VisibleImage.h"

namespace grayside {

ImageView::ImageView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Not opaque: the form's background shows around a small picture.
    setAutoFillBackground(false);
}

QImage::Format ImageView::DrawFormat() const {
    if (QBackingStore* store = window()->backingStore()) {
        if (const auto* image = dynamic_cast<const QImage*>(store->paintDevice())) {
            return image->format();
        }
    }
    return QImage::Format_RGB32;
}

ShownPicture ImageView::Prepare(std::shared_ptr<const TBitmap> bitmap) const {
    QImage visible =
        bitmap != nullptr ? VisibleImage(*bitmap, width(), height(), DrawFormat()) : QImage();
    return {std::move(bitmap), std::move(visible)};
}

void ImageView::Present(ShownPicture shown) noexcept {
    shown_ = std::move(shown);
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

void ImageView::paintEvent(QPaintEvent* /*event*/) {
    if (!shown_.visible.isNull()) {
        QPainter painter(this);
        painter.drawImage(0, 0, shown_.visible);
    }
}

void ImageView::resizeEvent(QResizeEvent* /*event*/) {
    // The same picture, a different part of it visible. Out of memory, the
    // part prepared before stays, clipped to the area.
    try {
        shown_ = Prepare(shown_.bitmap);
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace grayside
