#pragma once

// The x86 vector layer of the row kernels: SSE4.1 (16 pixels in one 128-bit
// register) and AVX2 (32 pixels, 16 in each 128-bit lane), from one class
// template over thin wrappers of the intrinsics. Include it only from a file
// compiled with -mssse3 -msse4.1, plus -mavx2 for the AVX2 target.
//
// A block of 16 pixels is 48 bytes, three 16-byte chunks; the layer regroups
// it into byte pairs for a multiply-add: (green, red) and (blue, 0) for pixels
// 0-7 (from chunks 0 and 1) and for pixels 8-15 (from chunks 1 and 2). After
// the arithmetic the 16 gray bytes are spread back into three chunks.
//
// Internal linkage throughout (see VectorRow.h).

#include <immintrin.h>

#include <cstdint>

#include "imaging/GrayTables.h"
#include "imaging/GrayWeights.h"
#include "imaging/kernels/PixelGray.h"

namespace imaging::kernels {
namespace {

struct ByteMask {
    alignas(16) std::uint8_t bytes[16];
};

inline constexpr std::uint8_t kZeroByte = 0x80;  // a shuffle index that yields 0

// Source byte (0 to 47) of output byte i of a pair vector, or -1 for a zero.
constexpr int GreenRedSource(int half, int i) {
    return 3 * (half * 8 + i / 2) + 1 + i % 2;
}
constexpr int BlueSource(int half, int i) {
    return i % 2 != 0 ? -1 : 3 * (half * 8 + i / 2);
}

// The part of a pair vector that comes from one chunk.
template <typename Source>
constexpr ByteMask FromChunk(int chunk, int half, Source source) {
    ByteMask m{};
    for (int i = 0; i < 16; ++i) {
        const int s = source(half, i);
        m.bytes[i] = (s >= 0 && s / 16 == chunk) ? static_cast<std::uint8_t>(s % 16) : kZeroByte;
    }
    return m;
}

// Output chunk `chunk` of the spread: byte i repeats gray byte (16 chunk + i) / 3.
constexpr ByteMask Spread(int chunk) {
    ByteMask m{};
    for (int i = 0; i < 16; ++i) {
        m.bytes[i] = static_cast<std::uint8_t>((16 * chunk + i) / 3);
    }
    return m;
}

inline constexpr ByteMask kGreenRedLow0 = FromChunk(0, 0, GreenRedSource);
inline constexpr ByteMask kGreenRedLow1 = FromChunk(1, 0, GreenRedSource);
inline constexpr ByteMask kBlueLow0 = FromChunk(0, 0, BlueSource);
inline constexpr ByteMask kBlueLow1 = FromChunk(1, 0, BlueSource);
inline constexpr ByteMask kGreenRedHigh1 = FromChunk(1, 1, GreenRedSource);
inline constexpr ByteMask kGreenRedHigh2 = FromChunk(2, 1, GreenRedSource);
inline constexpr ByteMask kBlueHigh1 = FromChunk(1, 1, BlueSource);
inline constexpr ByteMask kBlueHigh2 = FromChunk(2, 1, BlueSource);
inline constexpr ByteMask kSpread0 = Spread(0);
inline constexpr ByteMask kSpread1 = Spread(1);
inline constexpr ByteMask kSpread2 = Spread(2);
// Byte j: bit (j % 8).
inline constexpr ByteMask kBitOfByte = {{1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128}};

// Weights as multiply-add byte pairs: (green, red) and (blue, 0).
inline constexpr std::int16_t kGreenRedWeights =
    static_cast<std::int16_t>(kGreenHundredths | (kRedHundredths << 8));
inline constexpr std::int16_t kBlueWeights = kBlueHundredths;

// The intrinsics the layer uses, by register width.
inline __m128i Shuffle(__m128i a, __m128i m) {
    return _mm_shuffle_epi8(a, m);
}
inline __m128i Or(__m128i a, __m128i b) {
    return _mm_or_si128(a, b);
}
inline __m128i And(__m128i a, __m128i b) {
    return _mm_and_si128(a, b);
}
inline __m128i AddBytes(__m128i a, __m128i b) {
    return _mm_add_epi8(a, b);
}
inline __m128i AddWords(__m128i a, __m128i b) {
    return _mm_add_epi16(a, b);
}
inline __m128i MultiplyAddPairs(__m128i a, __m128i b) {
    return _mm_maddubs_epi16(a, b);
}
inline __m128i MultiplyHigh(__m128i a, __m128i b) {
    return _mm_mulhi_epu16(a, b);
}
inline __m128i MultiplyLow(__m128i a, __m128i b) {
    return _mm_mullo_epi16(a, b);
}
inline __m128i ShiftWordsRight3(__m128i a) {
    return _mm_srli_epi16(a, 3);
}
inline __m128i ShiftWordsLeft8(__m128i a) {
    return _mm_slli_epi16(a, 8);
}
inline __m128i EqualWords(__m128i a, __m128i b) {
    return _mm_cmpeq_epi16(a, b);
}
inline __m128i EqualBytes(__m128i a, __m128i b) {
    return _mm_cmpeq_epi8(a, b);
}
inline __m128i GreaterBytes(__m128i a, __m128i b) {
    return _mm_cmpgt_epi8(a, b);
}
inline __m128i Blend(__m128i a, __m128i b, __m128i m) {
    return _mm_blendv_epi8(a, b, m);
}
inline __m128i PackSigned(__m128i a, __m128i b) {
    return _mm_packs_epi16(a, b);
}
inline __m128i PackUnsigned(__m128i a, __m128i b) {
    return _mm_packus_epi16(a, b);
}
inline std::uint32_t MoveMask(__m128i a) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(a)) & 0xFFFFu;
}

