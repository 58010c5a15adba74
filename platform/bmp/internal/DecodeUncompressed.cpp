#include "platform/bmp/BmpError.h"
#include "platform/bmp/internal/BmpPixelPaths.h"

// One read of the whole section into the bitmap's own bytes: no second copy.
// The pixels lie in memory as far past a cache line's start as in the file.
TBitmap DecodeUncompressed(const ByteSource& source, const BmpLayout& layout) {
    const auto order = layout.topDown ? TBitmap::RowOrder::TopDown : TBitmap::RowOrder::BottomUp;
    const auto phase = static_cast<std::size_t>(layout.pixelOffset % TBitmap::kLineBytes);
    TBitmap bitmap = TBitmap::Create(layout.width, layout.height, layout.bitsPerPixel, order,
                                     /*zeroFill=*/false, phase);
    if (!source.Read(layout.pixelOffset, std::span(bitmap.Bits(), bitmap.SizeInBytes()))) {
        throw BmpError(BmpReason::PixelsCut);
    }
    return bitmap;
}
