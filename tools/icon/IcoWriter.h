#pragma once

#include <cstdint>
#include <vector>

#include "tools/icon/Xpm.h"

// A Windows icon file holding one image of 4 bits per pixel with the classic
// 16-colour palette and a 1-bit transparency mask. Every opaque pixel must be
// one of the 16 palette colours and every other pixel fully transparent;
// throws std::runtime_error otherwise.
std::vector<std::uint8_t> WriteIco16Colours(const RgbaImage& image);
