#include "platform/bitmap/TBitmap.h"

#include "platform/bitmap/PixelMemory.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

struct TBitmap::PixelBuffer {
    PixelBuffer(std::size_t bytes, bool zeroFill)
        : size(bytes), data(AllocatePixelMemory(bytes, zeroFill)) {}

    std::size_t size;
    PixelMemory data;
};

namespace {

bool IsSupportedDepth(int bitsPerPixel) {
    switch (bitsPerPixel) {
        case 1:
        case 2:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            return true;
        default:
            return false;
    }
}

}  // namespace

TBitmap::TBitmap(TBitmap&& other) noexcept {
    *this = std::move(other);
}

TBitmap& TBitmap::operator=(TBitmap&& other) noexcept {
    if (this != &other) {
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        bitsPerPixel_ = std::exchange(other.bitsPerPixel_, 24);
        stride_ = std::exchange(other.stride_, 0);
        order_ = std::exchange(other.order_, RowOrder::TopDown);
        pixels_ = std::move(other.pixels_);
        palette_ = std::move(other.palette_);
        masks_ = std::exchange(other.masks_, TChannelMasks{});
        other.palette_.clear();
    }
    return *this;
}

std::size_t TBitmap::StrideFor(std::int32_t width, int bitsPerPixel) {
    const auto bits = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bitsPerPixel);
    return static_cast<std::size_t>((bits + 31) / 32 * 4);
}

TBitmap TBitmap::Create(std::int32_t width, std::int32_t height, int bitsPerPixel, RowOrder order,
                        bool zeroFill) {
    if (!IsSupportedDepth(bitsPerPixel)) {
        throw std::invalid_argument("unsupported bits per pixel");
    }
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument("bitmap size must be positive");
    }
    const std::size_t stride = StrideFor(width, bitsPerPixel);
    if (stride > std::numeric_limits<std::size_t>::max() / static_cast<std::size_t>(height)) {
        throw std::length_error("bitmap too large");
    }
    TBitmap bitmap;
    bitmap.width_ = width;
    bitmap.height_ = height;
    bitmap.bitsPerPixel_ = bitsPerPixel;
    bitmap.stride_ = stride;
    bitmap.order_ = order;
    bitmap.pixels_ =
        std::make_shared<PixelBuffer>(stride * static_cast<std::size_t>(height), zeroFill);
    return bitmap;
}

void TBitmap::MakePixelsUnique() {
    if (pixels_ && pixels_.use_count() > 1) {
        auto own = std::make_shared<PixelBuffer>(pixels_->size, false);
        std::memcpy(own->data.get(), pixels_->data.get(), pixels_->size);
        pixels_ = std::move(own);
    }
}

std::uint8_t* TBitmap::RowAddress(std::uint8_t* bits, std::int32_t row) const {
    const auto storedRow = order_ == RowOrder::TopDown ? row : height_ - 1 - row;
    return bits + static_cast<std::size_t>(storedRow) * stride_;
}

std::uint8_t* TBitmap::ScanLine(std::int32_t row) {
    return RowAddress(Bits(), row);
}

const std::uint8_t* TBitmap::ScanLine(std::int32_t row) const {
    return RowAddress(const_cast<std::uint8_t*>(Bits()), row);
}

std::uint8_t* TBitmap::Bits() {
    MakePixelsUnique();
    return pixels_ ? pixels_->data.get() : nullptr;
}

const std::uint8_t* TBitmap::Bits() const {
    return pixels_ ? pixels_->data.get() : nullptr;
}

bool TBitmap::SharesPixelsWith(const TBitmap& other) const {
    return pixels_ != nullptr && pixels_ == other.pixels_;
}
