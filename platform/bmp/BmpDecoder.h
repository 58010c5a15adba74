#pragma once

#include <cstdint>

#include "platform/bitmap/TBitmap.h"
#include "platform/bmp/ByteSource.h"

// What the caller allows one picture to cost.
struct BmpLimits {
    std::uint64_t maxBytes;  // the bitmap plus its 24-bit form
};

// Bytes in, bitmap out. An empty source gives an empty bitmap; anything else
// that is not a readable BMP throws BmpError. Allocates nothing before the
// headers have been checked against the source's size and the limits.
TBitmap DecodeBmp(const ByteSource& source, const BmpLimits& limits);
