#pragma once

// The x86 vector layer of the row kernels: SSE4.1 (16 pixels in one 128-bit
// register), AVX2 (32 pixels, 16 in each 128-bit lane) and AVX-512 with its
// byte permutes (64 pixels in one 512-bit register), from one class template
// over thin wrappers of the intrinsics and a layout of the block's bytes.
// Include it only from a file compiled with -mssse3 -msse4.1, plus -mavx2 for
// the AVX2 target, plus -mavx512f -mavx512bw -mavx512vbmi for AVX-512.
//
// The arithmetic works on byte pairs for a multiply-add: (green, red) and
// (blue, 0) of each pixel. Where the registers are made of 16-byte lanes
// (SSE4.1, AVX2) a block of 16 pixels per lane is 48 bytes, three 16-byte
// chunks, regrouped by shuffles within each lane: pixels 0-7 from chunks 0 and
// 1, pixels 8-15 from chunks 1 and 2; afterwards the 16 gray bytes are spread
// back into three chunks. AVX-512's byte permutes reach across the whole
// register, so there each pair vector is gathered from two of the block's
// three loads at once, and each store is one permute of the gray bytes.
//
// Internal linkage throughout (see VectorRow.h).

#include <immintrin.h>

#include <cstdint>
#include <utility>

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

