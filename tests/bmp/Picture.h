#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bitmap/TBitmap.h"
#include "tools/bmpgen/BmpWriter.h"

// The test pictures: a known colour for every pixel of every depth, and the
// file that stores it.

// Colour indexes: even rows all different (absolute mode in RLE), odd rows in
// runs of three.
inline std::uint32_t IndexAt(int x, int y, int bits) {
    const std::uint32_t count = 1u << bits;
    return static_cast<std::uint32_t>(y % 2 == 0 ? x + y : x / 3 + y) % count;
}

inline bmpgen::Rgb PaletteColour(std::uint32_t i) {
    return bmpgen::Rgb{static_cast<std::uint8_t>(i * 17 + 3), static_cast<std::uint8_t>(255 - i),
                       static_cast<std::uint8_t>(i * 7)};
}

inline std::vector<bmpgen::Rgb> FullPalette(int bits) {
    std::vector<bmpgen::Rgb> palette;
    for (std::uint32_t i = 0; i < (1u << bits); ++i) {
        palette.push_back(PaletteColour(i));
    }
    return palette;
}

inline bmpgen::Rgb TrueColour(int x, int y) {
    return bmpgen::Rgb{static_cast<std::uint8_t>(x * 30 + y), static_cast<std::uint8_t>(y * 50 + x),
                       static_cast<std::uint8_t>(x * y * 7 + 1)};
}

// A field value of a channel with `mask`, and the 8-bit colour it stands for:
// v * 255 / max, rounded to nearest.
inline std::uint32_t FieldAt(int x, int y, int channel, std::uint32_t mask) {
    const std::uint32_t max = mask >> std::countr_zero(mask);
    return static_cast<std::uint32_t>(x * 7 + y * 13 + channel * 5) % (max + 1);
}

inline std::uint8_t Scaled(std::uint32_t v, std::uint32_t mask) {
    const std::uint64_t max = mask >> std::countr_zero(mask);
    return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
}

inline std::uint32_t PackFields(int x, int y, const bmpgen::Masks& m) {
    std::uint32_t word = 0;
    const std::uint32_t masks[] = {m.red, m.green, m.blue, m.alpha};
    for (int c = 0; c < 4; ++c) {
        if (masks[c] != 0) {
            word |= FieldAt(x, y, c, masks[c]) << std::countr_zero(masks[c]);
        }
    }
    return word;
}

inline bmpgen::Rgb FieldColour(int x, int y, const bmpgen::Masks& m) {
    return bmpgen::Rgb{Scaled(FieldAt(x, y, 0, m.red), m.red),
                       Scaled(FieldAt(x, y, 1, m.green), m.green),
                       Scaled(FieldAt(x, y, 2, m.blue), m.blue)};
}
