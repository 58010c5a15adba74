#pragma once

#include <QImage>

#include "platform/bitmap/TBitmap.h"

namespace grayside {

// The part of a bitmap that an area of the given size shows, from the top-left
// corner, as a toolkit image in `format`: Format_RGB32 or
// Format_ARGB32_Premultiplied, the formats a window's backing store has, so
// that drawing it is a plain copy (any conversion while drawing would be done
// by the toolkit on threads of its own). Only the visible pixels are read, so
// a huge bitmap costs no more to show than a small one. Null when nothing
// shows; throws std::bad_alloc when memory for the image runs out.
QImage VisibleImage(const TBitmap& bitmap, int areaWidth, int areaHeight, QImage::Format format);

}  // namespace grayside
