#pragma once

#include <memory>

#include "platform/forms/TControl.h"
#include "platform/forms/TPicture.h"

class TForm;

// A picture area: shows its picture at natural size from its top-left corner,
// clipped to the area, with the form's background around it. Never takes the
// keyboard focus.
class TImage : public TControl {
  public:
    // The area's widget goes into `owner`'s client area.
    explicit TImage(TForm& owner);
    ~TImage() override;

    TPicture* Picture() const { return picture_.get(); }

  private:
    std::unique_ptr<TPicture> picture_;
};
