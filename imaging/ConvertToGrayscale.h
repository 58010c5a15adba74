#pragma once

// ConvertToGrayscale: turns a 24-bit bitmap (blue, green, red per pixel) gray
// in place, each pixel ((R * 0.3) + (G * 0.59)) + (B * 0.11) in the extended
// format, truncated, stored into all three channels. Any bitmap with
// Height(), Width() and ScanLine(row) will do.

#include <concepts>
#include <cstdint>

#include "imaging/GrayRowKernel.h"

template <typename Bitmap>
concept ScanLineBitmap = requires(Bitmap& b, std::int32_t row) {
    { b.Height() } -> std::same_as<std::int32_t>;
    { b.Width() } -> std::same_as<std::int32_t>;
    { b.ScanLine(row) } -> std::same_as<std::uint8_t*>;
};

// Height is asked once, then per row its address and then the width (which
// may differ from row to row for all this routine knows); the bytes past the
// last pixel of a row are never touched.
template <ScanLineBitmap Bitmap>
void ConvertToGrayscale(Bitmap& bitmap) {
    const std::int32_t height = bitmap.Height();
    if (height <= 0) {
        return;
    }
    const imaging::GrayRowKernel convertRow = imaging::ChosenGrayRowKernel();
    // The kernel asks for the next row's memory ahead of time. Its address is
    // not asked for before its turn: it is guessed from the step between the
    // last two rows (for the first row, the next bytes), and a wrong guess only
    // costs a wasted prefetch.
    std::uintptr_t previous = 0;
    for (std::int32_t r = 0; r < height; ++r) {
        std::uint8_t* const p = bitmap.ScanLine(r);
        const std::int32_t width = bitmap.Width();
        const auto here = reinterpret_cast<std::uintptr_t>(p);
        const std::uintptr_t step =
            r == 0 ? 3 * static_cast<std::uintptr_t>(width) : here - previous;
        previous = here;
        if (width <= 0) {
            continue;
        }
        const auto next =
            r + 1 < height ? reinterpret_cast<const std::uint8_t*>(here + step) : nullptr;
        convertRow(p, width, next);
    }
}
