#pragma once

#include <string>

namespace grayside {

// The application's default title: the executable's file name without folder
// and extension, every character after the first in lower case.
std::string TitleFromExecutablePath(const std::string& path);

}  // namespace grayside
