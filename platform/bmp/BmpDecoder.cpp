/*
 * Turns the bytes of a BMP into a TBitmap in a fixed order: the headers are read and checked, a
 * layout is planned from them, and the colour table and pixels are then read by that layout. A
 * step that fails throws, so the caller gets a finished bitmap or none.
 */
#include "platform/bmp/BmpDecoder.h"

#include <vector>

#include "platform/bmp/BmpError.h"
#include "platform/bmp/internal/BmpHeaders.h"
#include "platform/bmp/internal/BmpPixelPaths.h"
#include "platform/bmp/internal/BmpValidate.h"

namespace {

std::vector<TRgbQuad> ReadPalette(const ByteSource& source, const BmpLayout& layout) {
    std::vector<std::uint8_t> bytes(std::size_t{layout.paletteEntries} * layout.paletteEntrySize);
    if (!source.Read(layout.paletteOffset, bytes)) {
        throw BmpError(BmpReason::ColourTableCut);
    }
    std::vector<TRgbQuad> palette(layout.paletteEntries);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // Entries lie 3 or 4 bytes apart: at 3, entry 2 starts at byte 6. A fourth byte is dropped
        // and reserved set to 0.
        const std::uint8_t* entry = bytes.data() + i * layout.paletteEntrySize;
        palette[i] = TRgbQuad{entry[0], entry[1], entry[2], 0};
    }
    return palette;
}

TBitmap DecodePixels(const ByteSource& source, const BmpLayout& layout) {
    switch (layout.path) {
        case PixelPath::Uncompressed:
        case PixelPath::BitFields:  // stored as plain rows; the masks are set below
            return DecodeUncompressed(source, layout);
        case PixelPath::Rle8:
            return DecodeRle8(source, layout);
        case PixelPath::Rle4:
            return DecodeRle4(source, layout);
        case PixelPath::Rle24:
            return DecodeRle24(source, layout);
    }
    throw BmpError(BmpReason::Compression);
}

}  // namespace

TBitmap DecodeBmp(const ByteSource& source, const BmpLimits& limits) {
    // Must come before any header is read, so that zero bytes give an empty picture and not an
    // error.
    if (source.Size() == 0) {
        return TBitmap();
    }
    const BmpFileHeader file = ReadFileHeader(source);
    CheckFileHeader(file);
    const BmpInfoHeader info = ReadInfoHeader(source);
    const BmpLayout layout = PlanLayout(file, info, source.Size(), limits.maxBytes);

    std::vector<TRgbQuad> palette;
    if (layout.paletteEntries > 0) {
        palette = ReadPalette(source, layout);
    }
    TBitmap bitmap = DecodePixels(source, layout);
    bitmap.SetPalette(std::move(palette));
    // TBitmap::Pixel and ToRgb24 find the channels of these two depths through the bitmap's masks.
    if (layout.bitsPerPixel == 16 || layout.bitsPerPixel == 32) {
        bitmap.SetMasks(layout.masks);
    }
    return bitmap;
}
