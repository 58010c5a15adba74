#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/bitmap/ChannelField.h"

// Rows of 8-, 16- and 32-bit pixels to blue, green, red bytes, 32 pixels at a
// time with AVX2 (x86-64 only; built with GRAYSIDE_BITMAP_AVX2_ROWS defined, to
// be run where the processor has AVX2 and FMA). Each writes the row's pixels
// from the first on, 32 at a time, and gives the number written (a multiple of
// 32; the rest is the caller's); nothing past the row's pixels is touched. With
// `stream` the stores bypass the cache, for results far larger than it. The
// word writers are for fields that ScaleInFloats().
namespace bgr_avx2 {

std::size_t FromWords32(const std::uint8_t* row, std::size_t width, const ChannelFields& fields,
                        std::uint8_t* out, bool stream);
std::size_t FromWords16(const std::uint8_t* row, std::size_t width, const ChannelFields& fields,
                        std::uint8_t* out, bool stream);
// `images` holds 256 words, each a colour's blue, green, red in its first
// three bytes in memory order.
std::size_t FromIndexes8(const std::uint8_t* row, std::size_t width, const std::uint32_t* images,
                         std::uint8_t* out, bool stream);

}  // namespace bgr_avx2
