// Built with -mavx2 -mfma: call only where the processor has both. Nothing
// here may be an inline function that other files also use (a member of a
// shared header, a library template): an unoptimised build would emit it here
// with AVX2 code, and the linker could pick this copy for every caller. So
// ChannelField's members are read here, its functions only run as this file
// is compiled (the build checks that this object defines nothing weak).
#include "platform/bitmap/BgrRowsAvx2.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace bgr_avx2 {
namespace {

// A channel field's single-precision form (see ChannelField) in eight 32-bit
// lanes. A field below the word's top bit is scaled in place, without the
// shift: its bits as a float are v * 2^shift exactly (16 bits at most), and
// times factor * 2^-shift that is the same product, rounded the same, as
// v * factor.
struct FloatLanes {
    __m128i shift;
    __m256i mask;
    __m256 factor;
    bool inPlace;
    static constexpr float kToUnits = 12582912.0f;  // 1.5 * 2^23: see Scale

    explicit FloatLanes(const ChannelField& field)
        : inPlace((std::uint64_t{field.max} << field.shift) <= 0x7FFFFFFF) {
        const unsigned by = inPlace ? 0 : field.shift;
        shift = _mm_cvtsi32_si128(static_cast<int>(by));
        mask = _mm256_set1_epi32(static_cast<int>(field.max << (field.shift - by)));
        factor =
            _mm256_set1_ps(__builtin_ldexpf(field.factor, -static_cast<int>(field.shift - by)));
    }

    // Eight pixels' values of the field times factor, rounded to nearest, in
    // the low bits of floats' bits: with 1.5 * 2^23 added the float's unit is
    // 1, and its bits are 0x4B400000 plus the integer (below 256: bytes 0 and
    // 1 hold it).
    template <bool InPlace>
    __m256i Scale(__m256i words) const {
        const __m256i values = InPlace ? _mm256_and_si256(words, mask)
                                       : _mm256_and_si256(_mm256_srl_epi32(words, shift), mask);
        return _mm256_castps_si256(
            _mm256_fmadd_ps(_mm256_cvtepi32_ps(values), factor, _mm256_set1_ps(kToUnits)));
    }
};

// The three fields of eight pixels in that form.
struct FloatPixels {
    FloatLanes blue, green, red;
    explicit FloatPixels(const ChannelFields& fields)
        : blue(fields.blue), green(fields.green), red(fields.red) {}

    bool InPlace() const { return blue.inPlace && green.inPlace && red.inPlace; }

    // Eight pixels' words to words of blue, green, red and a spare byte.
    template <bool InPlace>
    __m256i Images(__m256i words) const {
        const __m256i blueRed = _mm256_blend_epi16(
            blue.Scale<InPlace>(words), _mm256_slli_epi32(red.Scale<InPlace>(words), 16), 0xAA);
        return _mm256_or_si256(blueRed, _mm256_slli_epi32(green.Scale<InPlace>(words), 8));
    }
};

// Fields of up to 8 bits in 16-bit pixels are scaled in 16-bit integers
// instead, sixteen at a time: with n = v * 255 + (max - 1) / 2 (below 2^16),
// ToByte(v) is n / max, which is (n * multiplier) >> (16 + extraShift) for the
// division found here for the field's width, checked for every value as this
// file is compiled.
struct Division16 {
    std::uint16_t multiplier = 0;  // 0: none found
    unsigned extraShift = 0;
};

constexpr Division16 FindDivision16(unsigned width) {
    const ChannelField field((1u << width) - 1);
    for (unsigned s = 16; s-- > 0;) {
        const std::uint64_t candidate =
            ((std::uint64_t{1} << (16 + s)) + field.max - 1) / field.max;
        if (candidate > 0xFFFF) {
            continue;
        }
        bool exact = true;
        for (std::uint32_t v = 0; v <= field.max && exact; ++v) {
            const std::uint64_t n = v * 255 + (field.max - 1) / 2;
            exact = ((n * candidate) >> (16 + s)) == field.ToByte(v);
        }
        if (exact) {
            return {static_cast<std::uint16_t>(candidate), s};
        }
    }
    return {};
}

constexpr unsigned kWidestDivision16 = 8;

// By width (a plain array: a library template's members used here would be
// compiled for AVX2, see the top of the file).
struct Divisions16 {
    Division16 byWidth[kWidestDivision16 + 1];
};

constexpr Divisions16 kDivisions16 = [] {
    Divisions16 divisions{};
    for (unsigned width = 1; width <= kWidestDivision16; ++width) {
        divisions.byWidth[width] = FindDivision16(width);
    }
    return divisions;
}();

// From 2 bits on (a 1-bit field's n / 1 would need a multiplier of 2^16).
constexpr bool EveryWidthFrom2HasItsDivision16() {
    for (unsigned width = 2; width <= kWidestDivision16; ++width) {
        if (kDivisions16.byWidth[width].multiplier == 0) {
            return false;
        }
    }
    return true;
}
static_assert(EveryWidthFrom2HasItsDivision16());

constexpr bool HasDivision16(const ChannelField& field) {
    return field.width <= kWidestDivision16 && kDivisions16.byWidth[field.width].multiplier != 0;
}

// A channel field of up to 8 bits in that form, in sixteen 16-bit lanes.
struct IntegerLanes {
    __m128i shift, extraShift;
    __m256i max, rounding, multiplier;

