#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "cpu/VectorLevel.h"
#include "platform/bitmap/BgrRowsAvx2.h"
#include "platform/bitmap/ChannelField.h"
#include "platform/bitmap/TBitmap.h"

namespace {

// Colour index of pixel x in a row of 1, 2, 4 or 8 bits, the leftmost pixel in the high bits.
std::size_t IndexAt(const std::uint8_t* row, std::size_t x, unsigned bits) {
    const std::size_t bit = x * bits;
    const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
    return (row[bit / 8] >> shift) & ((1u << bits) - 1);
}

// Pixel x of a row of 2- or 4-byte little-endian words.
template <std::size_t Bytes>
std::uint32_t WordAt(const std::uint8_t* row, std::size_t x) {
    using Word = std::conditional_t<Bytes == 2, std::uint16_t, std::uint32_t>;
    Word word = 0;
    std::memcpy(&word, row + x * Bytes, Bytes);
    if constexpr (std::endian::native == std::endian::big) {
        word = Bytes == 2 ? static_cast<Word>(__builtin_bswap16(static_cast<std::uint16_t>(word)))
                          : static_cast<Word>(__builtin_bswap32(word));
    }
    return word;
}

// A pixel's blue, green and red as the first three bytes of a 32-bit word in
// memory order, the fourth 0, on hosts of either byte order. Rows are written
// four bytes at a time, each word's spare byte overwritten by the next pixel.
using BgrImage = std::uint32_t;

BgrImage ImageOf(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    const std::uint8_t bytes[4] = {blue, green, red, 0};
    BgrImage image = 0;
    std::memcpy(&image, bytes, sizeof image);
    return image;
}

// The twelve bytes of four pixels from their images (whose fourth bytes are
// 0), in two stores; for little-endian hosts.
inline void StoreFourImages(std::uint8_t* out, BgrImage a, BgrImage b, BgrImage c, BgrImage d) {
    const std::uint64_t low = a | (std::uint64_t{b} << 24) | (std::uint64_t{c} << 48);
    const std::uint32_t high = (c >> 16) | (d << 8);
    std::memcpy(out, &low, sizeof low);
    std::memcpy(out + sizeof low, &high, sizeof high);
}

// Writes pixels `begin` to width - 1 of a row as imageAt(x), four at a time
// where the host allows, the last one with three bytes so that nothing past
// the row's pixels is touched.
template <typename ImageAt>
void WriteBgrRow(std::uint8_t* out, std::size_t begin, std::size_t width, ImageAt imageAt) {
    if (begin >= width) {
        return;
    }
    std::size_t x = begin;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 4 < width; x += 4) {
            StoreFourImages(out + 3 * x, imageAt(x), imageAt(x + 1), imageAt(x + 2),
                            imageAt(x + 3));
        }
    }
    for (; x + 1 < width; ++x) {
        const BgrImage image = imageAt(x);
        std::memcpy(out + 3 * x, &image, 4);
    }
    const BgrImage last = imageAt(width - 1);
    std::memcpy(out + 3 * (width - 1), &last, 3);
}

// A pixel's fields scaled to 8 bits and placed at their bytes of a BgrImage.
BgrImage ImageOf(const ChannelFields& fields, std::uint32_t pixel) {
    return ImageOf(fields.blue.ByteOf(pixel), fields.green.ByteOf(pixel), fields.red.ByteOf(pixel));
}

// Writes a row's 16- or 32-bit pixels from `begin` on four at a time, in the
// compiler's vector arithmetic (SSE2 on x86-64, NEON on ARM), each field in
// its single-precision form, for little-endian hosts; as long as at least one
// pixel is left after them (the caller writes the last ones one by one).
// Gives the index of the first pixel not written.
template <std::size_t Bytes>
std::size_t WriteFourInFloats(const std::uint8_t* row, std::size_t begin, std::size_t width,
                              const ChannelFields& fields, std::uint8_t* out) {
    using Words = std::uint32_t __attribute__((vector_size(16)));
    using HalfWords = std::uint16_t __attribute__((vector_size(8)));
    using SignedWords = std::int32_t __attribute__((vector_size(16)));
    using Floats = float __attribute__((vector_size(16)));
    using Pairs = std::uint64_t __attribute__((vector_size(16)));
    const auto scale = [](Words words, const ChannelField& field) {
        const auto values = reinterpret_cast<SignedWords>((words >> field.shift) & field.max);
        const Floats scaled = __builtin_convertvector(values, Floats) * field.factor + 0.5f;
        return reinterpret_cast<Words>(__builtin_convertvector(scaled, SignedWords));
    };
    std::size_t x = begin;
    for (; x + 4 < width; x += 4) {
        Words words;
        if constexpr (Bytes == 4) {
            std::memcpy(&words, row + 4 * x, sizeof words);
        } else {
            HalfWords halves;
            std::memcpy(&halves, row + 2 * x, sizeof halves);
            words = __builtin_convertvector(halves, Words);
        }
        const Words images = scale(words, fields.blue) | (scale(words, fields.green) << 8) |
                             (scale(words, fields.red) << 16);
        // Twelve bytes from the four images' first three each.
        Pairs pairs;
        std::memcpy(&pairs, &images, sizeof pairs);
        const std::uint64_t first = pairs[0], second = pairs[1];
        const std::uint64_t low =
            (first & 0xFFFFFFu) | ((first >> 8) & 0xFFFFFF000000u) | (second << 48);
        const auto high =
            static_cast<std::uint32_t>(((second >> 16) & 0xFFu) | ((second >> 24) & 0xFFFFFF00u));
        std::memcpy(out + 3 * x, &low, sizeof low);
        std::memcpy(out + 3 * x + sizeof low, &high, sizeof high);
    }
    return x;
}

