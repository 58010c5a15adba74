// 32 pixels per step: the 16-pixel scheme of the SSE4.1 kernel in each
// 128-bit lane, pixels 0-15 in the low lane and 16-31 in the high one;
// compiled with -mavx2.

#include <immintrin.h>

#include "imaging/kernels/PixelGray.h"
#include "imaging/kernels/RowKernels.h"
#include "imaging/kernels/ShuffleMasks.h"

namespace imaging::kernels {
namespace {

__m256i Load(const ByteMask& m) {
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(m.bytes)));
}

}  // namespace

void ConvertRowAvx2(std::uint8_t* row, std::int32_t width) {
    const __m256i greenRedLow0 = Load(kGreenRedLow0), greenRedLow1 = Load(kGreenRedLow1);
    const __m256i blueLow0 = Load(kBlueLow0), blueLow1 = Load(kBlueLow1);
    const __m256i greenRedHigh1 = Load(kGreenRedHigh1), greenRedHigh2 = Load(kGreenRedHigh2);
    const __m256i blueHigh1 = Load(kBlueHigh1), blueHigh2 = Load(kBlueHigh2);
    const __m256i spread0 = Load(kSpread0), spread1 = Load(kSpread1), spread2 = Load(kSpread2);
    const __m256i bitOfByte = Load(kBitOfByte);
    // Byte j of the high lane takes bits 16-31 of the mask.
    const __m256i bitByte =
        _mm256_add_epi8(Load(kBitByte), _mm256_set_m128i(_mm_set1_epi8(2), _mm_setzero_si128()));
    const __m256i greenRedWeights = _mm256_set1_epi16(kGreenRedWeights);
    const __m256i blueWeights = _mm256_set1_epi16(kBlueWeights);
    const __m256i divideMultiplier = _mm256_set1_epi16(static_cast<short>(kDivideBy100Multiplier));
    __m256i hundred = _mm256_set1_epi16(100);
    // Keep the multiply: left to itself the compiler turns k * 100 into five
    // shifts and adds, which cost more than one multiply here.
    asm("" : "+x"(hundred));
    const __m256i neutralBits0 = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(kNeutralDarkerBits)));
    const __m256i neutralBits1 = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(kNeutralDarkerBits + 16)));
    const __m256i low5 = _mm256_set1_epi8(0x1F), low3 = _mm256_set1_epi8(7);
    const __m256i fifteen = _mm256_set1_epi8(15);
    const __m256i redBytes0 = Load(kRedBytes0), redBytes1 = Load(kRedBytes1);
    const __m256i redBytes2 = Load(kRedBytes2);
    // 0xFF on each byte v for which the neutral gray (v, v, v) comes out v - 1.
    const auto darkerAsNeutral = [&](__m256i v) {
        const __m256i index = _mm256_and_si256(_mm256_srli_epi16(v, 3), low5);
        const __m256i darkerByte = _mm256_blendv_epi8(_mm256_shuffle_epi8(neutralBits0, index),
                                                      _mm256_shuffle_epi8(neutralBits1, index),
                                                      _mm256_cmpgt_epi8(index, fifteen));
        const __m256i bit = _mm256_shuffle_epi8(bitOfByte, _mm256_and_si256(v, low3));
        return _mm256_cmpeq_epi8(_mm256_and_si256(darkerByte, bit), bit);
    };

    const __m256i pixelIndex =
        _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                         21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);
    std::uint8_t* p = row;
    std::int32_t left = width;
    bool neutralRun = false;
    for (; left >= 32; left -= 32, p += 96) {
        // The hardware prefetcher alone leaves this loop waiting on memory;
        // ask for the bytes some way ahead, never past the row's last pixel.
        const std::size_t ahead = static_cast<std::size_t>(p - row) + kPrefetchDistance;
        if (ahead + 64 < rowBytes) {
            _mm_prefetch(reinterpret_cast<const char*>(row + ahead), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(row + ahead + 64), _MM_HINT_T0);
        }
        // Chunks per lane: a = bytes 0-15 | 48-63, b = 16-31 | 64-79, c = 32-47 | 80-95
        // (128-bit loads and inserts: no lane-crossing shuffles).
        const __m256i a = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 48),
                                              reinterpret_cast<const __m128i*>(p));
        const __m256i b = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 64),
                                              reinterpret_cast<const __m128i*>(p + 16));
        const __m256i c = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 80),
                                              reinterpret_cast<const __m128i*>(p + 32));

        if (neutralRun) {
            // The last block was all neutral grays, so this one may well be:
            // then every byte is its pixel's value and the gray is that value
            // or one less, straight from the 256-bit lookup.
            const __m256i same0 = _mm256_cmpeq_epi8(a, _mm256_alignr_epi8(b, a, 1));
            const __m256i same1 = _mm256_cmpeq_epi8(b, _mm256_alignr_epi8(c, b, 1));
            const __m256i same2 = _mm256_cmpeq_epi8(c, _mm256_srli_si256(c, 1));
            const __m256i same =
                _mm256_and_si256(_mm256_or_si256(same0, redBytes0),
                                 _mm256_and_si256(_mm256_or_si256(same1, redBytes1),
                                                  _mm256_or_si256(same2, redBytes2)));
            if (_mm256_movemask_epi8(same) == -1) {
                _mm256_storeu2_m128i(reinterpret_cast<__m128i*>(p + 48),
                                     reinterpret_cast<__m128i*>(p),
                                     _mm256_add_epi8(a, darkerAsNeutral(a)));
                _mm256_storeu2_m128i(reinterpret_cast<__m128i*>(p + 64),
                                     reinterpret_cast<__m128i*>(p + 16),
                                     _mm256_add_epi8(b, darkerAsNeutral(b)));
                _mm256_storeu2_m128i(reinterpret_cast<__m128i*>(p + 80),
                                     reinterpret_cast<__m128i*>(p + 32),
                                     _mm256_add_epi8(c, darkerAsNeutral(c)));
                continue;
            }
            neutralRun = false;
        }

        const __m256i greenRedLow = _mm256_or_si256(_mm256_shuffle_epi8(a, greenRedLow0),
                                                    _mm256_shuffle_epi8(b, greenRedLow1));
        const __m256i blueLow =
            _mm256_or_si256(_mm256_shuffle_epi8(a, blueLow0), _mm256_shuffle_epi8(b, blueLow1));
        const __m256i greenRedHigh = _mm256_or_si256(_mm256_shuffle_epi8(b, greenRedHigh1),
                                                     _mm256_shuffle_epi8(c, greenRedHigh2));
        const __m256i blueHigh =
            _mm256_or_si256(_mm256_shuffle_epi8(b, blueHigh1), _mm256_shuffle_epi8(c, blueHigh2));

        const __m256i qLow = _mm256_add_epi16(_mm256_maddubs_epi16(greenRedLow, greenRedWeights),
                                              _mm256_maddubs_epi16(blueLow, blueWeights));
        const __m256i qHigh = _mm256_add_epi16(_mm256_maddubs_epi16(greenRedHigh, greenRedWeights),
                                               _mm256_maddubs_epi16(blueHigh, blueWeights));
        const __m256i kLow = _mm256_srli_epi16(_mm256_mulhi_epu16(qLow, divideMultiplier), 3);
        const __m256i kHigh = _mm256_srli_epi16(_mm256_mulhi_epu16(qHigh, divideMultiplier), 3);
        __m256i gray = _mm256_packus_epi16(kLow, kHigh);
        const __m256i hitLow = _mm256_cmpeq_epi16(_mm256_mullo_epi16(kLow, hundred), qLow);
        const __m256i hitHigh = _mm256_cmpeq_epi16(_mm256_mullo_epi16(kHigh, hundred), qHigh);
        const auto hits =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_packs_epi16(hitLow, hitHigh)));

        // The lone hit, if any: -1 on its byte.
        gray = _mm256_add_epi8(
            gray,
            _mm256_cmpeq_epi8(pixelIndex,
                              _mm256_set1_epi8(static_cast<char>(LoneDarkerPixel(p, hits, 31)))));
        if ((hits & (hits - 1)) != 0) {
            // Several hits: neutral grays (each of them a hit) by a 256-bit
            // lookup on the gray value, any other hit through the table, one
            // by one.
            const __m256i neutralLow = _mm256_cmpeq_epi16(
                greenRedLow, _mm256_or_si256(blueLow, _mm256_slli_epi16(blueLow, 8)));
            const __m256i neutralHigh = _mm256_cmpeq_epi16(
                greenRedHigh, _mm256_or_si256(blueHigh, _mm256_slli_epi16(blueHigh, 8)));
            const __m256i neutral = _mm256_packs_epi16(neutralLow, neutralHigh);
            const auto neutralHits = static_cast<std::uint32_t>(_mm256_movemask_epi8(neutral));
            __m256i minusOne = _mm256_setzero_si256();
            if (neutralHits != 0) {
                minusOne = _mm256_and_si256(darkerAsNeutral(gray), neutral);
            }
            neutralRun = neutralHits == 0xFFFFFFFFu;
            const std::uint32_t others = hits & ~neutralHits;
            if (others != 0) {
                const __m256i bits = _mm256_shuffle_epi8(
                    _mm256_set1_epi32(static_cast<int>(ScalarCorrections(p, others))), bitByte);
                minusOne = _mm256_or_si256(
                    minusOne, _mm256_cmpeq_epi8(_mm256_and_si256(bits, bitOfByte), bitOfByte));
            }
            gray = _mm256_add_epi8(gray, minusOne);
        }

        // Spread per lane; each lane goes back to its own 48 bytes.
        _mm256_storeu2_m128i(reinterpret_cast<__m128i*>(p + 48), reinterpret_cast<__m128i*>(p),
                             _mm256_shuffle_epi8(gray, spread0));
        _mm256_storeu2_m128i(reinterpret_cast<__m128i*>(p + 64), reinterpret_cast<__m128i*>(p + 16),
                             _mm256_shuffle_epi8(gray, spread1));
        _mm256_storeu2_m128i(reinterpret_cast<__m128i*>(p + 80), reinterpret_cast<__m128i*>(p + 32),
                             _mm256_shuffle_epi8(gray, spread2));
    }
    ConvertPixelsScalar(p, left);
}

}  // namespace imaging::kernels
