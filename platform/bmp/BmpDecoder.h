#pragma once

#include <cstdint>

#include "platform/bitmap/TBitmap.h"
#include "platform/bmp/BmpValidate.h"
#include "platform/bmp/ByteSource.h"

struct BmpLimits {
    std::uint64_t maxBytes = kPictureBudgetBytes;  // the bitmap plus its 24-bit form
};

// Bytes in, bitmap out. An empty source gives an empty bitmap; anything else
// that is not a readable BMP throws BmpError. Allocates nothing before the
// headers have been checked against the source's size and the budget.
TBitmap DecodeBmp(const ByteSource& source, const BmpLimits& limits = {});
