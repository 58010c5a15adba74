#include "platform/forms/TPicture.h"

void TPicture::SetBitmap(const TBitmap& bitmap) {
    bitmap_ = std::make_unique<TBitmap>(bitmap);
    if (onChange_) {
        onChange_();
    }
}
