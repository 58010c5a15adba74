#pragma once

#include <cstdint>
#include <vector>

#include "tools/icon/Xpm.h"

// A PNG file of the picture: 8-bit RGBA, not interlaced. The image data is
// stored without compression, which keeps the writer free of any library and
// costs nothing at icon sizes.
std::vector<std::uint8_t> WritePngRgba(const RgbaImage& image);
