#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

#include "platform/bitmap/TBitmap.h"

namespace grayside {

// What a picture area shows: the bitmap it was handed and, ready to draw, the
// part of it that the area's size lets show. Both are shared, so a copy is cheap.
struct ShownPicture {
    std::shared_ptr<const TBitmap> bitmap;
    QImage visible;
};

// The widget of a picture area. It paints only what it was handed last
// (Present), never the picture as the program holds it meanwhile; painting
// copies the prepared pixels and nothing else.
class ImageView : public QWidget {
  public:
    explicit ImageView(QWidget* parent);

    // What the area would show of `bitmap` at its present size. Throws
    // std::bad_alloc when that cannot be built.
    ShownPicture Prepare(std::shared_ptr<const TBitmap> bitmap) const;
    // Shows `shown` from now on and tells assistive technology that what the
    // area holds has changed.
    void Present(ShownPicture shown) noexcept;
    const ShownPicture& Shown() const { return shown_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // The format the window's backing store draws without converting.
    QImage::Format DrawFormat() const;

    ShownPicture shown_;
};

}  // namespace grayside
