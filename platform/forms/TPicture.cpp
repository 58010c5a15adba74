#include "platform/forms/TPicture.h"

#include "platform/forms/PictureChanges.h"

void TPicture::SetBitmap(const TBitmap& bitmap) {
    auto copy = std::make_unique<TBitmap>(bitmap);
    // Within an event handler the change joins the handler's set; on its own
    // it shows at once, or not at all.
    PictureChanges changes;
    changes.Replace(*this, std::move(copy));
    changes.Commit();
}
