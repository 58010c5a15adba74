#pragma once

#include <memory>
#include <vector>

#include "platform/forms/TControl.h"
#include "platform/forms/TPicture.h"
#include "platform/forms/internal/window/ImageView.h"

class TImage;

namespace grayside {

// The pictures of a form's areas (among its controls) at one moment, as the program holds them and
// as the areas show them, kept as shared copies (no pixel is copied): taken
// before an event handler runs and put back when it fails.
class FormPictures {
  public:
    // Throws std::bad_alloc when there is no room for the list.
    explicit FormPictures(const std::vector<std::unique_ptr<TControl>>& controls);

    // Every picture, and what its area shows, as it was when taken.
    void Restore() const noexcept;

  private:
    struct Saved {
        TImage* area;
        TPicture picture;
        ShownPicture shown;
    };
    std::vector<Saved> saved_;
};

// Shows the pictures of the areas among `controls` that changed since their areas last
// showed them: every such area prepares what it will show, then all show it
// together. Throws std::bad_alloc, with nothing shown, when one cannot prepare.
void ShowChangedPictures(const std::vector<std::unique_ptr<TControl>>& controls);

}  // namespace grayside