#if defined(__AVX2__)
inline __m256i Shuffle(__m256i a, __m256i m) {
    return _mm256_shuffle_epi8(a, m);
}
inline __m256i Or(__m256i a, __m256i b) {
    return _mm256_or_si256(a, b);
}
inline __m256i And(__m256i a, __m256i b) {
    return _mm256_and_si256(a, b);
}
inline __m256i AddBytes(__m256i a, __m256i b) {
    return _mm256_add_epi8(a, b);
}
inline __m256i AddWords(__m256i a, __m256i b) {
    return _mm256_add_epi16(a, b);
}
inline __m256i MultiplyAddPairs(__m256i a, __m256i b) {
    return _mm256_maddubs_epi16(a, b);
}
inline __m256i MultiplyHigh(__m256i a, __m256i b) {
    return _mm256_mulhi_epu16(a, b);
}
inline __m256i MultiplyLow(__m256i a, __m256i b) {
    return _mm256_mullo_epi16(a, b);
}
inline __m256i ShiftWordsRight3(__m256i a) {
    return _mm256_srli_epi16(a, 3);
}
inline __m256i ShiftWordsLeft8(__m256i a) {
    return _mm256_slli_epi16(a, 8);
}
inline __m256i EqualWords(__m256i a, __m256i b) {
    return _mm256_cmpeq_epi16(a, b);
}
inline __m256i EqualBytes(__m256i a, __m256i b) {
    return _mm256_cmpeq_epi8(a, b);
}
inline __m256i GreaterBytes(__m256i a, __m256i b) {
    return _mm256_cmpgt_epi8(a, b);
}
inline __m256i Blend(__m256i a, __m256i b, __m256i m) {
    return _mm256_blendv_epi8(a, b, m);
}
inline __m256i PackSigned(__m256i a, __m256i b) {
    return _mm256_packs_epi16(a, b);
}
inline __m256i PackUnsigned(__m256i a, __m256i b) {
    return _mm256_packus_epi16(a, b);
}
inline std::uint32_t MoveMask(__m256i a) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(a));
}
#endif

