/*
 * Makes a group of picture changes take effect together or not at all. Replace swaps in a new
 * bitmap and keeps the old one, Commit has the viewers prepare and then show, and the destructor
 * undoes what was not committed. The outermost set, found through open_, holds the changes for
 * those opened inside it.
 */
#include "platform/forms/PictureChanges.h"

#include <algorithm>
#include <utility>

#include "platform/forms/TPicture.h"

PictureChanges* PictureChanges::open_ = nullptr;

PictureChanges::PictureChanges() : outermost_(open_ == nullptr) {
    if (outermost_) {
        open_ = this;
    }
}

PictureChanges::~PictureChanges() {
    // An inner set leaves the outcome to the outermost one, even when it is destroyed without
    // Commit.
    if (!outermost_) {
        return;
    }
    if (!committed_) {
        Undo();
    }
    open_ = nullptr;
}

void PictureChanges::Replace(TPicture& picture, std::unique_ptr<TBitmap> bitmap) {
    PictureChanges& owner = outermost_ ? *this : *open_;
    const auto known = std::find_if(owner.changes_.begin(), owner.changes_.end(),
                                    [&](const Change& c) { return c.picture == &picture; });
    if (known == owner.changes_.end()) {
        // Room is made before the bitmap is moved out, so a throw here leaves the picture as it
        // was.
        owner.changes_.reserve(owner.changes_.size() + 1);  // the one step that may throw
        owner.changes_.push_back(Change{&picture, std::move(picture.bitmap_)});
    }
    // A picture changed twice keeps its first previous bitmap; the one between goes now.
    picture.bitmap_ = std::move(bitmap);
}

void PictureChanges::Commit() {
    if (!outermost_) {
        return;  // the outermost set shows everything at its own end
    }
    try {
        // Nothing is shown until every viewer has prepared.
        for (const Change& change : changes_) {
            if (change.picture->viewer_ != nullptr) {
                change.picture->viewer_->PreparePicture(*change.picture);
            }
        }
    } catch (...) {
        // Goes to every viewer, including those whose turn to prepare never came.
        for (const Change& change : changes_) {
            if (change.picture->viewer_ != nullptr) {
                change.picture->viewer_->DropPreparedPicture();
            }
        }
        throw;
    }
    for (const Change& change : changes_) {
        if (change.picture->viewer_ != nullptr) {
            change.picture->viewer_->ShowPreparedPicture();
        }
    }
    committed_ = true;
    changes_.clear();  // the previous bitmaps are released
}

void PictureChanges::Undo() noexcept {
    // Each picture is listed once, with its bitmap from before the first change.
    for (auto change = changes_.rbegin(); change != changes_.rend(); ++change) {
        change->picture->bitmap_ = std::move(change->previous);
    }
    changes_.clear();
}
