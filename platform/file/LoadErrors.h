#pragma once

#include <string>

#include "platform/bmp/BmpError.h"

// The one place where a failed load becomes the platform's error and message.
[[noreturn]] void ThrowFileOpenError(const std::string& fileName);
[[noreturn]] void ThrowLoadError(const BmpError& error);