// Each field's every value scaled and placed as a BgrImage, for pixels read
// one by one: three lookups instead of three divisions. For fields whose
// largest value is at most 0xFFFF (as always in practice).
class FieldImageTables {
  public:
    static constexpr std::uint32_t kLargestMax = 0xFFFF;

    explicit FieldImageTables(const ChannelFields& fields)
        : fields_(fields),
          blue_(Table(fields.blue, 0)),
          green_(Table(fields.green, 1)),
          red_(Table(fields.red, 2)) {}

    // The tables by value, for the row loops: every store of theirs goes
    // through a byte pointer, which could alias anything reached through
    // `this`, so members would be loaded again for every pixel.
    struct Lookup {
        ChannelFields fields;
        const BgrImage *blue, *green, *red;
        BgrImage operator()(std::uint32_t pixel) const {
            return blue[fields.blue.ValueOf(pixel)] | green[fields.green.ValueOf(pixel)] |
                   red[fields.red.ValueOf(pixel)];
        }
    };
    Lookup Tables() const { return {fields_, blue_.data(), green_.data(), red_.data()}; }

  private:
    static std::vector<BgrImage> Table(const ChannelField& field, int channelByte) {
        std::vector<BgrImage> table(field.max + 1);
        for (std::uint32_t v = 0; v <= field.max; ++v) {
            std::uint8_t bytes[4] = {0, 0, 0, 0};
            bytes[channelByte] = field.ToByte(v);
            std::memcpy(&table[v], bytes, sizeof bytes);
        }
        return table;
    }

    ChannelFields fields_;
    std::vector<BgrImage> blue_, green_, red_;
};

// Results from this size on are written past the cache, as a large memcpy
// does: they would only push everything else out of it, and each cache line
// filled would first be read.
constexpr std::size_t kStreamedResultBytes = std::size_t{32} << 20;

// Whether the 32-pixel row writers run here.
bool Avx2RowsHere() {
#if defined(GRAYSIDE_BITMAP_AVX2_ROWS)
    return grayside::RunsVectorLevel(grayside::VectorLevel::Avx2);
#else
    return false;
#endif
}

// How a bitmap's 16- or 32-bit pixels are turned into BgrImages.
enum class WordPath {
    kInFloats,  // every field in its single-precision form, in vector arithmetic
    kByTables,  // through FieldImageTables
    kOneByOne,  // each field scaled for each pixel
};

// Turns the rows of one bitmap into blue, green, red rows; built once per
// conversion, not per pixel. 16- and 32-bit pixels with usual fields are
// scaled in vector arithmetic, 32 at a time where the processor allows, then
// four at a time; other pixels go through tables: of colours for the
// indexed depths, of each field's values for the others.
class RowConverter {
  public:
    // `resultBytes`: the size of the whole result, which decides whether its
    // rows are written past the cache.
    RowConverter(const TBitmap& bitmap, std::size_t resultBytes)
        : bits_(bitmap.BitsPerPixel()),
          wide_(Avx2RowsHere()),
          stream_(resultBytes >= kStreamedResultBytes) {
        if (bits_ <= 8) {
            const auto& palette = bitmap.Palette();
            images_.assign(std::size_t{1} << bits_, ImageOf(0, 0, 0));  // missing: black
            for (std::size_t i = 0; i < palette.size() && i < images_.size(); ++i) {
                images_[i] = ImageOf(palette[i].blue, palette[i].green, palette[i].red);
            }
            return;
        }
        const ChannelFields& fields = fields_.emplace(bitmap.Masks(), bits_);
        if (std::endian::native == std::endian::little && fields.ScaleInFloats()) {
            path_ = WordPath::kInFloats;
        } else if (std::max({fields.blue.max, fields.green.max, fields.red.max}) <=
                   FieldImageTables::kLargestMax) {
            path_ = WordPath::kByTables;
            tables_.emplace(fields);
        }
    }

    void ToBgr(const std::uint8_t* row, std::size_t width, std::uint8_t* out) const {
        const BgrImage* images = images_.data();
        switch (bits_) {
            case 8:
                WriteBgrRow(out, WideIndexes8(row, width, out), width,
                            [row, images](std::size_t x) { return images[row[x]]; });
                break;
            case 16:
                WordsToBgr<2>(row, width, out);
                break;
            case 32:
                WordsToBgr<4>(row, width, out);
                break;
            default: {  // 1, 2 or 4 bits
                const auto bits = static_cast<unsigned>(bits_);
                WriteBgrRow(out, 0, width,
                            [&](std::size_t x) { return images[IndexAt(row, x, bits)]; });
            }
        }
    }

