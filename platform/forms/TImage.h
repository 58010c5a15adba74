#pragma once

#include "platform/forms/TControl.h"
#include "platform/forms/TPicture.h"

class TForm;

// A picture area: shows its picture at natural size from its top-left corner,
// clipped to the area, with the form's background around it. Never takes the
// keyboard focus. A new picture shows once the event handler that gave it has
// returned (TPicture).
class TImage : public TControl {
  public:
    // The area's widget goes into `parent`, the client area of `owner`.
    TImage(TForm& owner, const grayside::ControlParent& parent);

    TPicture* Picture() { return &picture_; }
    const TPicture* Picture() const { return &picture_; }

  private:
    TPicture picture_;
};
