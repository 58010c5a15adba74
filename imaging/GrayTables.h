#pragma once

// Tables of the fast gray kernels, generated at build time from the exact
// reference (imaging/ExtendedReference.h) by imaging/generator.

#include <cstddef>
#include <cstdint>

namespace imaging {

// For a colour whose q = 30 R + 59 G + 11 B is a multiple of 100, the gray
// value is q / 100 - 1 when bit CorrectionBitOf(B) of
// kGrayCorrectionBits[CorrectionIndex(R, G)] is set, and q / 100 otherwise.
// For fixed R and G such colours have B = c, c + 100, c + 200, so three bits
// are enough.
inline constexpr std::size_t kGrayCorrectionEntries = 256 * 256;
extern const std::uint8_t kGrayCorrectionBits[kGrayCorrectionEntries];

// Bit (k % 8) of byte (k / 8) is set when the neutral gray (k, k, k) comes out
// as k - 1.
inline constexpr std::size_t kNeutralDarkerBytes = 256 / 8;
extern const std::uint8_t kNeutralDarkerBits[kNeutralDarkerBytes];

// Internal linkage: the kernels use these from files compiled for different
// instruction sets.
namespace {

constexpr std::size_t CorrectionIndex(std::uint8_t red, std::uint8_t green) {
    return (std::size_t{red} << 8) | green;
}

constexpr unsigned CorrectionBitOf(std::uint8_t blue) {
    return blue / 100u;
}

}  // namespace
}  // namespace imaging
