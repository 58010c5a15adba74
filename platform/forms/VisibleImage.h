#pragma once

#include <QImage>

#include "platform/bitmap/TBitmap.h"

// The part of a bitmap that an area of the given size shows, from the top-left
// corner, as a toolkit image. Only the visible pixels are read, so a huge
// bitmap costs no more to show than a small one. Null when nothing shows;
// throws std::bad_alloc when memory for the image runs out.
QImage VisibleImage(const TBitmap& bitmap, int areaWidth, int areaHeight);