    explicit IntegerLanes(const ChannelField& field)
        : shift(_mm_cvtsi32_si128(static_cast<int>(field.shift))),
          extraShift(
              _mm_cvtsi32_si128(static_cast<int>(kDivisions16.byWidth[field.width].extraShift))),
          max(_mm256_set1_epi16(static_cast<short>(field.max))),
          rounding(_mm256_set1_epi16(static_cast<short>((field.max - 1) / 2))),
          multiplier(
              _mm256_set1_epi16(static_cast<short>(kDivisions16.byWidth[field.width].multiplier))) {
    }

    __m256i Scale(__m256i words) const {
        const __m256i values = _mm256_and_si256(_mm256_srl_epi16(words, shift), max);
        const __m256i n =
            _mm256_add_epi16(_mm256_mullo_epi16(values, _mm256_set1_epi16(255)), rounding);
        return _mm256_srl_epi16(_mm256_mulhi_epu16(n, multiplier), extraShift);
    }
};

constexpr std::size_t kGroup = 32;

// 32 pixels are 96 bytes, three 32-byte stores, put together from vectors
// that hold each pixel's blue, green, red and a spare byte in a 32-bit word,
// four pixels (a quad) in each 128-bit half. Each 128-bit half of a store
// takes its sixteen bytes from two quads of four pixels (its first bytes from
// the first quad), which the caller brings into that half of two vectors:
// quads 0 and 1, 1 and 2 for the first store's halves, 2 and 3, 4 and 5 for
// the second's, 5 and 6, 6 and 7 for the third's.
constexpr int kFirstQuad[3][2] = {{0, 1}, {2, 4}, {5, 6}};

// The byte shuffles that pick each half's bytes out of its two quads, zero
// where the other quad gives the byte: [store][from the first quad or the
// second][byte].
struct alignas(32) ShuffleMasks {
    signed char bytes[3][2][32];
};

constexpr ShuffleMasks MakeShuffleMasks() {
    ShuffleMasks masks{};
    for (int store = 0; store < 3; ++store) {
        for (int second = 0; second < 2; ++second) {
            for (int half = 0; half < 2; ++half) {
                const int quad = kFirstQuad[store][half] + second;
                for (int i = 0; i < 16; ++i) {
                    const int byte = 32 * store + 16 * half + i, pixel = byte / 3;
                    masks.bytes[store][second][16 * half + i] = static_cast<signed char>(
                        pixel / 4 == quad ? 4 * (pixel % 4) + byte % 3 : -1);
                }
            }
        }
    }
    return masks;
}

constexpr ShuffleMasks kShuffleMasks = MakeShuffleMasks();

// The quads each store's halves take their bytes from, as the vectors
// `first` (the first quad in each half) and `second`.
struct QuadPairs {
    __m256i first[3], second[3];
};

// From four vectors of eight consecutive pixels (quads 0-1, 2-3, 4-5, 6-7).
inline QuadPairs FromEights(__m256i p0, __m256i p1, __m256i p2, __m256i p3) {
    return {{p0, _mm256_permute2x128_si256(p1, p2, 0x20), _mm256_permute2x128_si256(p2, p3, 0x21)},
            {_mm256_permute2x128_si256(p0, p1, 0x21), _mm256_permute2x128_si256(p1, p2, 0x31), p3}};
}

inline __m256i StoreBytes(const QuadPairs& quads, int store) {
    const auto* masks = reinterpret_cast<const __m256i*>(kShuffleMasks.bytes[store]);
    return _mm256_or_si256(_mm256_shuffle_epi8(quads.first[store], _mm256_load_si256(masks)),
                           _mm256_shuffle_epi8(quads.second[store], _mm256_load_si256(masks + 1)));
}

// Writes the 96 bytes; `Streamed`: past the cache, `out` 32-byte aligned.
template <bool Streamed>
inline void Write(std::uint8_t* out, const QuadPairs& quads) {
    auto* to = reinterpret_cast<__m256i*>(out);
    for (int store = 0; store < 3; ++store) {
        if constexpr (Streamed) {
            _mm256_stream_si256(to + store, StoreBytes(quads, store));
        } else {
            _mm256_storeu_si256(to + store, StoreBytes(quads, store));
        }
    }
}

// With 16- and 32-bit pixels (the most bytes read per byte written) the
// hardware's own prefetching leaves the processor waiting for them now and
// then; asking 2 KiB ahead keeps them coming (measured: 8-bit pixels gain
// nothing by it). The address may lie past the row: a prefetch never faults.
inline void PrefetchAhead(const std::uint8_t* pixels) {
    _mm_prefetch(reinterpret_cast<const char*>(pixels + 2048), _MM_HINT_T0);
}

// The row's pixels 32 at a time, `group(streamed, x, out)` writing pixel x's
// and the next 31's bytes to `out` (`streamed`: std::true_type or
// std::false_type). Streaming starts at the first pixel whose bytes are
// 32-byte aligned, those before written with one ordinary group store.
template <typename Group>
std::size_t WriteGroups(std::size_t width, std::uint8_t* out, bool stream, Group group) {
    if (width < kGroup) {
        return 0;
    }
    std::size_t x = 0;
    if (stream) {
        const auto misalignment = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(out) % 32);
        // 3 * 11 = 1 (mod 32): the pixels to skip so that 3 * x + misalignment = 0.
        const std::size_t head = ((32 - misalignment) * 11) % 32;
        if (head + kGroup <= width) {
            if (head != 0) {
                group(std::false_type{}, 0, out);
            }
            for (x = head; x + kGroup <= width; x += kGroup) {
                group(std::true_type{}, x, out + 3 * x);
            }
            _mm_sfence();
            return x;
        }
    }
    for (; x + kGroup <= width; x += kGroup) {
        group(std::false_type{}, x, out + 3 * x);
    }
    return x;
}

