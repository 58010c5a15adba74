/*
 * Stores a bitmap's pixels in a reference-counted buffer that copies share until one of them asks
 * for writable bytes. Writable access runs through the non-const Bits, which detaches the buffer
 * first; const access leaves the sharing alone. The destructor, move assignment and detaching let
 * go of pixels through ReleasePixels, so that debug builds can compare a shared buffer with its
 * fingerprint before the reference is dropped.
 */
#include "platform/bitmap/TBitmap.h"

#include "platform/bitmap/PixelCopy.h"
#include "platform/bitmap/PixelMemory.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <utility>

// Reserves kLineBytes - 1 spare bytes because `offset` can be as large as 63. With memory at 16
// past a line and a phase of 10, offset is (64 + 10 - 16) % 64 = 58, so the pixels start at 74,
// which is 10 past the next line. `data` must stay declared before `offset`, which is computed
// from it.
struct TBitmap::PixelBuffer {
    // Room for the pixels wherever a line starts in the memory.
    PixelBuffer(std::size_t bytes, bool zeroFill, std::size_t phase = 0)
        : size(bytes),
          data(AllocatePixelMemory(bytes + kLineBytes - 1, zeroFill)),
          offset((kLineBytes + phase - reinterpret_cast<std::uintptr_t>(data.get()) % kLineBytes) %
                 kLineBytes) {}

    std::uint8_t* Pixels() const { return data.get() + offset; }

    // Pixel bytes alone, without the spare ones; copying and fingerprinting rely on that.
    std::size_t size;
    PixelMemory data;
    std::size_t offset;          // where the pixels start in `data`
    bool fingerprinted = false;  // debug builds: `fingerprint` holds while shared
    std::uint64_t fingerprint = 0;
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

#ifndef NDEBUG
std::uint64_t Fingerprint(const std::uint8_t* bytes, std::size_t size) {
    std::uint64_t hash = 0xCBF29CE484222325u;  // FNV-1a
    for (std::size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 0x100000001B3u;
    }
    return hash;
}
#endif

}  // namespace

TBitmap::TBitmap(const TBitmap& other)
    : width_(other.width_),
      height_(other.height_),
      bitsPerPixel_(other.bitsPerPixel_),
      stride_(other.stride_),
      order_(other.order_),
      pixels_(other.pixels_),
      palette_(other.palette_),
      masks_(other.masks_) {
    // rowsHandedOut_ stays false here: no writable address has been given out through the new
    // object.
    FingerprintSharedPixels(other);
}

// The copy is completed in a temporary before anything here changes, so an exception while copying
// the palette leaves this bitmap as it was.
TBitmap& TBitmap::operator=(const TBitmap& other) {
    if (this != &other) {
        *this = TBitmap(other);
    }
    return *this;
}

TBitmap::TBitmap(TBitmap&& other) noexcept {
    *this = std::move(other);
}

TBitmap::~TBitmap() {
    ReleasePixels();
}

TBitmap& TBitmap::operator=(TBitmap&& other) noexcept {
    if (this != &other) {
        ReleasePixels();
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        bitsPerPixel_ = std::exchange(other.bitsPerPixel_, 24);
        stride_ = std::exchange(other.stride_, 0);
        order_ = std::exchange(other.order_, RowOrder::TopDown);
        pixels_ = std::move(other.pixels_);
        palette_ = std::move(other.palette_);
        masks_ = std::exchange(other.masks_, TChannelMasks{});
        // The flag travels with the buffer, since addresses given out earlier point into it.
        rowsHandedOut_ = std::exchange(other.rowsHandedOut_, false);
        other.palette_.clear();
    }
    return *this;
}

std::size_t TBitmap::StrideFor(std::int32_t width, int bitsPerPixel) {
    // Multiplied in 64 bits, as width times depth can exceed 32. Five pixels of 24 bits make 120
    // bits, rounded up to 4 words, or 16 bytes. A negative width would wrap, so callers check it
    // first.
    const auto bits = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bitsPerPixel);
    return static_cast<std::size_t>((bits + 31) / 32 * 4);
}

