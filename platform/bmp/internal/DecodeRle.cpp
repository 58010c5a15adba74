#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "platform/bmp/BmpError.h"
#include "platform/bmp/internal/BmpPixelPaths.h"

namespace {

// How one RLE flavour stores a pixel value: in a run (one value repeated)
// and in an absolute stretch (values one after another). kBytesPerPixel is 0
// where pixels share bytes.
struct Rle8Pixels {
    static constexpr std::size_t kBytesPerPixel = 1;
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
    static constexpr std::size_t kBytesPerPixel = 0;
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
    static constexpr std::size_t kBytesPerPixel = 3;
    static constexpr std::size_t kRunValueBytes = 3;
    static std::size_t LiteralBytes(std::size_t n) { return n * 3; }
    static std::size_t PixelsIn(std::size_t bytes) { return bytes / 3; }
    // Sixteen copies of the pixel make a 48-byte block, stored whole as often
    // as it fits: fixed-size copies the compiler turns into wide stores.
    static void Run(std::uint8_t* row, std::size_t x, std::size_t n, const std::uint8_t* value) {
        constexpr std::size_t kBlockPixels = 16;
        std::uint8_t block[kBlockPixels * 3];
        for (std::size_t i = 0; i < kBlockPixels; ++i) {
            std::memcpy(block + 3 * i, value, 3);
        }
        std::uint8_t* out = row + x * 3;
        for (; n >= kBlockPixels; n -= kBlockPixels, out += sizeof block) {
            std::memcpy(out, block, sizeof block);
        }
        std::memcpy(out, block, n * 3);
    }
    static void Literal(std::uint8_t* row, std::size_t x, std::size_t n, const std::uint8_t* data) {
        std::copy_n(data, n * 3, row + x * 3);
    }
};

// The run-length section, read through a small window: the codes need at
// most a few hundred bytes at a time, so memory stays at the bitmap's size
// whatever the file holds after the picture.
class CodeStream {
  public:
    CodeStream(const ByteSource& source, std::uint64_t offset, std::uint64_t length)
        : source_(source), next_(offset), end_(offset + length), window_(kWindowBytes) {}

    // Makes up to `want` bytes available at Data(); returns how many are, fewer
    // only at the end of the section.
    std::size_t Ensure(std::size_t want) {
        if (size_ - start_ < want && next_ < end_) {
            std::copy(window_.begin() + static_cast<std::ptrdiff_t>(start_),
                      window_.begin() + static_cast<std::ptrdiff_t>(size_), window_.begin());
            size_ -= start_;
            start_ = 0;
            const std::size_t room = window_.size() - size_;
            const auto count =
                static_cast<std::size_t>(std::min<std::uint64_t>(room, end_ - next_));
            if (!source_.Read(next_, std::span(window_).subspan(size_, count))) {
                throw BmpError(BmpReason::PixelsCut);
            }
            next_ += count;
            size_ += count;
        }
        return std::min(want, size_ - start_);
    }

    const std::uint8_t* Data() const { return window_.data() + start_; }
    void Skip(std::size_t count) { start_ += count; }

  private:
    static constexpr std::size_t kWindowBytes =
        64 * 1024;  // far above the longest code (767 bytes)

    const ByteSource& source_;
    std::uint64_t next_;
    std::uint64_t end_;
    std::vector<std::uint8_t> window_;
    std::size_t start_ = 0;
    std::size_t size_ = 0;
};

// The bytes the codes never reach are zero: colour index 0, or black. Where
// each pixel has whole bytes of its own, the walk zeroes what it skips as it
// passes, so that every byte is written once; the 4-bit form, whose pixels
// share bytes, is zeroed whole before the walk.
template <typename Pixels>
class Gaps {
  public:
    explicit Gaps(TBitmap& bitmap)
        : bits_(bitmap.Bits()), stride_(bitmap.Stride()), size_(bitmap.SizeInBytes()) {}

    static constexpr bool kZeroFirst = Pixels::kBytesPerPixel == 0;

    // Pixels x to x + n of row y are about to be written.
    void Write(std::size_t x, std::size_t y, std::size_t n) {
        if constexpr (!kZeroFirst) {
            const std::size_t at = y * stride_ + x * Pixels::kBytesPerPixel;
            ZeroUpTo(at);
            filled_ = at + n * Pixels::kBytesPerPixel;
        }
    }

    // The walk is over: the rest stays zero.
    void Finish() {
        if constexpr (!kZeroFirst) {
            ZeroUpTo(size_);
        }
    }

  private:
    void ZeroUpTo(std::size_t at) {
        if (at > filled_) {
            std::memset(bits_ + filled_, 0, at - filled_);
            filled_ = at;
        }
    }

    std::uint8_t* bits_;
    std::size_t stride_;
    std::size_t size_;
    std::size_t filled_ = 0;
};

// Walks the codes: count + value is a run; 0 + 0 ends the row, 0 + 1 the
// picture, 0 + 2 + dx + dy moves right and up; 0 + n (n >= 3) is n pixels
// stored as they are, padded to an even number of bytes. Rows are counted
// from the bottom, the order in which they are stored.
template <typename Pixels>
void Walk(CodeStream& in, TBitmap& bitmap) {
    const auto width = static_cast<std::size_t>(bitmap.Width());
    const auto height = static_cast<std::size_t>(bitmap.Height());
    const std::size_t stride = bitmap.Stride();
    std::uint8_t* const bits = bitmap.Bits();
    Gaps<Pixels> gaps(bitmap);
    std::size_t x = 0;
    std::size_t y = 0;
    while (y < height && in.Ensure(2) == 2) {
        std::uint8_t* const row = bits + y * stride;
        const std::size_t count = in.Data()[0];
        if (count != 0) {
            constexpr std::size_t kRunBytes = 1 + Pixels::kRunValueBytes;
            if (in.Ensure(kRunBytes) < kRunBytes) {
                break;
            }
            const std::size_t n = std::min(count, width - x);
            gaps.Write(x, y, n);
            Pixels::Run(row, x, n, in.Data() + 1);
            in.Skip(kRunBytes);
            x = std::min(x + count, width);
            continue;
        }
        const std::size_t escape = in.Data()[1];
        in.Skip(2);
        if (escape == 0) {
            x = 0;
            ++y;
        } else if (escape == 1) {
            break;
        } else if (escape == 2) {
            if (in.Ensure(2) < 2) {
                break;
            }
            x = std::min<std::size_t>(x + in.Data()[0], width);
            y += in.Data()[1];
            in.Skip(2);
        } else {
            const std::size_t stored = Pixels::LiteralBytes(escape);
            const std::size_t present = in.Ensure(stored + stored % 2);
            const std::size_t n =
                std::min({escape, Pixels::PixelsIn(std::min(stored, present)), width - x});
            gaps.Write(x, y, n);
            Pixels::Literal(row, x, n, in.Data());
            in.Skip(present);
            x = std::min(x + escape, width);
        }
    }
    gaps.Finish();
}

template <typename Pixels>
TBitmap DecodeRle(const ByteSource& source, const BmpLayout& layout) {
    CodeStream codes(source, layout.pixelOffset, layout.pixelBytes);
    TBitmap bitmap = TBitmap::Create(layout.width, layout.height, layout.bitsPerPixel,
                                     TBitmap::RowOrder::BottomUp, Gaps<Pixels>::kZeroFirst);
    Walk<Pixels>(codes, bitmap);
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
