#pragma once

#include <bit>
#include <cstdint>
#include <optional>

// One channel of a 16- or 32-bit pixel in the form the vector row writers scale
// it in: v * (255 / max) + 0.5 in single precision, truncated (or, the same,
// v * (255 / max) rounded to nearest). For a field of 1 to 16 contiguous bits
// that is ChannelScale's value exactly, with or without a fused multiply-add:
// max is odd, so the true quotient lies at least 1 / (2 max) from every
// half-integer, far more than the float error (the tests check every value of
// every such field).
//
// Fields of up to 8 bits can also be scaled in 16-bit integers: with
// n = v * 255 + (max - 1) / 2 (below 2^16), (n * magic) >> (16 + magicShift)
// is n / max, for a magic checked against every value of the field.
struct ScaledField {
    unsigned shift;
    std::uint32_t max;
    float factor;
    std::uint16_t magic = 0;  // 0: no such magic (wider than 8 bits)
    unsigned magicShift = 0;

    // Only for fields of 1 to 16 contiguous bits.
    static std::optional<ScaledField> Of(std::uint32_t mask) {
        if (mask == 0) {
            return std::nullopt;
        }
        const auto shift = static_cast<unsigned>(std::countr_zero(mask));
        const std::uint32_t max = mask >> shift;
        if (max > 0xFFFF || (max & (max + 1)) != 0) {  // wider than 16 bits, or with gaps
            return std::nullopt;
        }
        ScaledField field{shift, max, 255.0f / static_cast<float>(max)};
        field.FindMagic();
        return field;
    }

  private:
    void FindMagic() {
        if (max > 0xFF) {
            return;
        }
        for (unsigned s = 16; s-- > 0;) {
            const std::uint64_t candidate = ((std::uint64_t{1} << (16 + s)) + max - 1) / max;
            if (candidate > 0xFFFF) {
                continue;
            }
            bool exact = true;
            for (std::uint32_t v = 0; v <= max && exact; ++v) {
                const std::uint64_t n = v * 255 + (max - 1) / 2;
                exact = ((n * candidate) >> (16 + s)) == n / max;
            }
            if (exact) {
                magic = static_cast<std::uint16_t>(candidate);
                magicShift = s;
                return;
            }
        }
    }
};

// The three channels of a pixel, when each of them can be scaled this way.
struct ScaledFields {
    ScaledField blue, green, red;

    static std::optional<ScaledFields> Of(std::uint32_t blueMask, std::uint32_t greenMask,
                                          std::uint32_t redMask) {
        const std::optional<ScaledField> blue = ScaledField::Of(blueMask),
                                         green = ScaledField::Of(greenMask),
                                         red = ScaledField::Of(redMask);
        if (!blue || !green || !red) {
            return std::nullopt;
        }
        return ScaledFields{*blue, *green, *red};
    }
};
