#pragma once

#include <string_view>

// The stored layout of TForm1 (app/Unit1.layout), compiled into the program.
std::string_view Unit1Layout();
