#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/bitmap/ChannelScale.h"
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
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < Bytes; ++i) {
        word |= static_cast<std::uint32_t>(row[x * Bytes + i]) << (8 * i);
    }
    return word;
}

// One channel of a 16- or 32-bit pixel through a table of the scaled values,
// when the field is narrow enough for one (16 bits or less, as always in practice).
class FieldLookup {
  public:
    explicit FieldLookup(std::uint32_t mask)
        : scale_(mask), mask_(mask), shift_(mask == 0 ? 0 : std::countr_zero(mask)) {
        const std::uint64_t max = mask == 0 ? 0 : std::uint64_t{mask} >> shift_;
        if (max <= 0xFFFF) {
            table_.resize(max + 1);
            for (std::uint32_t v = 0; v <= max; ++v) {
                table_[v] = scale_(v << shift_);
            }
        }
    }

    std::uint8_t operator()(std::uint32_t pixel) const {
        return table_.empty() ? scale_(pixel) : table_[(pixel & mask_) >> shift_];
    }

  private:
    ChannelScale scale_;
    std::uint32_t mask_;
    int shift_;
    std::vector<std::uint8_t> table_;
};

// Turns the rows of one bitmap into blue, green, red rows; built once per
// conversion, not per pixel.
class RowConverter {
  public:
    explicit RowConverter(const TBitmap& bitmap)
        : bits_(bitmap.BitsPerPixel()),
          masks_(EffectiveMasks(bitmap.Masks(), bits_)),
          red_(masks_.red),
          green_(masks_.green),
          blue_(masks_.blue) {
        const auto& palette = bitmap.Palette();
        for (std::size_t i = 0; i < palette.size() && i < colours_.size(); ++i) {
            colours_[i] = TRgb{palette[i].red, palette[i].green, palette[i].blue};
        }
    }

    void ToBgr(const std::uint8_t* row, std::size_t width, std::uint8_t* out) const {
        switch (bits_) {
            case 8:
                for (std::size_t x = 0; x < width; ++x) {
                    Put(colours_[row[x]], out + 3 * x);
                }
                break;
            case 16:
                for (std::size_t x = 0; x < width; ++x) {
                    FromFields(WordAt<2>(row, x), out + 3 * x);
                }
                break;
            case 32:
                for (std::size_t x = 0; x < width; ++x) {
                    FromFields(WordAt<4>(row, x), out + 3 * x);
                }
                break;
            default:  // 1, 2 or 4 bits
                for (std::size_t x = 0; x < width; ++x) {
                    Put(colours_[IndexAt(row, x, static_cast<unsigned>(bits_))], out + 3 * x);
                }
        }
    }

  private:
    static void Put(TRgb c, std::uint8_t* out) {
        out[0] = c.blue;
        out[1] = c.green;
        out[2] = c.red;
    }

    void FromFields(std::uint32_t pixel, std::uint8_t* out) const {
        out[0] = blue_(pixel);
        out[1] = green_(pixel);
        out[2] = red_(pixel);
    }

    int bits_;
    TChannelMasks masks_;
    FieldLookup red_;
    FieldLookup green_;
    FieldLookup blue_;
    std::array<TRgb, 256> colours_{};  // entries missing from the table stay black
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
    const TChannelMasks masks = EffectiveMasks(masks_, bitsPerPixel_);
    const std::uint32_t word =
        bitsPerPixel_ == 16 ? WordAt<2>(row, column) : WordAt<4>(row, column);
    return TRgb{ChannelScale(masks.red)(word), ChannelScale(masks.green)(word),
                ChannelScale(masks.blue)(word)};
}

TBitmap TBitmap::ToRgb24() const {
    if (bitsPerPixel_ == 24 || Empty()) {
        return *this;
    }
    TBitmap result = Create(width_, height_, 24, RowOrder::TopDown, /*zeroFill=*/false);
    const RowConverter reader(*this);
    const auto width = static_cast<std::size_t>(width_);
    std::uint8_t* out = result.Bits();
    for (std::int32_t y = 0; y < height_; ++y, out += result.Stride()) {
        reader.ToBgr(ScanLine(y), width, out);
        std::memset(out + 3 * width, 0, result.Stride() - 3 * width);
    }
    return result;
}
