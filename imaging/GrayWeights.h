#pragma once

// The gray weights 0.3, 0.59 and 0.11 in hundredths, and the weighted sum
// they give. The exact reference, the table generator and every row kernel
// take them from here.
//
// Internal linkage on purpose: the kernels include this from files compiled
// for different instruction sets, and one file's copy of a function must never
// stand in for another's.

#include <cstdint>

namespace imaging {
namespace {

inline constexpr std::uint8_t kRedHundredths = 30;
inline constexpr std::uint8_t kGreenHundredths = 59;
inline constexpr std::uint8_t kBlueHundredths = 11;
static_assert(kRedHundredths + kGreenHundredths + kBlueHundredths == 100);

// q = 30 R + 59 G + 11 B. When q is not a multiple of 100 the gray value is
// q / 100; only the multiples depend on the extended rounding and may come out
// one less.
constexpr std::uint32_t HundredfoldSum(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return std::uint32_t{kRedHundredths} * red + std::uint32_t{kGreenHundredths} * green +
           std::uint32_t{kBlueHundredths} * blue;
}

// The largest q, from white.
inline constexpr std::uint32_t kLargestHundredfoldSum = HundredfoldSum(255, 255, 255);

}  // namespace
}  // namespace imaging
