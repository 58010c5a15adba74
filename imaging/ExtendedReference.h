#pragma once

// The gray value as the extended floating-point format computes it (64-bit
// significand, round to nearest with ties to even after every product and
// every sum), emulated in integer arithmetic. It is slow and exact on every
// processor; the fast row kernels and their tables are derived from it and
// checked against it.

#include <cstdint>

#include "imaging/GrayWeights.h"
#include "imaging/UInt128.h"

namespace imaging {

// significand * 2^exponent; the significand has its top bit set, or is 0 for zero.
struct Extended {
    std::uint64_t significand = 0;
    std::int32_t exponent = 0;
    friend constexpr bool operator==(const Extended&, const Extended&) = default;
};

inline constexpr int kSignificandBits = 64;

// Rounds value * 2^exponent to a 64-bit significand, to nearest, ties to even.
constexpr Extended RoundToExtended(UInt128 value, std::int32_t exponent) {
    const int length = BitLength(value);
    if (length == 0) {
        return {};
    }
    if (length <= kSignificandBits) {
        const int up = kSignificandBits - length;
        return {value.lo << up, exponent - up};
    }
    const int dropped = length - kSignificandBits;
    std::uint64_t significand = ShiftRight(value, dropped).lo;
    const UInt128 rest = LowBits(value, dropped);
    const UInt128 half = ShiftLeft(UInt128{0, 1}, dropped - 1);
    exponent += dropped;
    if (Less(half, rest) || (rest == half && (significand & 1) != 0)) {
        ++significand;
        if (significand == 0) {  // carried out of the top bit
            significand = std::uint64_t{1} << 63;
            ++exponent;
        }
    }
    return {significand, exponent};
}

// The extended value nearest to numerator / denominator, for a positive
// fraction below 1 (the weights 0.3, 0.59 and 0.11).
constexpr Extended NearestExtended(std::uint32_t numerator, std::uint32_t denominator) {
    // Find the scale 2^k that brings the quotient into [2^63, 2^64), then round
    // on the remainder.
    for (int k = 0; k < 128 - 32; ++k) {
        const DivisionResult d = Divide(ShiftLeft(UInt128{0, numerator}, k), denominator);
        if (BitLength(d.quotient) != kSignificandBits) {
            continue;
        }
        std::uint64_t significand = d.quotient.lo;
        std::int32_t exponent = -k;
        const std::uint64_t twice = 2 * std::uint64_t{d.remainder};
        if (twice > denominator || (twice == denominator && (significand & 1) != 0)) {
            ++significand;
            if (significand == 0) {
                significand = std::uint64_t{1} << 63;
                ++exponent;
            }
        }
        return {significand, exponent};
    }
    return {};
}

inline constexpr Extended kRedWeight = NearestExtended(kRedHundredths, 100);
inline constexpr Extended kGreenWeight = NearestExtended(kGreenHundredths, 100);
inline constexpr Extended kBlueWeight = NearestExtended(kBlueHundredths, 100);

// channel * weight, rounded once.
constexpr Extended ExtendedProduct(std::uint8_t channel, Extended weight) {
    return RoundToExtended(Multiply(channel, weight.significand), weight.exponent);
}

// a + b for non-negative a and b, rounded once.
constexpr Extended ExtendedSum(Extended a, Extended b) {
    if (a.significand == 0) {
        return b;
    }
    if (b.significand == 0) {
        return a;
    }
    if (a.exponent < b.exponent) {
        const Extended t = a;
        a = b;
        b = t;
    }
    // Line both up 63 bits above the smaller one's end; whatever of b falls
    // off the bottom only matters as a "sticky" bit for the rounding, and the
    // lowest bit kept lies well below the rounding point.
    const int apart = a.exponent - b.exponent;
    const UInt128 big = ShiftLeft(UInt128{0, a.significand}, 63);
    const UInt128 smallFull = ShiftLeft(UInt128{0, b.significand}, 63);
    UInt128 small{};
    bool sticky = false;
    if (apart >= 127) {
        sticky = true;
    } else {
        small = ShiftRight(smallFull, apart);
        sticky = !(LowBits(smallFull, apart) == UInt128{});
    }
    UInt128 sum = Add(big, small);
    if (sticky) {
        sum.lo |= 1;
    }
    return RoundToExtended(sum, a.exponent - 63);
}

// The integer part (truncation toward zero) of a non-negative value below 2^64.
constexpr std::uint64_t TruncateToInteger(Extended v) {
    if (v.significand == 0 || v.exponent <= -kSignificandBits) {
        return 0;
    }
    if (v.exponent >= 0) {
        return v.significand << v.exponent;
    }
    return v.significand >> -v.exponent;
}

// ((R * 0.3) + (G * 0.59)) + (B * 0.11), truncated, in exactly that order.
constexpr std::uint8_t ReferenceGray(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    Extended s = ExtendedProduct(red, kRedWeight);
    s = ExtendedSum(s, ExtendedProduct(green, kGreenWeight));
    s = ExtendedSum(s, ExtendedProduct(blue, kBlueWeight));
    return static_cast<std::uint8_t>(TruncateToInteger(s));
}

}  // namespace imaging
