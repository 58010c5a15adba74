#pragma once

#include <string>

class TBitmap;

namespace grayside {

// What a picture area holds, in words for assistive technology: "empty", or
// the size of its bitmap in pixels, such as "240 × 200".
std::string PictureDescription(const TBitmap* bitmap);

}  // namespace grayside
