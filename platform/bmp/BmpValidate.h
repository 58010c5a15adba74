#pragma once

#include <cstdint>

#include "platform/bitmap/TBitmap.h"
#include "platform/bmp/BmpHeaders.h"

// The largest picture the loader accepts, in pixels (1 GiB at 32 bits per pixel).
inline constexpr std::uint64_t kMaxBmpPixels = std::uint64_t{1} << 28;

enum class PixelPath { Uncompressed, BitFields, Rle8, Rle4, Rle24 };

// What the headers say, checked: everything the pixel paths need, with every
// offset and length known to lie inside the source.
struct BmpLayout {
    std::int32_t width = 0;
    std::int32_t height = 0;  // positive
    bool topDown = false;
    int bitsPerPixel = 0;
    PixelPath path = PixelPath::Uncompressed;
    TChannelMasks masks;  // 16 and 32 bits per pixel
    std::uint64_t paletteOffset = 0;
    std::uint32_t paletteEntries = 0;    // entries actually stored, at most 2^bits
    std::uint32_t paletteEntrySize = 4;  // 3 under the 12-byte header
    std::uint64_t pixelOffset = 0;
    std::uint64_t pixelBytes = 0;  // the uncompressed section, or the RLE data up to the end
};

// The checks, all in one place. Each throws BmpError: Invalid for impossible
// or unsupported values, Truncated when the source is too short for them.
void CheckFileHeader(const BmpFileHeader& header);
void CheckInfoHeaderSize(std::uint32_t size);
BmpLayout PlanLayout(const BmpFileHeader& file, const BmpInfoHeader& info, std::uint64_t sourceSize,
                     std::uint64_t maxPixels = kMaxBmpPixels);

// True when the set bits of `mask` form one run (and there is at least one).
bool IsContiguousMask(std::uint32_t mask);
