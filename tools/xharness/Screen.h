#pragma once

// What the tests and tools that drive the program look at: an area of the
// screen, and the pixels read from one.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace grayside {

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Pixels as 0xRRGGBB, row by row from the top.
struct Screen {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

}  // namespace grayside
