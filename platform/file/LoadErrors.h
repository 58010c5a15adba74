#pragma once

#include <cstdint>
#include <string>

#include "platform/bmp/BmpError.h"

namespace grayside {

// The one place where a failed load becomes the platform's error and message.
[[noreturn]] void ThrowFileOpenError(const std::string& fileName);
[[noreturn]] void ThrowReadError();
// A picture that would cost more than it may: both in bytes.
[[noreturn]] void ThrowTooLargeError(std::uint64_t bytesNeeded, std::uint64_t bytesAllowed);
// The same when only the limit is known (a file read no further than it).
[[noreturn]] void ThrowTooLargeError(std::uint64_t bytesAllowed);
[[noreturn]] void ThrowLoadError(const BmpError& error);

}  // namespace grayside
