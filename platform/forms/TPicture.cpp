/*
 * Replaces the shared bitmap instead of altering it, so earlier copies keep theirs.
 */
#include "platform/forms/TPicture.h"

void TPicture::SetBitmap(const TBitmap& bitmap) {
    bitmap_ = std::make_shared<const TBitmap>(bitmap);
}