template <bool InPlace>
std::size_t Words32(const std::uint8_t* row, std::size_t width, const FloatPixels& lanes,
                    std::uint8_t* out, bool stream) {
    return WriteGroups(width, out, stream,
                       [row, &lanes](auto streamed, std::size_t x, std::uint8_t* to) {
                           const auto* words = reinterpret_cast<const __m256i*>(row + 4 * x);
                           PrefetchAhead(row + 4 * x);
                           PrefetchAhead(row + 4 * x + 64);
                           const auto eight = [&lanes, words](int i) {
                               return lanes.Images<InPlace>(_mm256_loadu_si256(words + i));
                           };
                           Write<decltype(streamed)::value>(
                               to, FromEights(eight(0), eight(1), eight(2), eight(3)));
                       });
}

template <bool InPlace>
std::size_t Words16(const std::uint8_t* row, std::size_t width, const FloatPixels& lanes,
                    std::uint8_t* out, bool stream) {
    return WriteGroups(
        width, out, stream, [row, &lanes](auto streamed, std::size_t x, std::uint8_t* to) {
            const auto* halves = reinterpret_cast<const __m128i*>(row + 2 * x);
            PrefetchAhead(row + 2 * x);
            const auto eight = [&lanes, halves](int i) {
                return lanes.Images<InPlace>(_mm256_cvtepu16_epi32(_mm_loadu_si128(halves + i)));
            };
            Write<decltype(streamed)::value>(to,
                                             FromEights(eight(0), eight(1), eight(2), eight(3)));
        });
}

