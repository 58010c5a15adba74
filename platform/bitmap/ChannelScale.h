#pragma once

#include <bit>
#include <cstdint>

#include "platform/bitmap/TBitmap.h"

// One colour channel of a 16- or 32-bit pixel, brought to 8 bits by
// v * 255 / max rounded to nearest, so that the largest field value is 255
// and 0 stays 0 whatever the field's width (5 bits: 31 -> 255, 16 -> 132).
class ChannelScale {
  public:
    ChannelScale() = default;
    explicit ChannelScale(std::uint32_t mask)
        : mask_(mask),
          shift_(mask == 0 ? 0 : std::countr_zero(mask)),
          max_(mask == 0 ? 0 : std::uint64_t{mask} >> shift_) {}

    std::uint8_t operator()(std::uint32_t pixel) const {
        if (max_ == 0) {
            return 0;
        }
        const std::uint64_t v = (pixel & mask_) >> shift_;
        return static_cast<std::uint8_t>((v * 255 + max_ / 2) / max_);
    }

  private:
    std::uint32_t mask_ = 0;
    int shift_ = 0;
    std::uint64_t max_ = 0;
};

// The masks a 16- or 32-bit bitmap is read with: its own, or the default ones
// when it states none.
inline TChannelMasks EffectiveMasks(const TChannelMasks& masks, int bitsPerPixel) {
    if (masks.red != 0 || masks.green != 0 || masks.blue != 0) {
        return masks;
    }
    return DefaultChannelMasks(bitsPerPixel);
}