  private:
    // The pixels the 32-pixel writer does, from the first on.
    std::size_t WideIndexes8(const std::uint8_t* row, std::size_t width, std::uint8_t* out) const {
#if defined(GRAYSIDE_BITMAP_AVX2_ROWS)
        if (wide_) {
            return bgr_avx2::FromIndexes8(row, width, images_.data(), out, stream_);
        }
#endif
        static_cast<void>(row), static_cast<void>(width), static_cast<void>(out);
        return 0;
    }

    template <std::size_t Bytes>
    void WordsToBgr(const std::uint8_t* row, std::size_t width, std::uint8_t* out) const {
        const ChannelFields& fields = *fields_;
        switch (path_) {
            case WordPath::kInFloats:
                WriteInFloats<Bytes>(row, width, out);
                break;
            case WordPath::kByTables: {
                const FieldImageTables::Lookup lookup = tables_->Tables();
                WriteBgrRow(out, 0, width,
                            [row, lookup](std::size_t x) { return lookup(WordAt<Bytes>(row, x)); });
                break;
            }
            case WordPath::kOneByOne:
                WriteBgrRow(out, 0, width,
                            [&](std::size_t x) { return ImageOf(fields, WordAt<Bytes>(row, x)); });
                break;
        }
    }

    // Through the 32-pixel writers, then four at a time, the last ones (at
    // least one) one by one.
    template <std::size_t Bytes>
    void WriteInFloats(const std::uint8_t* row, std::size_t width, std::uint8_t* out) const {
        const ChannelFields& fields = *fields_;
        std::size_t done = 0;
#if defined(GRAYSIDE_BITMAP_AVX2_ROWS)
        if (wide_) {
            done = Bytes == 2 ? bgr_avx2::FromWords16(row, width, fields, out, stream_)
                              : bgr_avx2::FromWords32(row, width, fields, out, stream_);
        }
#endif
        done = WriteFourInFloats<Bytes>(row, done, width, fields, out);
        WriteBgrRow(out, done, width,
                    [&](std::size_t x) { return ImageOf(fields, WordAt<Bytes>(row, x)); });
    }

    int bits_;
    bool wide_;                               // 32-pixel writers
    bool stream_;                             // their stores past the cache
    std::vector<BgrImage> images_;            // by colour index
    std::optional<ChannelFields> fields_;     // 16 and 32 bits
    WordPath path_ = WordPath::kOneByOne;     // for those
    std::optional<FieldImageTables> tables_;  // on that path
};

}  // namespace

TRgb TBitmap::Pixel(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        throw std::out_of_range("pixel outside the bitmap");
    }
    const std::uint8_t* row = ScanLine(y);
    const auto column = static_cast<std::size_t>(x);
    if (bitsPerPixel_ == 24) {
        return TRgb{row[3 * column + 2], row[3 * column + 1], row[3 * column]};
    }
    if (bitsPerPixel_ <= 8) {
        const std::size_t index = IndexAt(row, column, static_cast<unsigned>(bitsPerPixel_));
        if (index >= palette_.size()) {
            return TRgb{};
        }
        return TRgb{palette_[index].red, palette_[index].green, palette_[index].blue};
    }
    // 16 or 32 bits: scaled fields, without building a whole reader per pixel.
    const ChannelFields fields(masks_, bitsPerPixel_);
    const std::uint32_t word =
        bitsPerPixel_ == 16 ? WordAt<2>(row, column) : WordAt<4>(row, column);
    return TRgb{fields.red.ByteOf(word), fields.green.ByteOf(word), fields.blue.ByteOf(word)};
}

TBitmap TBitmap::ToRgb24() const {
    if (bitsPerPixel_ == 24 || Empty()) {
        return *this;
    }
    TBitmap result = Create(width_, height_, 24, RowOrder::TopDown, /*zeroFill=*/false);
    const RowConverter reader(*this, result.SizeInBytes());
    const auto width = static_cast<std::size_t>(width_);
    // Rows in the order they lie in memory here, which the processor's
    // prefetching follows best: bottom-up pixels read upwards row by row cost
    // a fifth more time (measured); the result's rows, written past the
    // cache, may go either way.
    const bool upwards = order_ == RowOrder::BottomUp;
    std::uint8_t* const bits = result.Bits();  // top-down
    for (std::int32_t i = 0; i < height_; ++i) {
        const std::int32_t y = upwards ? height_ - 1 - i : i;
        std::uint8_t* out = bits + static_cast<std::size_t>(y) * result.Stride();
        reader.ToBgr(ScanLine(y), width, out);
        std::memset(out + 3 * width, 0, result.Stride() - 3 * width);
    }
    return result;
}
