#pragma once

#include <string>

// The application's default title: the executable's file name without folder
// and extension, every character after the first in lower case.
std::string TitleFromExecutablePath(const std::string& path);

// The text the error box shows for an error message: the message, followed by
// a full stop when its last character sorts after ".".
std::string ErrorBoxText(const std::string& message);