TBitmap TBitmap::Create(std::int32_t width, std::int32_t height, int bitsPerPixel, RowOrder order,
                        bool zeroFill, std::size_t phase) {
    if (!IsSupportedDepth(bitsPerPixel)) {
        throw std::invalid_argument("unsupported bits per pixel");
    }
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument("bitmap size must be positive");
    }
    if (phase >= kLineBytes) {
        throw std::invalid_argument("pixels must start within a cache line");
    }
    const std::size_t stride = StrideFor(width, bitsPerPixel);
    // Dividing avoids the overflow being tested for; the kLineBytes held back cover the buffer's
    // spare bytes.
    if (stride >
        (std::numeric_limits<std::size_t>::max() - kLineBytes) / static_cast<std::size_t>(height)) {
        throw std::length_error("bitmap too large");
    }
    TBitmap bitmap;
    bitmap.width_ = width;
    bitmap.height_ = height;
    bitmap.bitsPerPixel_ = bitsPerPixel;
    bitmap.stride_ = stride;
    bitmap.order_ = order;
    bitmap.pixels_ =
        std::make_shared<PixelBuffer>(stride * static_cast<std::size_t>(height), zeroFill, phase);
    return bitmap;
}

// The new buffer is filled before the shared one is released, so a failed allocation leaves the
// bitmap intact.
void TBitmap::MakePixelsUnique() {
    if (pixels_ && pixels_.use_count() > 1) {
        auto own = std::make_shared<PixelBuffer>(pixels_->size, false);
        CopyPixels(own->Pixels(), pixels_->Pixels(), pixels_->size);
        ReleasePixels();
        pixels_ = std::move(own);
    }
}

#ifndef NDEBUG
void TBitmap::FingerprintSharedPixels(const TBitmap& source) {
    if (pixels_ && pixels_->fingerprinted) {
        CheckSharedPixels();  // keep the first fingerprint: it was taken before any such change
    } else if (source.rowsHandedOut_ && pixels_) {
        pixels_->fingerprint = Fingerprint(pixels_->Pixels(), pixels_->size);
        pixels_->fingerprinted = true;
    }
}

void TBitmap::CheckSharedPixels() const {
    if (pixels_ && pixels_->fingerprinted &&
        Fingerprint(pixels_->Pixels(), pixels_->size) != pixels_->fingerprint) {
        std::fprintf(stderr,
                     "TBitmap: pixels shared with a copy were changed through a row address "
                     "taken before the copy\n");
        // Aborts rather than throws, because ReleasePixels is noexcept and runs in the destructor.
        std::abort();
    }
}

void TBitmap::ReleasePixels() noexcept {
    // Must precede clearing the flag below, which would turn the check off.
    CheckSharedPixels();
    // The count still includes this bitmap, so 2 means one holder remains, and it may then write
    // in place without detaching.
    if (pixels_ && pixels_.use_count() == 2) {
        pixels_->fingerprinted = false;  // the other holder keeps them alone
    }
    pixels_.reset();
}
#else
void TBitmap::FingerprintSharedPixels(const TBitmap&) {}
void TBitmap::CheckSharedPixels() const {}
void TBitmap::ReleasePixels() noexcept {
    pixels_.reset();
}
#endif

// For a bottom-up bitmap of height 3, row 0 is stored row 2, at 2 * stride_. The range is only
// asserted, so release builds rely on the caller.
std::size_t TBitmap::RowOffset(std::int32_t row) const {
    assert(row >= 0 && row < height_ && "ScanLine: row outside the bitmap");
    const auto storedRow = order_ == RowOrder::TopDown ? row : height_ - 1 - row;
    return static_cast<std::size_t>(storedRow) * stride_;
}

std::uint8_t* TBitmap::ScanLine(std::int32_t row) {
    return Bits() + RowOffset(row);
}

const std::uint8_t* TBitmap::ScanLine(std::int32_t row) const {
    return Bits() + RowOffset(row);
}

std::uint8_t* TBitmap::Bits() {
    MakePixelsUnique();
    // Makes the next copy take a fingerprint, as the address returned here may outlive that copy.
    rowsHandedOut_ = true;
    return pixels_ ? pixels_->Pixels() : nullptr;
}

const std::uint8_t* TBitmap::Bits() const {
    return pixels_ ? pixels_->Pixels() : nullptr;
}

bool TBitmap::SharesPixelsWith(const TBitmap& other) const {
    // Without the null test, two empty bitmaps would count as sharing.
    return pixels_ != nullptr && pixels_ == other.pixels_;
}
