// 16 pixels per step with SSSE3 byte shuffles and multiply-adds (and an
// SSE4.1 blend); compiled with -mssse3 -msse4.1.

#include <immintrin.h>

#include "imaging/kernels/PixelGray.h"
#include "imaging/kernels/RowKernels.h"
#include "imaging/kernels/ShuffleMasks.h"

namespace imaging::kernels {
namespace {

__m128i Load(const ByteMask& m) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(m.bytes));
}

}  // namespace

void ConvertRowSse41(std::uint8_t* row, std::int32_t width) {
    const __m128i greenRedLow0 = Load(kGreenRedLow0), greenRedLow1 = Load(kGreenRedLow1);
    const __m128i blueLow0 = Load(kBlueLow0), blueLow1 = Load(kBlueLow1);
    const __m128i greenRedHigh1 = Load(kGreenRedHigh1), greenRedHigh2 = Load(kGreenRedHigh2);
    const __m128i blueHigh1 = Load(kBlueHigh1), blueHigh2 = Load(kBlueHigh2);
    const __m128i spread0 = Load(kSpread0), spread1 = Load(kSpread1), spread2 = Load(kSpread2);
    const __m128i bitByte = Load(kBitByte), bitOfByte = Load(kBitOfByte);
    const __m128i greenRedWeights = _mm_set1_epi16(kGreenRedWeights);
    const __m128i blueWeights = _mm_set1_epi16(kBlueWeights);
    const __m128i divideMultiplier = _mm_set1_epi16(static_cast<short>(kDivideBy100Multiplier));
    __m128i hundred = _mm_set1_epi16(100);
    // Keep the multiply: left to itself the compiler turns k * 100 into five
    // shifts and adds, which cost more than one multiply here.
    asm("" : "+x"(hundred));
    const __m128i neutralBits0 =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(kNeutralDarkerBits));
    const __m128i neutralBits1 =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(kNeutralDarkerBits + 16));
    const __m128i low5 = _mm_set1_epi8(0x1F), low3 = _mm_set1_epi8(7), fifteen = _mm_set1_epi8(15);
    const __m128i redBytes0 = Load(kRedBytes0), redBytes1 = Load(kRedBytes1);
    const __m128i redBytes2 = Load(kRedBytes2);
    // 0xFF on each byte v for which the neutral gray (v, v, v) comes out v - 1.
    const auto darkerAsNeutral = [&](__m128i v) {
        const __m128i index = _mm_and_si128(_mm_srli_epi16(v, 3), low5);
        const __m128i darkerByte =
            _mm_blendv_epi8(_mm_shuffle_epi8(neutralBits0, index),
                            _mm_shuffle_epi8(neutralBits1, index), _mm_cmpgt_epi8(index, fifteen));
        const __m128i bit = _mm_shuffle_epi8(bitOfByte, _mm_and_si128(v, low3));
        return _mm_cmpeq_epi8(_mm_and_si128(darkerByte, bit), bit);
    };

    const __m128i pixelIndex = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);
    std::uint8_t* p = row;
    std::int32_t left = width;
    bool neutralRun = false;
    for (; left >= 16; left -= 16, p += 48) {
        // The hardware prefetcher alone leaves this loop waiting on memory;
        // ask for the bytes some way ahead, never past the row's last pixel.
        const std::size_t ahead = static_cast<std::size_t>(p - row) + kPrefetchDistance;
        if (ahead + 64 < rowBytes) {
            _mm_prefetch(reinterpret_cast<const char*>(row + ahead), _MM_HINT_T0);
        }
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));

        if (neutralRun) {
            // The last block was all neutral grays, so this one may well be:
            // then every byte is its pixel's value and the gray is that value
            // or one less, straight from the 256-bit lookup.
            const __m128i same0 = _mm_cmpeq_epi8(a, _mm_alignr_epi8(b, a, 1));
            const __m128i same1 = _mm_cmpeq_epi8(b, _mm_alignr_epi8(c, b, 1));
            const __m128i same2 = _mm_cmpeq_epi8(c, _mm_srli_si128(c, 1));
            const __m128i same = _mm_and_si128(
                _mm_or_si128(same0, redBytes0),
                _mm_and_si128(_mm_or_si128(same1, redBytes1), _mm_or_si128(same2, redBytes2)));
            if (_mm_movemask_epi8(same) == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                                 _mm_add_epi8(a, darkerAsNeutral(a)));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16),
                                 _mm_add_epi8(b, darkerAsNeutral(b)));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 32),
                                 _mm_add_epi8(c, darkerAsNeutral(c)));
                continue;
            }
            neutralRun = false;
        }
        const __m128i greenRedLow =
            _mm_or_si128(_mm_shuffle_epi8(a, greenRedLow0), _mm_shuffle_epi8(b, greenRedLow1));
        const __m128i blueLow =
            _mm_or_si128(_mm_shuffle_epi8(a, blueLow0), _mm_shuffle_epi8(b, blueLow1));
        const __m128i greenRedHigh =
            _mm_or_si128(_mm_shuffle_epi8(b, greenRedHigh1), _mm_shuffle_epi8(c, greenRedHigh2));
        const __m128i blueHigh =
            _mm_or_si128(_mm_shuffle_epi8(b, blueHigh1), _mm_shuffle_epi8(c, blueHigh2));

        const __m128i qLow = _mm_add_epi16(_mm_maddubs_epi16(greenRedLow, greenRedWeights),
                                           _mm_maddubs_epi16(blueLow, blueWeights));
        const __m128i qHigh = _mm_add_epi16(_mm_maddubs_epi16(greenRedHigh, greenRedWeights),
                                            _mm_maddubs_epi16(blueHigh, blueWeights));
        const __m128i kLow = _mm_srli_epi16(_mm_mulhi_epu16(qLow, divideMultiplier), 3);
        const __m128i kHigh = _mm_srli_epi16(_mm_mulhi_epu16(qHigh, divideMultiplier), 3);
        __m128i gray = _mm_packus_epi16(kLow, kHigh);
        const __m128i hitLow = _mm_cmpeq_epi16(_mm_mullo_epi16(kLow, hundred), qLow);
        const __m128i hitHigh = _mm_cmpeq_epi16(_mm_mullo_epi16(kHigh, hundred), qHigh);
        const auto hits =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(hitLow, hitHigh)));

        // The lone hit, if any: -1 on its byte.
        gray = _mm_add_epi8(
            gray, _mm_cmpeq_epi8(pixelIndex,
                                 _mm_set1_epi8(static_cast<char>(LoneDarkerPixel(p, hits, 15)))));
        if ((hits & (hits - 1)) != 0) {
            // Several hits: neutral grays (each of them a hit) by a 256-bit
            // lookup on the gray value, any other hit through the table, one
            // by one.
            const __m128i neutralLow =
                _mm_cmpeq_epi16(greenRedLow, _mm_or_si128(blueLow, _mm_slli_epi16(blueLow, 8)));
            const __m128i neutralHigh =
                _mm_cmpeq_epi16(greenRedHigh, _mm_or_si128(blueHigh, _mm_slli_epi16(blueHigh, 8)));
            const __m128i neutral = _mm_packs_epi16(neutralLow, neutralHigh);
            const auto neutralHits = static_cast<std::uint32_t>(_mm_movemask_epi8(neutral));
            __m128i minusOne = _mm_setzero_si128();
            if (neutralHits != 0) {
                minusOne = _mm_and_si128(darkerAsNeutral(gray), neutral);
            }
            neutralRun = neutralHits == 0xFFFFu;
            const std::uint32_t others = hits & ~neutralHits;
            if (others != 0) {
                const __m128i bits = _mm_shuffle_epi8(
                    _mm_set1_epi16(static_cast<short>(ScalarCorrections(p, others))), bitByte);
                minusOne = _mm_or_si128(minusOne,
                                        _mm_cmpeq_epi8(_mm_and_si128(bits, bitOfByte), bitOfByte));
            }
            gray = _mm_add_epi8(gray, minusOne);
        }

        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_shuffle_epi8(gray, spread0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), _mm_shuffle_epi8(gray, spread1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 32), _mm_shuffle_epi8(gray, spread2));
    }
    ConvertPixelsScalar(p, left);
}

}  // namespace imaging::kernels
