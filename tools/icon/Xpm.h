#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// A picture with straight (non-premultiplied) alpha: 0xAARRGGBB per pixel,
// row 0 at the top.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// Reads the XPM subset the icon source uses: one character per pixel, colours
// given as "c #RRGGBB" or "c None" (transparent). Throws std::runtime_error with
// a reason on anything else.
RgbaImage ParseXpm(std::string_view text);
