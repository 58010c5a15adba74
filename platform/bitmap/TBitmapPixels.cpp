#include <array>
#include <cstring>
#include <stdexcept>

#include "platform/bitmap/ChannelScale.h"
#include "platform/bitmap/TBitmap.h"

namespace {

// Reads pixels of one depth as colours; built once per bitmap, not per pixel.
class PixelReader {
  public:
    explicit PixelReader(const TBitmap& bitmap) : bits_(bitmap.BitsPerPixel()) {
        if (bits_ <= 8) {
            const auto& palette = bitmap.Palette();
            for (std::size_t i = 0; i < palette.size() && i < colours_.size(); ++i) {
                colours_[i] = TRgb{palette[i].red, palette[i].green, palette[i].blue};
            }
        } else if (bits_ == 16 || bits_ == 32) {
            const TChannelMasks masks = EffectiveMasks(bitmap.Masks(), bits_);
            red_ = ChannelScale(masks.red);
            green_ = ChannelScale(masks.green);
            blue_ = ChannelScale(masks.blue);
        }
    }

    TRgb At(const std::uint8_t* row, std::size_t x) const {
        switch (bits_) {
            case 1:
            case 2:
            case 4: {
                const std::size_t bit = x * static_cast<std::size_t>(bits_);
                const unsigned shift = 8 - static_cast<unsigned>(bits_) - bit % 8;
                return colours_[(row[bit / 8] >> shift) & ((1u << bits_) - 1)];
            }
            case 8:
                return colours_[row[x]];
            case 16:
                return FromFields(static_cast<std::uint32_t>(row[2 * x] | row[2 * x + 1] << 8));
            case 24:
                return TRgb{row[3 * x + 2], row[3 * x + 1], row[3 * x]};
            default: {
                const std::uint8_t* p = row + 4 * x;
                return FromFields(static_cast<std::uint32_t>(p[0]) |
                                  static_cast<std::uint32_t>(p[1]) << 8 |
                                  static_cast<std::uint32_t>(p[2]) << 16 |
                                  static_cast<std::uint32_t>(p[3]) << 24);
            }
        }
    }

    // One row as blue, green, red bytes.
    void ToBgr(const std::uint8_t* row, std::size_t width, std::uint8_t* out) const {
        for (std::size_t x = 0; x < width; ++x, out += 3) {
            const TRgb c = At(row, x);
            out[0] = c.blue;
            out[1] = c.green;
            out[2] = c.red;
        }
    }

  private:
    TRgb FromFields(std::uint32_t pixel) const {
        return TRgb{red_(pixel), green_(pixel), blue_(pixel)};
    }

    int bits_;
    std::array<TRgb, 256> colours_{};  // entries missing from the table stay black
    ChannelScale red_;
    ChannelScale green_;
    ChannelScale blue_;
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
        const std::size_t bit = column * static_cast<std::size_t>(bitsPerPixel_);
        const unsigned shift = 8 - static_cast<unsigned>(bitsPerPixel_) - bit % 8;
        const std::size_t index = (row[bit / 8] >> shift) & ((1u << bitsPerPixel_) - 1);
        if (index >= palette_.size()) {
            return TRgb{};
        }
        return TRgb{palette_[index].red, palette_[index].green, palette_[index].blue};
    }
    // 16 or 32 bits: scaled fields, without building a whole reader per pixel.
    const TChannelMasks masks = EffectiveMasks(masks_, bitsPerPixel_);
    std::uint32_t word = 0;
    const std::size_t bytes = static_cast<std::size_t>(bitsPerPixel_) / 8;
    for (std::size_t i = 0; i < bytes; ++i) {
        word |= static_cast<std::uint32_t>(row[column * bytes + i]) << (8 * i);
    }
    return TRgb{ChannelScale(masks.red)(word), ChannelScale(masks.green)(word),
                ChannelScale(masks.blue)(word)};
}

TBitmap TBitmap::ToRgb24() const {
    if (bitsPerPixel_ == 24 || Empty()) {
        return *this;
    }
    TBitmap result = Create(width_, height_, 24, RowOrder::TopDown, /*zeroFill=*/false);
    const PixelReader reader(*this);
    const auto width = static_cast<std::size_t>(width_);
    std::uint8_t* out = result.Bits();
    for (std::int32_t y = 0; y < height_; ++y, out += result.Stride()) {
        reader.ToBgr(ScanLine(y), width, out);
        std::memset(out + 3 * width, 0, result.Stride() - 3 * width);
    }
    return result;
}
