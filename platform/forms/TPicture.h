#pragma once

#include <functional>
#include <memory>

#include "platform/bitmap/TBitmap.h"

// The picture of a picture area. It owns a bitmap of its own: giving it a
// bitmap stores a copy (sharing the pixel bytes until one side changes them)
// and releases the previous one.
class TPicture {
  public:
    // The bitmap shown, or nullptr while the picture is empty.
    const TBitmap* Bitmap() const { return bitmap_.get(); }
    void SetBitmap(const TBitmap& bitmap);

    // Called after every change, so that the owner repaints.
    void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

  private:
    std::unique_ptr<TBitmap> bitmap_;
    std::function<void()> onChange_;
};
