#pragma once

#include <string>

namespace grayside {

// The text the error box shows for an error message: the message, followed by
// a full stop when its last character sorts after ".".
std::string ErrorBoxText(const std::string& message);

}  // namespace grayside
