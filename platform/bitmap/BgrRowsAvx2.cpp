// Built with -mavx2 -mfma: call only where the processor has both. Nothing
// here may be an inline function that other files also use (a member of a
// shared header, a library template): an unoptimised build would emit it here
// with AVX2 code, and the linker could pick this copy for every caller.
#include "platform/bitmap/BgrRowsAvx2.h"

#include <immintrin.h>

#include <cstdint>

namespace bgr_avx2 {
namespace {

bool AllHaveMagic(const ScaledFields& fields) {
    return fields.blue.magic != 0 && fields.green.magic != 0 && fields.red.magic != 0;
}

// Eight lanes of one field's shift, mask and factor. A field below the word's
// top bit is scaled in place, without the shift: its bits as a float are
// v * 2^shift exactly (16 bits at most), and times factor * 2^-shift that is
// the same product, rounded the same, as v * factor.
struct LaneField {
    __m128i shift;
    __m256i mask;
    __m256 factor;
    bool inPlace;

    explicit LaneField(const ScaledField& field)
        : inPlace((std::uint64_t{field.max} << field.shift) <= 0x7FFFFFFF) {
        const unsigned by = inPlace ? 0 : field.shift;
        shift = _mm_cvtsi32_si128(static_cast<int>(by));
        mask = _mm256_set1_epi32(static_cast<int>(field.max << (field.shift - by)));
        factor =
            _mm256_set1_ps(__builtin_ldexpf(field.factor, -static_cast<int>(field.shift - by)));
    }

    template <bool InPlace>
    __m256i Scale(__m256i words) const {
        const __m256i values = InPlace ? _mm256_and_si256(words, mask)
                                       : _mm256_and_si256(_mm256_srl_epi32(words, shift), mask);
        const __m256 scaled =
            _mm256_fmadd_ps(_mm256_cvtepi32_ps(values), factor, _mm256_set1_ps(0.5f));
        return _mm256_cvttps_epi32(scaled);
    }
};

struct LaneFields {
    LaneField blue, green, red;
    explicit LaneFields(const ScaledFields& fields)
        : blue(fields.blue), green(fields.green), red(fields.red) {}

    bool InPlace() const { return blue.inPlace && green.inPlace && red.inPlace; }

    // Eight pixels' words to their channels as bytes, in each 128-bit half
    // the blue, green, red bytes of its four pixels and four zero bytes.
    template <bool InPlace>
    __m256i Bgr(__m256i words) const {
        const __m256i blueGreen =
            _mm256_packus_epi32(blue.Scale<InPlace>(words), green.Scale<InPlace>(words));
        const __m256i redZero =
            _mm256_packus_epi32(red.Scale<InPlace>(words), _mm256_setzero_si256());
        const __m256i planes = _mm256_packus_epi16(blueGreen, redZero);  // b0-3 g0-3 r0-3 0
        const __m256i toBgr =
            _mm256_setr_epi8(0, 4, 8, 1, 5, 9, 2, 6, 10, 3, 7, 11, -1, -1, -1, -1, 0, 4, 8, 1, 5, 9,
                             2, 6, 10, 3, 7, 11, -1, -1, -1, -1);
        return _mm256_shuffle_epi8(planes, toBgr);
    }
};

// Sixteen lanes of one field of at most 8 bits, scaled in 16-bit integers.
struct NarrowLaneField {
    __m128i shift, magicShift;
    __m256i max, rounding, magic;

    explicit NarrowLaneField(const ScaledField& field)
        : shift(_mm_cvtsi32_si128(static_cast<int>(field.shift))),
          magicShift(_mm_cvtsi32_si128(static_cast<int>(field.magicShift))),
          max(_mm256_set1_epi16(static_cast<short>(field.max))),
          rounding(_mm256_set1_epi16(static_cast<short>((field.max - 1) / 2))),
          magic(_mm256_set1_epi16(static_cast<short>(field.magic))) {}

