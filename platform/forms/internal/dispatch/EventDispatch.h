#pragma once

#include <memory>
#include <vector>

#include "platform/forms/TControl.h"
#include "platform/forms/TObject.h"

class QWidget;

namespace grayside {

// Runs an event handler of a form, whose controls are `controls`, as one step:
// the pictures of the form's areas are kept aside first (shared copies, no
// pixel copied), the handler runs, and then every picture it changed shows,
// all together (ShowChangedPictures). When the handler fails, or a picture
// cannot be prepared, every picture and the screen are put back as they were
// before it ran, and the error box, owned by `window`, says why (for
// std::bad_alloc, the platform's out-of-memory message). Nothing escapes; the
// message loop goes on. A form's controls fire their events through this.
void DispatchEvent(const std::vector<std::unique_ptr<TControl>>& controls, QWidget* window,
                   TObject* sender, const TNotifyEvent& handler) noexcept;

}  // namespace grayside