// Sixteen 16-bit pixels as words of blue, green, red, 0: pixels 0-3 and 8-11
// in `low`, 4-7 and 12-15 in `high` (as the 16-bit interleaves give them).
struct SixteenWords {
    __m256i low, high;
};

}  // namespace

std::size_t FromWords32(const std::uint8_t* row, std::size_t width, const ChannelFields& fields,
                        std::uint8_t* out, bool stream) {
    const FloatPixels lanes(fields);
    return lanes.InPlace() ? Words32<true>(row, width, lanes, out, stream)
                           : Words32<false>(row, width, lanes, out, stream);
}

std::size_t FromWords16(const std::uint8_t* row, std::size_t width, const ChannelFields& fields,
                        std::uint8_t* out, bool stream) {
    if (HasDivision16(fields.blue) && HasDivision16(fields.green) && HasDivision16(fields.red)) {
        const IntegerLanes blue(fields.blue), green(fields.green), red(fields.red);
        const auto sixteen = [&](const std::uint8_t* pixels) {
            const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels));
            const __m256i blueGreen =
                _mm256_or_si256(blue.Scale(words), _mm256_slli_epi16(green.Scale(words), 8));
            const __m256i redWords = red.Scale(words);
            return SixteenWords{_mm256_unpacklo_epi16(blueGreen, redWords),
                                _mm256_unpackhi_epi16(blueGreen, redWords)};
        };
        return WriteGroups(width, out, stream, [&](auto streamed, std::size_t x, std::uint8_t* to) {
            PrefetchAhead(row + 2 * x);
            // Quads 0 and 2 in a.low, 1 and 3 in a.high, 4 and 6 in b.low, 5 and 7 in b.high.
            const SixteenWords a = sixteen(row + 2 * x), b = sixteen(row + 2 * x + 32);
            const QuadPairs quads{{_mm256_permute2x128_si256(a.low, a.high, 0x20),
                                   _mm256_permute2x128_si256(a.low, b.low, 0x21),
                                   _mm256_blend_epi32(b.high, b.low, 0xF0)},
                                  {_mm256_blend_epi32(a.high, a.low, 0xF0),
                                   _mm256_permute2x128_si256(a.high, b.high, 0x21),
                                   _mm256_permute2x128_si256(b.low, b.high, 0x31)}};
            Write<decltype(streamed)::value>(to, quads);
        });
    }
    const FloatPixels lanes(fields);
    return lanes.InPlace() ? Words16<true>(row, width, lanes, out, stream)
                           : Words16<false>(row, width, lanes, out, stream);
}

std::size_t FromIndexes8(const std::uint8_t* row, std::size_t width, const std::uint32_t* images,
                         std::uint8_t* out, bool stream) {
    // Four pixels' images from the indexes in a 32-bit word, first pixel in
    // its low byte. The indexes taken apart in general registers cost fewer
    // loads than one load per index, and each image inserted straight from
    // the table fewer instructions than loads and interleaves (measured).
    const auto four = [images](std::uint32_t indexes) {
        const __m128i first = _mm_cvtsi32_si128(static_cast<int>(images[indexes & 0xFF]));
        const __m128i two =
            _mm_insert_epi32(first, static_cast<int>(images[(indexes >> 8) & 0xFF]), 1);
        const __m128i three =
            _mm_insert_epi32(two, static_cast<int>(images[(indexes >> 16) & 0xFF]), 2);
        return _mm_insert_epi32(three, static_cast<int>(images[indexes >> 24]), 3);
    };
    return WriteGroups(
        width, out, stream, [row, &four](auto streamed, std::size_t x, std::uint8_t* to) {
            const auto eight = [&four, p = row + x](int i) {
                std::uint32_t low = 0, high = 0;
                std::memcpy(&low, p + 8 * i, 4);
                std::memcpy(&high, p + 8 * i + 4, 4);
                return _mm256_inserti128_si256(_mm256_castsi128_si256(four(low)), four(high), 1);
            };
            Write<decltype(streamed)::value>(to,
                                             FromEights(eight(0), eight(1), eight(2), eight(3)));
        });
}

}  // namespace bgr_avx2
