#pragma once

#include <memory>

#include "platform/bitmap/TBitmap.h"

// The picture of a picture area: a bitmap of its own, or none. Copies of a
// picture share that bitmap, so a copy costs no pixel bytes; that is how the
// pictures are kept aside while an event handler runs, and put back when it
// fails (FormPictures).
//
// Giving the picture a bitmap changes the picture at once; its area shows it
// when the event handler that gave it has returned, together with every other
// picture the handler changed (ShowChangedPictures).
class TPicture {
  public:
    // The bitmap held, or nullptr while the picture is empty.
    const TBitmap* Bitmap() const { return bitmap_.get(); }
    // Stores a copy of `bitmap` (sharing its pixel bytes until one side
    // changes them) and lets go of the previous one.
    void SetBitmap(const TBitmap& bitmap);

    // The bitmap held, for an area to keep while it shows it.
    const std::shared_ptr<const TBitmap>& SharedBitmap() const { return bitmap_; }

  private:
    std::shared_ptr<const TBitmap> bitmap_;
};
