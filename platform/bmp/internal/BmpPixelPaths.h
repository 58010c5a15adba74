#pragma once

#include "platform/bitmap/TBitmap.h"
#include "platform/bmp/ByteSource.h"
#include "platform/bmp/internal/BmpValidate.h"

// One function per way of storing pixels. Each gets a checked layout and
// returns the bitmap with its pixels; colour table and masks are set by the
// caller. They throw BmpError(PixelsCut) if the source fails to deliver.

// Rows as stored (indexed, 16 and 32 bits with default or stated masks, 24
// bits), read straight into the bitmap in the file's row order.
TBitmap DecodeUncompressed(const ByteSource& source, const BmpLayout& layout);

// Run-length data, read in small pieces. Pixels the data never reaches stay colour index 0 (RLE8,
// RLE4) or black (RLE24); runs past the end of a row are cut there, data past
// the last row or a missing end-of-bitmap simply end the picture.
TBitmap DecodeRle8(const ByteSource& source, const BmpLayout& layout);
TBitmap DecodeRle4(const ByteSource& source, const BmpLayout& layout);
TBitmap DecodeRle24(const ByteSource& source, const BmpLayout& layout);
