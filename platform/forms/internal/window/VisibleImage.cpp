#include "platform/forms/internal/window/VisibleImage.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

namespace grayside {

namespace {

// The shown part of a large picture lies in rows far apart, which the last
// step (a conversion or copy of the whole picture) has long pushed out of the
// caches; the processor's own prefetching starts anew at each of these short
// rows, so the rows a few ahead are asked for while one is converted.
constexpr int kRowsAhead = 4;

void PrefetchRow(const std::uint8_t* row, std::size_t bytes) {
    for (std::size_t offset = 0; offset < bytes; offset += 64) {
        __builtin_prefetch(row + offset);
    }
}

// Four bytes of a row as one word, the first in the lowest bits.
std::uint32_t LittleEndianWord(const std::uint8_t* bytes) {
    std::uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
        word = __builtin_bswap32(word);
    }
    return word;
}

// A row of 24-bit pixels (blue, green, red) as opaque words; four pixels are
// three words, taken apart with shifts rather than byte by byte.
void ShowRgb24Row(const std::uint8_t* in, int width, QRgb* out) {
    constexpr QRgb kOpaque = 0xFF000000u;
    int x = 0;
    for (; x + 4 <= width; x += 4, in += 12) {
        const std::uint32_t w0 = LittleEndianWord(in);      // b0 g0 r0 b1
        const std::uint32_t w1 = LittleEndianWord(in + 4);  // g1 r1 b2 g2
        const std::uint32_t w2 = LittleEndianWord(in + 8);  // r2 b3 g3 r3
        out[x] = kOpaque | (w0 & 0xFFFFFFu);
        out[x + 1] = kOpaque | (w0 >> 24) | ((w1 & 0xFFFFu) << 8);
        out[x + 2] = kOpaque | (w1 >> 16) | ((w2 & 0xFFu) << 16);
        out[x + 3] = kOpaque | (w2 >> 8);
    }
    for (; x < width; ++x, in += 3) {
        out[x] = qRgb(in[2], in[1], in[0]);
    }
}

}  // namespace

QImage VisibleImage(const TBitmap& bitmap, int areaWidth, int areaHeight, QImage::Format format) {
    const int width = std::min<int>(bitmap.Width(), areaWidth);
    const int height = std::min<int>(bitmap.Height(), areaHeight);
    if (width <= 0 || height <= 0) {
        return {};
    }
    // Every pixel is opaque, so its word is the same in both formats.
    QImage image(width, height,
                 format == QImage::Format_ARGB32_Premultiplied ? format : QImage::Format_RGB32);
    if (image.isNull()) {
        throw std::bad_alloc();  // the toolkit gives a null image when memory runs out
    }
    const std::size_t rowBytes =
        (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitmap.BitsPerPixel()) + 7) / 8;
    for (int y = 0; y < std::min(kRowsAhead, height); ++y) {
        PrefetchRow(bitmap.ScanLine(y), rowBytes);
    }
    for (int y = 0; y < height; ++y) {
        if (y + kRowsAhead < height) {
            PrefetchRow(bitmap.ScanLine(y + kRowsAhead), rowBytes);
        }
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (bitmap.BitsPerPixel() == 24) {
            ShowRgb24Row(bitmap.ScanLine(y), width, out);
        } else {
            for (int x = 0; x < width; ++x) {
                const TRgb colour = bitmap.Pixel(x, y);
                out[x] = qRgb(colour.red, colour.green, colour.blue);
            }
        }
    }
    return image;
}

}  // namespace grayside
