#pragma once

#include <cstdint>

#include "platform/bitmap/TBitmap.h"
#include "platform/bmp/internal/BmpHeaders.h"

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
    std::uint64_t pixelBytes = 0;   // the uncompressed section, or the RLE data up to the end
    std::uint64_t bitmapBytes = 0;  // the decoded bitmap's pixel bytes
    std::uint64_t rgb24Bytes = 0;   // those of its 24-bit form
};

// The checks, all in one place, on headers that have been read whole. Each
// throws BmpError with the reason: values that are impossible, unsupported or
// over `maxBytes` first, then whatever the source is too short for (the masks
// after the header, the colour table, the pixels).
void CheckFileHeader(const BmpFileHeader& header);
BmpLayout PlanLayout(const BmpFileHeader& file, const BmpInfoHeader& info, std::uint64_t sourceSize,
                     std::uint64_t maxBytes);
