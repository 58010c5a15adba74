#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/bmp/BmpError.h"
#include "platform/bmp/BmpPixelPaths.h"

namespace {

// How one RLE flavour stores a pixel value: in a run (one value repeated)
// and in an absolute stretch (values one after another).
struct Rle8Pixels {
    static constexpr std::size_t kRunValueBytes = 1;
    static std::size_t LiteralBytes(std::size_t n) { return n; }
    static std::size_t PixelsIn(std::size_t bytes) { return bytes; }
    static void Run(std::uint8_t* row, std::size_t x, std::size_t n, const std::uint8_t* value) {
        std::fill_n(row + x, n, value[0]);
    }
    static void Literal(std::uint8_t* row, std::size_t x, std::size_t n, const std::uint8_t* data) {
        std::copy_n(data, n, row + x);
    }
};

struct Rle4Pixels {
    static constexpr std::size_t kRunValueBytes = 1;
    static std::size_t LiteralBytes(std::size_t n) { return (n + 1) / 2; }
    static std::size_t PixelsIn(std::size_t bytes) { return bytes * 2; }
    static void Set(std::uint8_t* row, std::size_t x, std::uint8_t index) {
        std::uint8_t& byte = row[x / 2];
        byte = x % 2 == 0 ? static_cast<std::uint8_t>((byte & 0x0F) | (index << 4))
                          : static_cast<std::uint8_t>((byte & 0xF0) | index);
    }
    // A run alternates the value's two nibbles, high one first.
    static void Run(std::uint8_t* row, std::size_t x, std::size_t n, const std::uint8_t* value) {
        for (std::size_t i = 0; i < n; ++i) {
            Set(row, x + i, i % 2 == 0 ? value[0] >> 4 : value[0] & 0x0F);
        }
    }
    static void Literal(std::uint8_t* row, std::size_t x, std::size_t n, const std::uint8_t* data) {
        for (std::size_t i = 0; i < n; ++i) {
            Set(row, x + i, i % 2 == 0 ? data[i / 2] >> 4 : data[i / 2] & 0x0F);
        }
    }
};

// Pixels of three bytes, blue, green, red, as in the uncompressed rows.
struct Rle24Pixels {
    static constexpr std::size_t kRunValueBytes = 3;
    static std::size_t LiteralBytes(std::size_t n) { return n * 3; }
    static std::size_t PixelsIn(std::size_t bytes) { return bytes / 3; }
    static void Run(std::uint8_t* row, std::size_t x, std::size_t n, const std::uint8_t* value) {
        for (std::size_t i = 0; i < n; ++i) {
            std::copy_n(value, 3, row + (x + i) * 3);
        }
    }
    static void Literal(std::uint8_t* row, std::size_t x, std::size_t n, const std::uint8_t* data) {
        std::copy_n(data, n * 3, row + x * 3);
    }
};

std::vector<std::uint8_t> ReadSection(const ByteSource& source, const BmpLayout& layout) {
    std::vector<std::uint8_t> data(layout.pixelBytes);
    if (!source.Read(layout.pixelOffset, data)) {
        throw BmpError(BmpFailure::Truncated);
    }
    return data;
}

// Walks the codes: count + value is a run; 0 + 0 ends the row, 0 + 1 the
// picture, 0 + 2 + dx + dy moves right and up; 0 + n (n >= 3) is n pixels
// stored as they are, padded to an even number of bytes. Rows are counted
// from the bottom, the order in which they are stored.
template <typename Pixels>
void Walk(std::span<const std::uint8_t> data, TBitmap& bitmap) {
    const auto width = static_cast<std::size_t>(bitmap.Width());
    const auto height = static_cast<std::size_t>(bitmap.Height());
    const std::size_t stride = bitmap.Stride();
    std::uint8_t* const bits = bitmap.Bits();
    std::size_t pos = 0;
    std::size_t x = 0;
    std::size_t y = 0;
    while (y < height && data.size() - pos >= 2) {
        std::uint8_t* const row = bits + y * stride;
        const std::size_t count = data[pos];
        if (count != 0) {
            if (data.size() - pos - 1 < Pixels::kRunValueBytes) {
                break;
            }
            Pixels::Run(row, x, std::min(count, width - x), data.data() + pos + 1);
            pos += 1 + Pixels::kRunValueBytes;
            x = std::min(x + count, width);
            continue;
        }
        const std::size_t escape = data[pos + 1];
        pos += 2;
        if (escape == 0) {
            x = 0;
            ++y;
        } else if (escape == 1) {
            break;
        } else if (escape == 2) {
            if (data.size() - pos < 2) {
                break;
            }
            x = std::min(x + data[pos], width);
            y += data[pos + 1];
            pos += 2;
        } else {
            const std::size_t stored = Pixels::LiteralBytes(escape);
            const std::size_t present = std::min(stored, data.size() - pos);
            const std::size_t n = std::min({escape, Pixels::PixelsIn(present), width - x});
            Pixels::Literal(row, x, n, data.data() + pos);
            pos += std::min(stored + stored % 2, data.size() - pos);
            x = std::min(x + escape, width);
        }
    }
}

template <typename Pixels>
TBitmap DecodeRle(const ByteSource& source, const BmpLayout& layout) {
    const std::vector<std::uint8_t> data = ReadSection(source, layout);
    // Zero-filled: what the codes never reach is colour index 0, or black.
    TBitmap bitmap = TBitmap::Create(layout.width, layout.height, layout.bitsPerPixel,
                                     TBitmap::RowOrder::BottomUp, /*zeroFill=*/true);
    Walk<Pixels>(data, bitmap);
    return bitmap;
}

}  // namespace

TBitmap DecodeRle8(const ByteSource& source, const BmpLayout& layout) {
    return DecodeRle<Rle8Pixels>(source, layout);
}

TBitmap DecodeRle4(const ByteSource& source, const BmpLayout& layout) {
    return DecodeRle<Rle4Pixels>(source, layout);
}

TBitmap DecodeRle24(const ByteSource& source, const BmpLayout& layout) {
    return DecodeRle<Rle24Pixels>(source, layout);
}
