/*
 * Walks a form's picture areas to save, restore or show their pictures. Whether an area is out of
 * date is decided by the identity of its shared bitmap; pixels are not compared.
 */
#include "platform/forms/internal/dispatch/FormPictures.h"

#include "platform/forms/TImage.h"
#include "platform/forms/internal/window/FormWidgets.h"

namespace grayside {

namespace {

// The form's picture areas whose widgets are still there, with their widgets.
template <class Visit>
void ForEachArea(const std::vector<std::unique_ptr<TControl>>& controls, Visit visit) {
    for (const auto& control : controls) {
        if (auto* area = dynamic_cast<TImage*>(control.get())) {
            // The cast relies on a TImage's widget being an ImageView.
            if (auto* view = static_cast<ImageView*>(area->Toolkit().widget.data())) {
                visit(*area, *view);
            }
        }
    }
}

}  // namespace

FormPictures::FormPictures(const std::vector<std::unique_ptr<TControl>>& controls) {
    ForEachArea(controls, [this](TImage& area, ImageView& view) {
        // The area is kept as a bare pointer that Restore follows unchecked, so the controls must
        // outlive this object.
        saved_.push_back({&area, *area.Picture(), view.Shown()});
    });
}

void FormPictures::Restore() const noexcept {
    for (const Saved& saved : saved_) {
        *saved.area->Picture() = saved.picture;
        // An area that showed a picture of the failed step shows the old one again.
        auto* view = static_cast<ImageView*>(saved.area->Toolkit().widget.data());
        if (view != nullptr && view->Shown().bitmap != saved.shown.bitmap) {
            view->Present(saved.shown);
        }
    }
}

void ShowChangedPictures(const std::vector<std::unique_ptr<TControl>>& controls) {
    struct Change {
        ImageView* view;
        ShownPicture next;
    };
    std::vector<Change> changes;
    // There is at most one change per control, so the list does not grow again.
    changes.reserve(controls.size());
    ForEachArea(controls, [&changes](TImage& area, ImageView& view) {
        const std::shared_ptr<const TBitmap>& bitmap = area.Picture()->SharedBitmap();
        if (view.Shown().bitmap != bitmap) {
            changes.push_back({&view, view.Prepare(bitmap)});
        }
    });
    // Reached only when each Prepare has succeeded; presenting inside the first pass could leave
    // some areas changed after a failure.
    for (Change& change : changes) {
        change.view->Present(std::move(change.next));
    }
}

}  // namespace grayside
