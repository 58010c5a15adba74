#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One entry of a colour table, in the byte order of the BMP format.
struct TRgbQuad {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t reserved = 0;
    friend bool operator==(const TRgbQuad&, const TRgbQuad&) = default;
};

// A colour as shown on screen.
struct TRgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const TRgb&, const TRgb&) = default;
};

// Where the channels of a 16- or 32-bit pixel lie. A zero alpha mask means no alpha.
struct TChannelMasks {
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;
    std::uint32_t alpha = 0;
    friend bool operator==(const TChannelMasks&, const TChannelMasks&) = default;
};

// The masks of a 16- or 32-bit pixel whose file states none: 5-5-5 and 8-8-8.
inline TChannelMasks DefaultChannelMasks(int bitsPerPixel) {
    if (bitsPerPixel == 16) {
        return {0x7C00, 0x03E0, 0x001F, 0};
    }
    return {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
}

// Device-independent bitmap: Width x Height pixels of 1, 2, 4, 8, 16, 24 or 32
// bits each, rows padded to a multiple of 4 bytes. ScanLine(0) is the top row
// whatever order the rows are stored in.
//
// Copies are cheap: they share the pixel bytes until one side asks for writable
// rows (non-const ScanLine or Bits), which then gets a private copy first. So a
// writable row address always points into pixels of this bitmap alone, and it
// stays good until the bitmap is next copied, changed or released: after a
// copy, writing through an address taken before it would change the copy too.
// Debug builds check the row of every ScanLine, and stop the program when
// pixels shared with a copy turn out to have been changed in that way.
class TBitmap {
  public:
    // How the rows lie in memory; the BMP file's own order, so that its pixel
    // section can be read into the bitmap as it is.
    enum class RowOrder { TopDown, BottomUp };

    TBitmap() = default;  // empty: 0 x 0 pixels
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other);
    TBitmap(TBitmap&& other) noexcept;
    TBitmap& operator=(TBitmap&& other) noexcept;
    ~TBitmap();

    // The size of a cache line.
    static constexpr std::size_t kLineBytes = 64;

    // A bitmap of the given size and depth; pixel bytes (filler included) are
    // left uninitialised when `zeroFill` is false, for callers that overwrite
    // them all. They start `phase` bytes (below kLineBytes) past the start of
    // a cache line: a reader whose source holds them at that distance past a
    // line's start (a file's pixels after its headers, as the system caches
    // the file) then copies whole lines to whole lines, which the system's
    // read does markedly faster. A private copy made later starts on a line.
    // Throws std::invalid_argument for an unsupported depth, a non-positive
    // size or a phase of a line or more.
    static TBitmap Create(std::int32_t width, std::int32_t height, int bitsPerPixel,
                          RowOrder order = RowOrder::TopDown, bool zeroFill = true,
                          std::size_t phase = 0);

    // Bytes per row for a width and depth, padded to a multiple of 4.
    static std::size_t StrideFor(std::int32_t width, int bitsPerPixel);

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    int BitsPerPixel() const { return bitsPerPixel_; }
    std::size_t Stride() const { return stride_; }
    RowOrder Order() const { return order_; }
    bool Empty() const { return width_ <= 0 || height_ <= 0; }

    // Address of row `row` (0 the top, below Height()). The writable form first
    // makes the pixel bytes this bitmap's own if they are shared with a copy.
    std::uint8_t* ScanLine(std::int32_t row);
    const std::uint8_t* ScanLine(std::int32_t row) const;

    // All pixel bytes in storage order (Height * Stride bytes).
    std::uint8_t* Bits();
    const std::uint8_t* Bits() const;
    std::size_t SizeInBytes() const { return stride_ * static_cast<std::size_t>(height_); }

    // Colour table of the indexed depths (1 to 8 bits); may hold fewer than
    // 2^bits entries, the missing ones read as black.
    const std::vector<TRgbQuad>& Palette() const { return palette_; }
    void SetPalette(std::vector<TRgbQuad> palette) { palette_ = std::move(palette); }

    // Channel masks of the 16- and 32-bit depths.
    const TChannelMasks& Masks() const { return masks_; }
    void SetMasks(const TChannelMasks& masks) { masks_ = masks; }

    // True when both bitmaps share one set of pixel bytes.
    bool SharesPixelsWith(const TBitmap& other) const;

    // Reads a BMP file; on failure throws an Exception (or std::bad_alloc when
    // memory runs out) and leaves this bitmap as it was. Nothing large is
    // allocated for a picture that would cost more than `budgetBytes` (the
    // bitmap plus its 24-bit form); the program sets the budget.
    // The bitmap itself knows no files: this member is the file access's,
    // defined in platform/file/TBitmapLoadFromFile.cpp (target grayside_file),
    // which whatever calls it links.
    void LoadFromFile(const std::string& fileName, std::uint64_t budgetBytes);

    // The colour of one pixel, x from the left and y from the top.
    TRgb Pixel(std::int32_t x, std::int32_t y) const;

    // The same picture in 24 bits per pixel (blue, green, red) with exact
    // colours; a 24-bit bitmap comes back as a cheap copy.
    TBitmap ToRgb24() const;

  private:
    struct PixelBuffer;

    void MakePixelsUnique();
    std::size_t RowOffset(std::int32_t row) const;

    // Debug builds only (empty otherwise): a copy of a bitmap that has handed
    // out writable rows fingerprints the pixels it now shares; whoever lets go
    // of them checks that they are unchanged.
    void FingerprintSharedPixels(const TBitmap& source);
    void CheckSharedPixels() const;
    void ReleasePixels() noexcept;

    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    int bitsPerPixel_ = 24;
    std::size_t stride_ = 0;
    RowOrder order_ = RowOrder::TopDown;
    std::shared_ptr<PixelBuffer> pixels_;
    std::vector<TRgbQuad> palette_;
    TChannelMasks masks_;
    bool rowsHandedOut_ = false;  // a writable row or Bits() was given out
};