// Loading and storing by lanes: lane l of chunk register c holds bytes
// 48 l + 16 c to 48 l + 16 c + 15 of the block, so that every shuffle stays
// within its lane.
struct Lanes128 {
    using Vector = __m128i;
    static constexpr int kLanes = 1;
    static Vector Broadcast(const std::uint8_t* sixteen) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(sixteen));
    }
    static Vector SetWords(std::int16_t v) { return _mm_set1_epi16(v); }
    static Vector SetBytes(std::uint8_t v) { return _mm_set1_epi8(static_cast<char>(v)); }
    static Vector LoadAligned(const std::uint8_t* p) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
    }
    static void StoreAligned(std::uint8_t* p, Vector v) {
        _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
    }
    static void LoadBlock(const std::uint8_t* p, Vector& a, Vector& b, Vector& c) {
        a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    }
    static void StoreBlock(std::uint8_t* p, Vector a, Vector b, Vector c) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 32), c);
    }
};

#if defined(__AVX2__)
struct Lanes256 {
    using Vector = __m256i;
    static constexpr int kLanes = 2;
    static Vector Broadcast(const std::uint8_t* sixteen) {
        return _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(sixteen)));
    }
    static Vector SetWords(std::int16_t v) { return _mm256_set1_epi16(v); }
    static Vector SetBytes(std::uint8_t v) { return _mm256_set1_epi8(static_cast<char>(v)); }
    static Vector LoadAligned(const std::uint8_t* p) {
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
    }
    static void StoreAligned(std::uint8_t* p, Vector v) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
    }
    // Three whole loads of bytes 0-31, 32-63, 64-95 regrouped into the chunk
    // registers (0-15 | 48-63), (16-31 | 64-79), (32-47 | 80-95).
    static void LoadBlock(const std::uint8_t* p, Vector& a, Vector& b, Vector& c) {
        const Vector x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const Vector y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        const Vector z = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 64));
        a = _mm256_blend_epi32(x, y, 0xF0);
        b = _mm256_permute2x128_si256(x, z, 0x21);
        c = _mm256_blend_epi32(y, z, 0xF0);
    }
    static void StoreBlock(std::uint8_t* p, Vector a, Vector b, Vector c) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_permute2x128_si256(a, b, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32), _mm256_blend_epi32(c, a, 0xF0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 64),
                            _mm256_permute2x128_si256(b, c, 0x31));
    }
};
#endif

template <typename L>
class X86Target {
  public:
    using Vector = typename L::Vector;
    static constexpr std::int32_t kPixels = 16 * L::kLanes;

    struct Pixels {
        Vector greenRedLow, blueLow, greenRedHigh, blueHigh;
    };
    struct Words {
        Vector low, high;  // pixels 0-7 and 8-15 of each lane
    };
    using Bytes = Vector;  // byte i: pixel i

    X86Target() {
        // Keep the multiply: left to itself the compiler turns k * 100 into
        // five shifts and adds, which cost more than one multiply here.
        asm("" : "+x"(hundred_));
    }

