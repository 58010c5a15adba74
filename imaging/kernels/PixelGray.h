#pragma once

// Per-pixel gray value from the tables, shared by every kernel (the vector
// kernels use it for their row tails and for rare colours). Internal linkage on
// purpose: each kernel file is compiled for its own instruction set, and one
// file's copy must never stand in for another's.

#include <cstddef>
#include <cstdint>

#include "imaging/GrayTables.h"
#include "imaging/GrayWeights.h"

namespace imaging::kernels {
namespace {

// One pixel's channels by name, so that no call can mix up their order; in
// memory a pixel is blue, green, red.
struct PixelRgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

inline PixelRgb ReadPixel(const std::uint8_t* bgr) {
    return {bgr[2], bgr[1], bgr[0]};
}

// q / 100 for every q a pixel gives, as (q * 5243) >> 19; the vector kernels
// use the same multiplier with a 16-bit high multiply and a shift by 3.
inline constexpr std::uint32_t kDivideBy100Multiplier = 5243;
inline constexpr int kDivideBy100Shift = 19;

constexpr bool DividesBy100ForEveryQ() {
    for (std::uint32_t q = 0; q <= kLargestHundredfoldSum; ++q) {
        if (((q * kDivideBy100Multiplier) >> kDivideBy100Shift) != q / 100) {
            return false;
        }
    }
    return true;
}
static_assert(DividesBy100ForEveryQ());
static_assert(kLargestHundredfoldSum < 0x8000, "q fits a signed 16-bit lane");

inline std::uint8_t CorrectionBit(PixelRgb c) {
    return static_cast<std::uint8_t>(
        (unsigned{kGrayCorrectionBits[CorrectionIndex(c.red, c.green)]} >>
         CorrectionBitOf(c.blue)) &
        1u);
}

inline std::uint8_t GrayOfPixel(PixelRgb c) {
    const std::uint32_t q = HundredfoldSum(c.red, c.green, c.blue);
    std::uint32_t k = (q * kDivideBy100Multiplier) >> kDivideBy100Shift;
    if (k * 100 == q) {
        k -= CorrectionBit(c);
    }
    return static_cast<std::uint8_t>(k);
}

inline void ConvertPixelsScalar(std::uint8_t* p, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i, p += 3) {
        const std::uint8_t v = GrayOfPixel(ReadPixel(p));
        p[2] = v;
        p[1] = v;
        p[0] = v;
    }
}

}  // namespace
}  // namespace imaging::kernels
