#pragma once

// Tables of the fast gray kernels, generated at build time from the exact
// reference (imaging/ExtendedReference.h) by imaging/generator.

#include <cstddef>
#include <cstdint>

namespace imaging {

// For a colour whose q = 30 R + 59 G + 11 B is a multiple of 100, the gray
// value is q / 100 - 1 when bit (B / 100) of kGrayCorrectionBits[(R << 8) | G]
// is set, and q / 100 otherwise. For fixed R and G such colours have
// B = c, c + 100, c + 200, so three bits are enough.
inline constexpr std::size_t kGrayCorrectionEntries = 65536;
extern const std::uint8_t kGrayCorrectionBits[kGrayCorrectionEntries];

// Bit (k % 8) of byte (k / 8) is set when the neutral gray (k, k, k) comes out
// as k - 1.
extern const std::uint8_t kNeutralDarkerBits[32];

}  // namespace imaging