    Pixels Load(const std::uint8_t* p) const {
        Vector a, b, c;
        L::LoadBlock(p, a, b, c);
        return {Or(Shuffle(a, greenRedLow0_), Shuffle(b, greenRedLow1_)),
                Or(Shuffle(a, blueLow0_), Shuffle(b, blueLow1_)),
                Or(Shuffle(b, greenRedHigh1_), Shuffle(c, greenRedHigh2_)),
                Or(Shuffle(b, blueHigh1_), Shuffle(c, blueHigh2_))};
    }
    Words Hundredfold(const Pixels& x) const {
        return {AddWords(MultiplyAddPairs(x.greenRedLow, greenRedWeights_),
                         MultiplyAddPairs(x.blueLow, blueWeights_)),
                AddWords(MultiplyAddPairs(x.greenRedHigh, greenRedWeights_),
                         MultiplyAddPairs(x.blueHigh, blueWeights_))};
    }
    Words DivideBy100(const Words& q) const {
        return {ShiftWordsRight3(MultiplyHigh(q.low, divideMultiplier_)),
                ShiftWordsRight3(MultiplyHigh(q.high, divideMultiplier_))};
    }
    static_assert(kDivideBy100Shift == 16 + 3);
    Words Times100(const Words& k) const {
        return {MultiplyLow(k.low, hundred_), MultiplyLow(k.high, hundred_)};
    }
    static Bytes EqualWords(const Words& a, const Words& b) {
        return PackSigned(kernels::EqualWords(a.low, b.low), kernels::EqualWords(a.high, b.high));
    }
    static Bytes Narrow(const Words& k) { return PackUnsigned(k.low, k.high); }
    static std::uint32_t BitsOf(Bytes mask) { return MoveMask(mask); }
    // 0xFF on the pixels with blue = green = red.
    static Bytes NeutralMask(const Pixels& x) {
        return PackSigned(
            kernels::EqualWords(x.greenRedLow, Or(x.blueLow, ShiftWordsLeft8(x.blueLow))),
            kernels::EqualWords(x.greenRedHigh, Or(x.blueHigh, ShiftWordsLeft8(x.blueHigh))));
    }
    // 0xFF on each byte v for which the neutral gray (v, v, v) comes out v - 1.
    Bytes DarkerAsNeutral(Bytes v) const {
        const Vector index = And(ShiftWordsRight3(v), low5_);
        const Vector darkerByte =
            Blend(Shuffle(neutralBits0_, index), Shuffle(neutralBits1_, index),
                  GreaterBytes(index, fifteen_));
        const Vector bit = Shuffle(bitOfByte_, And(v, low3_));
        return EqualBytes(And(darkerByte, bit), bit);
    }
    static Bytes And(Bytes a, Bytes b) { return kernels::And(a, b); }
    static Bytes Add(Bytes a, Bytes b) { return AddBytes(a, b); }
    // The gray bytes of a block in a buffer of kPixels bytes, aligned to them.
    static void StoreGrays(std::uint8_t* to, Bytes gray) { L::StoreAligned(to, gray); }
    static Bytes LoadGrays(const std::uint8_t* from) { return L::LoadAligned(from); }
    void Store(std::uint8_t* p, Bytes gray) const {
        L::StoreBlock(p, Shuffle(gray, spread0_), Shuffle(gray, spread1_), Shuffle(gray, spread2_));
    }

  private:
    static Vector Mask(const ByteMask& m) { return L::Broadcast(m.bytes); }

    Vector greenRedLow0_ = Mask(kGreenRedLow0), greenRedLow1_ = Mask(kGreenRedLow1);
    Vector blueLow0_ = Mask(kBlueLow0), blueLow1_ = Mask(kBlueLow1);
    Vector greenRedHigh1_ = Mask(kGreenRedHigh1), greenRedHigh2_ = Mask(kGreenRedHigh2);
    Vector blueHigh1_ = Mask(kBlueHigh1), blueHigh2_ = Mask(kBlueHigh2);
    Vector spread0_ = Mask(kSpread0), spread1_ = Mask(kSpread1), spread2_ = Mask(kSpread2);
    Vector bitOfByte_ = Mask(kBitOfByte);
    Vector greenRedWeights_ = L::SetWords(kGreenRedWeights);
    Vector blueWeights_ = L::SetWords(kBlueWeights);
    Vector divideMultiplier_ = L::SetWords(static_cast<std::int16_t>(kDivideBy100Multiplier));
    Vector hundred_ = L::SetWords(100);
    Vector neutralBits0_ = L::Broadcast(kNeutralDarkerBits);
    Vector neutralBits1_ = L::Broadcast(kNeutralDarkerBits + 16);
    Vector low5_ = L::SetBytes(0x1F), low3_ = L::SetBytes(7), fifteen_ = L::SetBytes(15);
};

}  // namespace
}  // namespace imaging::kernels
