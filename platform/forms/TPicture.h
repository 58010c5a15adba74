#pragma once

#include <memory>

#include "platform/bitmap/TBitmap.h"

class TPicture;

// Whoever shows a picture. A change reaches it in two steps so that a change
// that cannot be shown is undone before anything on screen shows it.
class TPictureViewer {
  public:
    virtual ~TPictureViewer() = default;
    // Builds what it will draw for the picture's new bitmap, keeping what it
    // draws now. Throws std::bad_alloc when that cannot be built.
    virtual void PreparePicture(const TPicture& picture) = 0;
    // Draws what was prepared from now on.
    virtual void ShowPreparedPicture() noexcept = 0;
    // Forgets what was prepared.
    virtual void DropPreparedPicture() noexcept = 0;
};

// The picture of a picture area. It owns a bitmap of its own: giving it a
// bitmap stores a copy (sharing the pixel bytes until one side changes them)
// and releases the previous one. Changes made while an event handler runs
// show together when it returns, or not at all when it fails (PictureChanges).
class TPicture {
  public:
    // The bitmap shown, or nullptr while the picture is empty.
    const TBitmap* Bitmap() const { return bitmap_.get(); }
    void SetBitmap(const TBitmap& bitmap);

    // Told of every change; nullptr for none.
    void SetViewer(TPictureViewer* viewer) { viewer_ = viewer; }

  private:
    friend class PictureChanges;

    std::unique_ptr<TBitmap> bitmap_;
    TPictureViewer* viewer_ = nullptr;
};