#if defined(__AVX512BW__) && defined(__AVX512VBMI__)
inline __m512i Shuffle(__m512i a, __m512i m) {
    return _mm512_shuffle_epi8(a, m);
}
inline __m512i Or(__m512i a, __m512i b) {
    return _mm512_or_si512(a, b);
}
inline __m512i And(__m512i a, __m512i b) {
    return _mm512_and_si512(a, b);
}
inline __m512i AddBytes(__m512i a, __m512i b) {
    return _mm512_add_epi8(a, b);
}
inline __m512i AddWords(__m512i a, __m512i b) {
    return _mm512_add_epi16(a, b);
}
inline __m512i MultiplyAddPairs(__m512i a, __m512i b) {
    return _mm512_maddubs_epi16(a, b);
}
inline __m512i MultiplyHigh(__m512i a, __m512i b) {
    return _mm512_mulhi_epu16(a, b);
}
inline __m512i MultiplyLow(__m512i a, __m512i b) {
    return _mm512_mullo_epi16(a, b);
}
inline __m512i ShiftWordsRight3(__m512i a) {
    return _mm512_srli_epi16(a, 3);
}
inline __m512i ShiftWordsLeft8(__m512i a) {
    return _mm512_slli_epi16(a, 8);
}
inline __m512i EqualWords(__m512i a, __m512i b) {
    return _mm512_movm_epi16(_mm512_cmpeq_epi16_mask(a, b));
}
inline __m512i EqualBytes(__m512i a, __m512i b) {
    return _mm512_movm_epi8(_mm512_cmpeq_epi8_mask(a, b));
}
inline __m512i GreaterBytes(__m512i a, __m512i b) {
    return _mm512_movm_epi8(_mm512_cmpgt_epi8_mask(a, b));
}
inline __m512i Blend(__m512i a, __m512i b, __m512i m) {
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(m), a, b);
}
inline std::uint64_t MoveMask(__m512i a) {
    return _mm512_movepi8_mask(a);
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

// The block's bytes as pair vectors, and the gray bytes back into the block,
// with shuffles within 16-byte lanes. The words of the pair vectors are pixels
// 0-7 ("low") and 8-15 ("high") of each lane, which the packs put back into
// pixel order.
template <typename L>
class InLaneLayout {
  public:
    using Vector = typename L::Vector;
    static constexpr std::int32_t kPixels = 16 * L::kLanes;

    static Vector Broadcast(const std::uint8_t* sixteen) { return L::Broadcast(sixteen); }
    static Vector SetWords(std::int16_t v) { return L::SetWords(v); }
    static Vector SetBytes(std::uint8_t v) { return L::SetBytes(v); }
    static Vector LoadAligned(const std::uint8_t* p) { return L::LoadAligned(p); }
    static void StoreAligned(std::uint8_t* p, Vector v) { L::StoreAligned(p, v); }

    // (green, red) and (blue, 0) pairs of the low and the high pixels.
    void Load(const std::uint8_t* p, Vector& greenRedLow, Vector& blueLow, Vector& greenRedHigh,
              Vector& blueHigh) const {
        Vector a, b, c;
        L::LoadBlock(p, a, b, c);
        greenRedLow = Or(Shuffle(a, greenRedLow0_), Shuffle(b, greenRedLow1_));
        blueLow = Or(Shuffle(a, blueLow0_), Shuffle(b, blueLow1_));
        greenRedHigh = Or(Shuffle(b, greenRedHigh1_), Shuffle(c, greenRedHigh2_));
        blueHigh = Or(Shuffle(b, blueHigh1_), Shuffle(c, blueHigh2_));
    }
    // Words below 256 as bytes in pixel order.
    static Vector PackWords(Vector low, Vector high) { return PackUnsigned(low, high); }
    // Word masks (0 or 0xFFFF) as byte masks in pixel order.
    static Vector PackMasks(Vector low, Vector high) { return PackSigned(low, high); }
    // A bit per pixel, set where the words are equal.
    static auto EqualWordBits(Vector aLow, Vector bLow, Vector aHigh, Vector bHigh) {
        return MoveMask(PackMasks(EqualWords(aLow, bLow), EqualWords(aHigh, bHigh)));
    }
    void Store(std::uint8_t* p, Vector gray) const {
        L::StoreBlock(p, Shuffle(gray, spread0_), Shuffle(gray, spread1_), Shuffle(gray, spread2_));
    }

  private:
    static Vector Mask(const ByteMask& m) { return L::Broadcast(m.bytes); }

    Vector greenRedLow0_ = Mask(kGreenRedLow0), greenRedLow1_ = Mask(kGreenRedLow1);
    Vector blueLow0_ = Mask(kBlueLow0), blueLow1_ = Mask(kBlueLow1);
    Vector greenRedHigh1_ = Mask(kGreenRedHigh1), greenRedHigh2_ = Mask(kGreenRedHigh2);
    Vector blueHigh1_ = Mask(kBlueHigh1), blueHigh2_ = Mask(kBlueHigh2);
    Vector spread0_ = Mask(kSpread0), spread1_ = Mask(kSpread1), spread2_ = Mask(kSpread2);
};

#if defined(__AVX512BW__) && defined(__AVX512VBMI__)
// Byte indexes of the permutes across a 512-bit register, or across two.
struct WideIndexes {
    alignas(64) std::uint8_t bytes[64];
};
// Pair j: bytes 3 j + 1 and 3 j + 2 (green, red) and 3 j (blue) of pixel j,
// counted from byte `first` of the two registers permuted. The low pixels
// lie in the first two loads from byte 0; the high ones, 96 bytes further
// on, in the last two from byte 32.
constexpr WideIndexes GreenRedIndexes(int first) {
    WideIndexes m{};
    for (int i = 0; i < 64; ++i) {
        m.bytes[i] = static_cast<std::uint8_t>(first + 3 * (i / 2) + 1 + i % 2);
    }
    return m;
}
// The odd bytes are zeroed by the permute's mask.
constexpr WideIndexes BlueIndexes(int first) {
    WideIndexes m{};
    for (int i = 0; i < 64; ++i) {
        m.bytes[i] = static_cast<std::uint8_t>(first + 3 * (i / 2));
    }
    return m;
}
constexpr WideIndexes LowBytes() {
    WideIndexes m{};
    for (int i = 0; i < 64; ++i) {
        m.bytes[i] = static_cast<std::uint8_t>(2 * i);  // bit 6 picks the high words
    }
    return m;
}
constexpr WideIndexes SpreadIndexes(int chunk) {
    WideIndexes m{};
    for (int i = 0; i < 64; ++i) {
        m.bytes[i] = static_cast<std::uint8_t>((64 * chunk + i) / 3);
    }
    return m;
}

// The block of 64 pixels as three 64-byte loads, regrouped by byte permutes
// that reach across the whole register: the words of the pair vectors are
// pixels 0-31 ("low") and 32-63 ("high") in order, and a permute of their low
// bytes puts them back into pixel order.
class WholeRegisterLayout {
  public:
    using Vector = __m512i;
    static constexpr std::int32_t kPixels = 64;

    static Vector Broadcast(const std::uint8_t* sixteen) {
        return _mm512_maskz_broadcast_i32x4(
            kAll16, _mm_loadu_si128(reinterpret_cast<const __m128i*>(sixteen)));
    }
    static Vector SetWords(std::int16_t v) { return _mm512_set1_epi16(v); }
    static Vector SetBytes(std::uint8_t v) { return _mm512_set1_epi8(static_cast<char>(v)); }
    static Vector LoadAligned(const std::uint8_t* p) { return _mm512_load_si512(p); }
    static void StoreAligned(std::uint8_t* p, Vector v) { _mm512_store_si512(p, v); }

    void Load(const std::uint8_t* p, Vector& greenRedLow, Vector& blueLow, Vector& greenRedHigh,
              Vector& blueHigh) const {
        const Vector x = _mm512_loadu_si512(p);
        const Vector y = _mm512_loadu_si512(p + 64);
        const Vector z = _mm512_loadu_si512(p + 128);
        greenRedLow = _mm512_permutex2var_epi8(x, greenRedLow_, y);
        blueLow = _mm512_maskz_permutex2var_epi8(kEvenBytes, x, blueLow_, y);
        greenRedHigh = _mm512_permutex2var_epi8(y, greenRedHigh_, z);
        blueHigh = _mm512_maskz_permutex2var_epi8(kEvenBytes, y, blueHigh_, z);
    }
    Vector PackWords(Vector low, Vector high) const {
        return _mm512_permutex2var_epi8(low, lowBytes_, high);
    }
    Vector PackMasks(Vector low, Vector high) const { return PackWords(low, high); }
    // The low words are pixels 0-31 and the high ones 32-63, so the masks of
    // the two compares side by side are the pixels' bits.
    static std::uint64_t EqualWordBits(Vector aLow, Vector bLow, Vector aHigh, Vector bHigh) {
        return _mm512_kunpackd(_mm512_cmpeq_epi16_mask(aHigh, bHigh),
                               _mm512_cmpeq_epi16_mask(aLow, bLow));
    }
    void Store(std::uint8_t* p, Vector gray) const {
        _mm512_storeu_si512(p, _mm512_maskz_permutexvar_epi8(kAll64, spread0_, gray));
        _mm512_storeu_si512(p + 64, _mm512_maskz_permutexvar_epi8(kAll64, spread1_, gray));
        _mm512_storeu_si512(p + 128, _mm512_maskz_permutexvar_epi8(kAll64, spread2_, gray));
    }

  private:
    static Vector FromIndexes(const WideIndexes& m) { return _mm512_load_si512(m.bytes); }

    // GCC 12's unmasked forms of these permutes and broadcasts start from an
    // undefined register, which it then warns about; with every lane in the
    // mask they are the same instructions.
    static constexpr __mmask16 kAll16 = 0xFFFFu;
    static constexpr __mmask64 kAll64 = ~__mmask64{0};
    static constexpr __mmask64 kEvenBytes = 0x5555555555555555u;
    static constexpr WideIndexes kGreenRedLow = GreenRedIndexes(0), kBlueLow = BlueIndexes(0),
                                 kGreenRedHigh = GreenRedIndexes(32), kBlueHigh = BlueIndexes(32),
                                 kLowBytes = LowBytes(), kSpreadChunk0 = SpreadIndexes(0),
                                 kSpreadChunk1 = SpreadIndexes(1), kSpreadChunk2 = SpreadIndexes(2);

    Vector greenRedLow_ = FromIndexes(kGreenRedLow), blueLow_ = FromIndexes(kBlueLow);
    Vector greenRedHigh_ = FromIndexes(kGreenRedHigh), blueHigh_ = FromIndexes(kBlueHigh);
    Vector lowBytes_ = FromIndexes(kLowBytes);
    Vector spread0_ = FromIndexes(kSpreadChunk0), spread1_ = FromIndexes(kSpreadChunk1),
           spread2_ = FromIndexes(kSpreadChunk2);
};
#endif

template <typename Layout>
class X86Target {
  public:
    using Vector = typename Layout::Vector;
    static constexpr std::int32_t kPixels = Layout::kPixels;

    struct Pixels {
        Vector greenRedLow, blueLow, greenRedHigh, blueHigh;
    };
    struct Words {
        Vector low, high;  // the layout's low and high pixels
    };
    using Bytes = Vector;  // byte i: pixel i

    X86Target() {
        // Keep the multiply: left to itself the compiler turns k * 100 into
        // five shifts and adds, which cost more than one multiply here.
        asm("" : "+v"(hundred_));
    }

    Pixels Load(const std::uint8_t* p) const {
        Pixels x;
        layout_.Load(p, x.greenRedLow, x.blueLow, x.greenRedHigh, x.blueHigh);
        return x;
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
    // A bit per pixel, set where a and b are equal.
    auto EqualWordBits(const Words& a, const Words& b) const {
        return layout_.EqualWordBits(a.low, b.low, a.high, b.high);
    }
    Bytes Narrow(const Words& k) const { return layout_.PackWords(k.low, k.high); }
    static auto BitsOf(Bytes mask) { return MoveMask(mask); }
    // 0xFF on the pixels with blue = green = red.
    Bytes NeutralMask(const Pixels& x) const {
        return layout_.PackMasks(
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
    static void StoreGrays(std::uint8_t* to, Bytes gray) { Layout::StoreAligned(to, gray); }
    static Bytes LoadGrays(const std::uint8_t* from) { return Layout::LoadAligned(from); }
    void Store(std::uint8_t* p, Bytes gray) const { layout_.Store(p, gray); }

  private:
    Layout layout_;
    Vector bitOfByte_ = Layout::Broadcast(kBitOfByte.bytes);
    Vector greenRedWeights_ = Layout::SetWords(kGreenRedWeights);
    Vector blueWeights_ = Layout::SetWords(kBlueWeights);
    Vector divideMultiplier_ = Layout::SetWords(static_cast<std::int16_t>(kDivideBy100Multiplier));
    Vector hundred_ = Layout::SetWords(100);
    Vector neutralBits0_ = Layout::Broadcast(kNeutralDarkerBits);
    Vector neutralBits1_ = Layout::Broadcast(kNeutralDarkerBits + 16);
    Vector low5_ = Layout::SetBytes(0x1F), low3_ = Layout::SetBytes(7),
           fifteen_ = Layout::SetBytes(15);
};

}  // namespace
}  // namespace imaging::kernels
