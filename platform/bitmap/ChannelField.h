#pragma once

#include <bit>
#include <cstdint>

#include "platform/bitmap/TBitmap.h"

// One colour channel of a 16- or 32-bit pixel: the bits its mask covers, read
// as a value from 0 to max, and that value brought to 8 bits by v * 255 / max
// rounded to nearest, so that max gives 255 and 0 stays 0 whatever the
// field's width (5 bits: 31 -> 255, 16 -> 132). A zero mask is a channel that
// always reads 0.
//
// The vector rows scale a field of 1 to 16 contiguous bits in single
// precision, as v * factor + 0.5 truncated (or, the same, v * factor rounded
// to nearest), with or without a fused multiply-add. Since max is odd, the
// true quotient lies at least 1 / (2 max) from every half-integer; up to 13
// bits that is more than 2^-15, the most the three roundings (factor,
// product, + 0.5) can move it, so the result is ToByte(v) by that alone.
// From 14 bits on the gap is no larger than the error and the bound proves
// nothing: those fields give ToByte(v) because a test compares every value
// of every width from 1 to 16 bits with the integer form.
struct ChannelField {
    std::uint32_t mask = 0;
    unsigned shift = 0;     // of the mask's lowest bit
    std::uint32_t max = 0;  // mask >> shift, the largest value; 0: no channel
    unsigned width = 0;     // bits from the mask's lowest to its highest
    float factor = 0;       // 255 / max, for the single-precision form

    constexpr explicit ChannelField(std::uint32_t fieldMask)
        : mask(fieldMask),
          shift(fieldMask == 0 ? 0 : static_cast<unsigned>(std::countr_zero(fieldMask))),
          max(fieldMask >> shift),
          width(static_cast<unsigned>(std::bit_width(max))),
          factor(max == 0 ? 0.0f : 255.0f / static_cast<float>(max)) {}

    // The field's value in a pixel's word.
    constexpr std::uint32_t ValueOf(std::uint32_t pixel) const { return (pixel & mask) >> shift; }

    // A value of the field (at most max) in 8 bits.
    constexpr std::uint8_t ToByte(std::uint32_t value) const {
        if (max == 0) {
            return 0;
        }
        return static_cast<std::uint8_t>((std::uint64_t{value} * 255 + max / 2) / max);
    }

    constexpr std::uint8_t ByteOf(std::uint32_t pixel) const { return ToByte(ValueOf(pixel)); }

    // Whether the single-precision form gives ToByte: 1 to 16 contiguous bits.
    constexpr bool ScalesInFloats() const {
        const bool contiguous = (max & (max + 1)) == 0;  // max = 2^width - 1
        return max != 0 && contiguous && width <= 16;
    }
};

// The colour channels of a bitmap's 16- or 32-bit pixels, read with its own
// masks, or with the usual ones when it states none.
struct ChannelFields {
    ChannelField blue, green, red;

    ChannelFields(const TChannelMasks& masks, int bitsPerPixel)
        : ChannelFields(masks.red != 0 || masks.green != 0 || masks.blue != 0
                            ? masks
                            : DefaultChannelMasks(bitsPerPixel)) {}

    bool ScaleInFloats() const {
        return blue.ScalesInFloats() && green.ScalesInFloats() && red.ScalesInFloats();
    }

  private:
    explicit ChannelFields(const TChannelMasks& effectiveMasks)
        : blue(effectiveMasks.blue), green(effectiveMasks.green), red(effectiveMasks.red) {}
};
