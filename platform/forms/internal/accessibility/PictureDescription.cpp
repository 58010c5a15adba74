/*
 * Turns a bitmap's dimensions into a short text; a missing bitmap and an empty one read the same.
 */
#include "platform/forms/internal/accessibility/PictureDescription.h"

#include "platform/bitmap/TBitmap.h"

namespace grayside {

std::string PictureDescription(const TBitmap* bitmap) {
    if (bitmap == nullptr || bitmap->Empty()) {
        return "empty";
    }
    return std::to_string(bitmap->Width()) + " \u00D7 " + std::to_string(bitmap->Height());
}

}  // namespace grayside
