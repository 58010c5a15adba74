#pragma once

#include <exception>
#include <string>

class QWidget;

namespace grayside {

// What the user reads for an error that escaped: its message, and for
// std::bad_alloc, from wherever it comes, the platform's out-of-memory
// message, never the runtime's name for the fault.
std::string FailureMessage(std::exception_ptr failure);

// The error box: application-modal, the error icon, one OK button, the
// application's title as caption, the message followed by a full stop where
// it needs one; it belongs to `owner`'s window (none for nullptr).
void ShowErrorBox(const std::string& message, QWidget* owner);

// ShowErrorBox for what escaped. Should that run out of memory too, the
// message goes to the terminal instead: nothing escapes.
void ShowFailure(std::exception_ptr failure, QWidget* owner) noexcept;

}  // namespace grayside
