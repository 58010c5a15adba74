#include "platform/forms/internal/dispatch/EventDispatch.h"

#include <exception>

#include "platform/forms/internal/dispatch/ErrorBox.h"
#include "platform/forms/internal/dispatch/FormPictures.h"

namespace grayside {

void DispatchEvent(const std::vector<std::unique_ptr<TControl>>& controls, QWidget* window,
                   TObject* sender, const TNotifyEvent& handler) noexcept {
    std::exception_ptr failure;
    try {
        const FormPictures before(controls);
        try {
            handler(sender);
            ShowChangedPictures(controls);
        } catch (...) {
            before.Restore();
            throw;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The box opens once the step is over, outside any handler of an exception.
    if (failure) {
        ShowFailure(failure, window);
    }
}

}  // namespace grayside