    __m256i Scale(__m256i words) const {
        const __m256i values = _mm256_and_si256(_mm256_srl_epi16(words, shift), max);
        const __m256i n =
            _mm256_add_epi16(_mm256_mullo_epi16(values, _mm256_set1_epi16(255)), rounding);
        return _mm256_srl_epi16(_mm256_mulhi_epu16(n, magic), magicShift);
    }
};

// Sixteen pixels' 48 bytes from two vectors of eight, each 128-bit half of
// which holds four pixels' twelve bytes and four zero bytes.
struct FortyEight {
    __m128i a, b, c;
};

inline FortyEight Join(__m256i first, __m256i second) {
    const __m128i p0 = _mm256_castsi256_si128(first), p1 = _mm256_extracti128_si256(first, 1);
    const __m128i p2 = _mm256_castsi256_si128(second), p3 = _mm256_extracti128_si256(second, 1);
    return {_mm_or_si128(p0, _mm_slli_si128(p1, 12)),
            _mm_or_si128(_mm_srli_si128(p1, 4), _mm_slli_si128(p2, 8)),
            _mm_or_si128(_mm_srli_si128(p2, 8), _mm_slli_si128(p3, 4))};
}

inline void Store(std::uint8_t* out, const FortyEight& bytes) {
    auto* to = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(to, bytes.a);
    _mm_storeu_si128(to + 1, bytes.b);
    _mm_storeu_si128(to + 2, bytes.c);
}

// Past the cache: stores that do not read the lines they fill. `out` is
// 16-byte aligned.
inline void Stream(std::uint8_t* out, const FortyEight& bytes) {
    auto* to = reinterpret_cast<__m128i*>(out);
    _mm_stream_si128(to, bytes.a);
    _mm_stream_si128(to + 1, bytes.b);
    _mm_stream_si128(to + 2, bytes.c);
}

constexpr std::size_t kGroup = 16;

// With 32-bit pixels (the most bytes read per byte written) the hardware's
// own prefetching leaves the processor waiting for them now and then; asking
// 2 KiB ahead keeps them coming (measured: 8- and 16-bit pixels gain nothing
// by it). The address may lie past the row: a prefetch never faults.
inline void PrefetchAhead(const std::uint8_t* pixels) {
    _mm_prefetch(reinterpret_cast<const char*>(pixels + 2048), _MM_HINT_T0);
}

// The row's pixels sixteen at a time, `group(x)` giving pixel x's and the
// next fifteen's bytes. Streaming starts at the first pixel whose bytes are
// 16-byte aligned, those before written with one ordinary group store.
template <typename Group>
std::size_t WriteGroups(std::size_t width, std::uint8_t* out, bool stream, Group group) {
    if (width < kGroup) {
        return 0;
    }
    std::size_t x = 0;
    if (stream) {
        const auto misalignment = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(out) % 16);
        // 3 * 11 = 1 (mod 16): the pixels to skip so that 3 * x + misalignment = 0.
        const std::size_t head = ((16 - misalignment) * 11) % 16;
        if (misalignment % 4 == 0 && head + kGroup <= width) {
            if (head != 0) {
                Store(out, group(0));
            }
            for (x = head; x + kGroup <= width; x += kGroup) {
                Stream(out + 3 * x, group(x));
            }
            _mm_sfence();
            return x;
        }
    }
    for (; x + kGroup <= width; x += kGroup) {
        Store(out + 3 * x, group(x));
    }
    return x;
}

}  // namespace

namespace {

template <bool InPlace>
std::size_t Words32(const std::uint8_t* row, std::size_t width, const LaneFields& lanes,
                    std::uint8_t* out, bool stream) {
    return WriteGroups(width, out, stream, [row, &lanes](std::size_t x) {
        const auto* words = reinterpret_cast<const __m256i*>(row + 4 * x);
        PrefetchAhead(row + 4 * x);
        return Join(lanes.Bgr<InPlace>(_mm256_loadu_si256(words)),
                    lanes.Bgr<InPlace>(_mm256_loadu_si256(words + 1)));
    });
}

template <bool InPlace>
std::size_t Words16(const std::uint8_t* row, std::size_t width, const LaneFields& lanes,
                    std::uint8_t* out, bool stream) {
    return WriteGroups(width, out, stream, [row, &lanes](std::size_t x) {
        const __m256i halves = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 2 * x));
        return Join(lanes.Bgr<InPlace>(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(halves))),
                    lanes.Bgr<InPlace>(_mm256_cvtepu16_epi32(_mm256_extracti128_si256(halves, 1))));
    });
}

}  // namespace

std::size_t FromWords32(const std::uint8_t* row, std::size_t width, const ScaledFields& fields,
                        std::uint8_t* out, bool stream) {
    const LaneFields lanes(fields);
    return lanes.InPlace() ? Words32<true>(row, width, lanes, out, stream)
                           : Words32<false>(row, width, lanes, out, stream);
}

std::size_t FromWords16(const std::uint8_t* row, std::size_t width, const ScaledFields& fields,
                        std::uint8_t* out, bool stream) {
    if (AllHaveMagic(fields)) {
        const NarrowLaneField blue(fields.blue), green(fields.green), red(fields.red);
        const __m256i toBgr =
            _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5,
                             6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
        return WriteGroups(width, out, stream, [&](std::size_t x) {
            const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 2 * x));
            const __m256i blueGreen =
                _mm256_or_si256(blue.Scale(words), _mm256_slli_epi16(green.Scale(words), 8));
            const __m256i redWords = red.Scale(words);
            // Words of blue, green, red, 0: pixels 0-3 and 8-11, then 4-7 and 12-15.
            const __m256i low =
                _mm256_shuffle_epi8(_mm256_unpacklo_epi16(blueGreen, redWords), toBgr);
            const __m256i high =
                _mm256_shuffle_epi8(_mm256_unpackhi_epi16(blueGreen, redWords), toBgr);
            return Join(_mm256_permute2x128_si256(low, high, 0x20),
                        _mm256_permute2x128_si256(low, high, 0x31));
        });
    }
    const LaneFields lanes(fields);
    return lanes.InPlace() ? Words16<true>(row, width, lanes, out, stream)
                           : Words16<false>(row, width, lanes, out, stream);
}

std::size_t FromIndexes8(const std::uint8_t* row, std::size_t width, const std::uint32_t* images,
                         std::uint8_t* out, bool stream) {
    return WriteGroups(width, out, stream, [row, images](std::size_t x) {
        // Per 128-bit half: four words of blue, green, red, 0 to twelve bytes.
        const __m256i toBgr =
            _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5,
                             6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
        const std::uint8_t* p = row + x;
        const auto eight = [images, p](std::size_t i) {
            return _mm256_setr_epi32(
                static_cast<int>(images[p[i]]), static_cast<int>(images[p[i + 1]]),
                static_cast<int>(images[p[i + 2]]), static_cast<int>(images[p[i + 3]]),
                static_cast<int>(images[p[i + 4]]), static_cast<int>(images[p[i + 5]]),
                static_cast<int>(images[p[i + 6]]), static_cast<int>(images[p[i + 7]]));
        };
        return Join(_mm256_shuffle_epi8(eight(0), toBgr), _mm256_shuffle_epi8(eight(8), toBgr));
    });
}

}  // namespace bgr_avx2
