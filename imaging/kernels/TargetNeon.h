#pragma once

// The NEON vector layer of the row kernels: 16 pixels per block, loaded as
// planes of blue, green and red (vld3) and stored back the same way, so no
// byte shuffles are needed. Internal linkage throughout (see VectorRow.h).

#include <arm_neon.h>

#include <cstdint>

#include "imaging/GrayTables.h"
#include "imaging/GrayWeights.h"
#include "imaging/kernels/PixelGray.h"

namespace imaging::kernels {
namespace {

class NeonTarget {
  public:
    static constexpr std::int32_t kPixels = 16;

    struct Pixels {
        uint8x16_t blue, green, red;
    };
    struct Words {
        uint16x8_t low, high;  // pixels 0-7 and 8-15
    };
    using Bytes = uint8x16_t;  // byte i: pixel i

    static Pixels Load(const std::uint8_t* p) {
        const uint8x16x3_t v = vld3q_u8(p);
        return {v.val[0], v.val[1], v.val[2]};
    }
    static Words Hundredfold(const Pixels& x) {
        uint16x8_t low = vmull_u8(vget_low_u8(x.red), vdup_n_u8(kRedHundredths));
        low = vmlal_u8(low, vget_low_u8(x.green), vdup_n_u8(kGreenHundredths));
        low = vmlal_u8(low, vget_low_u8(x.blue), vdup_n_u8(kBlueHundredths));
        uint16x8_t high = vmull_high_u8(x.red, vdupq_n_u8(kRedHundredths));
        high = vmlal_high_u8(high, x.green, vdupq_n_u8(kGreenHundredths));
        high = vmlal_high_u8(high, x.blue, vdupq_n_u8(kBlueHundredths));
        return {low, high};
    }
    // (q * 5243) >> 19 as a doubling high multiply, (2 q 5243) >> 16, then a
    // shift by 4; q is below 2^15, so nothing saturates.
    static Words DivideBy100(const Words& q) { return {Divide(q.low), Divide(q.high)}; }
    static_assert(kDivideBy100Shift == 15 + 4);
    static Words Times100(const Words& k) {
        return {vmulq_n_u16(k.low, 100), vmulq_n_u16(k.high, 100)};
    }
    // A bit per pixel, set where a and b are equal.
    std::uint32_t EqualWordBits(const Words& a, const Words& b) const {
        return BitsOf(
            vcombine_u8(vmovn_u16(vceqq_u16(a.low, b.low)), vmovn_u16(vceqq_u16(a.high, b.high))));
    }
    static Bytes Narrow(const Words& k) { return vcombine_u8(vmovn_u16(k.low), vmovn_u16(k.high)); }
    std::uint32_t BitsOf(Bytes mask) const {
        const uint8x16_t bits = vandq_u8(mask, bitOfByte_);
        return std::uint32_t{vaddv_u8(vget_low_u8(bits))} |
               (std::uint32_t{vaddv_u8(vget_high_u8(bits))} << 8);
    }
    static Bytes NeutralMask(const Pixels& x) {
        return vandq_u8(vceqq_u8(x.blue, x.green), vceqq_u8(x.green, x.red));
    }
    // 0xFF on each byte v for which the neutral gray (v, v, v) comes out v - 1.
    Bytes DarkerAsNeutral(Bytes v) const {
        const uint8x16_t darkerByte = vqtbl2q_u8(neutralBits_, vshrq_n_u8(v, 3));
        const uint8x16_t bit = vqtbl1q_u8(bitOfByte_, vandq_u8(v, vdupq_n_u8(7)));
        return vtstq_u8(darkerByte, bit);
    }
    static Bytes And(Bytes a, Bytes b) { return vandq_u8(a, b); }
    static Bytes Add(Bytes a, Bytes b) { return vaddq_u8(a, b); }
    static void StoreGrays(std::uint8_t* to, Bytes gray) { vst1q_u8(to, gray); }
    static Bytes LoadGrays(const std::uint8_t* from) { return vld1q_u8(from); }
    static void Store(std::uint8_t* p, Bytes gray) {
        const uint8x16x3_t v = {{gray, gray, gray}};
        vst3q_u8(p, v);
    }

  private:
    static uint16x8_t Divide(uint16x8_t q) {
        const int16x8_t high = vqdmulhq_n_s16(vreinterpretq_s16_u16(q),
                                              static_cast<std::int16_t>(kDivideBy100Multiplier));
        return vshrq_n_u16(vreinterpretq_u16_s16(high), 4);
    }

    static constexpr std::uint8_t kBitOfByte[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                    1, 2, 4, 8, 16, 32, 64, 128};
    uint8x16_t bitOfByte_ = vld1q_u8(kBitOfByte);
    uint8x16x2_t neutralBits_ = {{vld1q_u8(kNeutralDarkerBits), vld1q_u8(kNeutralDarkerBits + 16)}};
};

}  // namespace
}  // namespace imaging::kernels
