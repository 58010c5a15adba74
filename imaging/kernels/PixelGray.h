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
        (kGrayCorrectionBits[CorrectionIndex(c.red, c.green)] >> CorrectionBitOf(c.blue)) & 1u);
}

inline std::uint8_t GrayOfPixel(PixelRgb c) {
    const std::uint32_t q = HundredfoldSum(c.red, c.green, c.blue);
    std::uint32_t k = (q * kDivideBy100Multiplier) >> kDivideBy100Shift;
    if (k * 100 == q) {
        k -= CorrectionBit(c);
    }
    return static_cast<std::uint8_t>(k);
}

// Correction bits of the hit pixels in `hits` (bit i: pixel i of the block),
// looked up one by one; they are rare in most pictures.
inline std::uint32_t ScalarCorrections(const std::uint8_t* block, std::uint32_t hits) {
    std::uint32_t bits = 0;
    while (hits != 0) {
        const int i = __builtin_ctz(hits);
        bits |= std::uint32_t{CorrectionBit(ReadPixel(block + 3 * i))} << i;
        hits &= hits - 1;
    }
    return bits;
}

// A vector block seldom holds more than one hit, so the vector code corrects a
// lone hit without a branch: this gives its pixel index when it comes out one
// darker, else 0xFF (no pixel). `hits` has bit i set for a hit at pixel i;
// `lastPixel` is the block's last index. Blocks with several hits are left to
// the vector code's slow path.
inline std::uint8_t LoneDarkerPixel(const std::uint8_t* block, std::uint32_t hits, int lastPixel) {
    const int i = __builtin_ctz(hits | (std::uint32_t{1} << lastPixel));
    const std::uint32_t lone = (hits & (hits - 1)) == 0 ? 1u : 0u;
    const std::uint32_t darker = CorrectionBit(ReadPixel(block + 3 * i)) & (hits >> i) & lone;
    return static_cast<std::uint8_t>(darker != 0 ? i : 0xFF);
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
