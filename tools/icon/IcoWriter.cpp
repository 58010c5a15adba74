/*
 * Builds a one-image icon file in memory, appending strictly front to back: directory, bitmap
 * header, palette, colour rows, mask rows. The sizes are worked out before the first byte because
 * the directory states the image's length and offset ahead of the image itself. The same pixels
 * are read twice, once for palette indexes and once for mask bits. Any failure is an exception, so
 * the caller gets a whole file or none.
 */
#include "tools/icon/IcoWriter.h"

#include <array>
#include <stdexcept>

namespace {

// The 16 colours of the classic Windows palette, 0xRRGGBB, in their usual order.
constexpr std::array<std::uint32_t, 16> kClassicPalette = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// Low byte first, dropping anything above 16 bits: 0x1234 becomes 34 12.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// The match is exact, with no nearest colour, and ignores alpha, so the caller has to settle
// transparency first. 0xFFFF0000 gives 9; the result always fits in four bits.
std::uint8_t PaletteIndex(std::uint32_t argb) {
    for (std::size_t i = 0; i < kClassicPalette.size(); ++i) {
        if (kClassicPalette[i] == (argb & 0xFFFFFF)) {
            return static_cast<std::uint8_t>(i);
        }
    }
    throw std::runtime_error("colour outside the 16-colour palette");
}

}  // namespace

std::vector<std::uint8_t> WriteIco16Colours(const RgbaImage& image) {
    // The pixel count must match too, since the pixel lookup below indexes without a check of its
    // own.
    if (image.width <= 0 || image.width > 256 || image.height <= 0 || image.height > 256 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) {
        throw std::runtime_error("icon size must be 1 to 256 pixels each way");
    }
    const auto width = static_cast<std::uint32_t>(image.width);
    const auto height = static_cast<std::uint32_t>(image.height);
    // Each row is padded to a multiple of 4 bytes. A width of 33 needs 132 colour bits, so 20
    // bytes, and 33 mask bits, so 8 bytes.
    const std::uint32_t colourStride = (width * 4 + 31) / 32 * 4;
    const std::uint32_t maskStride = (width + 31) / 32 * 4;
    const std::uint32_t pixelBytes = (colourStride + maskStride) * height;
    // Must equal what is appended after the directory. For 32 by 32 that is 40 + 64 + (16 + 4) *
    // 32 = 744.
    const std::uint32_t imageBytes = 40 + 16 * 4 + pixelBytes;

    std::vector<std::uint8_t> out;
    out.reserve(6 + 16 + imageBytes);
    // Icon directory with one entry.
    Put16(out, 0);
    Put16(out, 1);                                           // type: icon
    Put16(out, 1);                                           // one image
    out.push_back(static_cast<std::uint8_t>(width & 0xFF));  // 256 is written as 0
    out.push_back(static_cast<std::uint8_t>(height & 0xFF));
    out.push_back(16);  // colours
    out.push_back(0);
    Put16(out, 1);  // planes
    Put16(out, 4);  // bits per pixel
    Put32(out, imageBytes);
    Put32(out, 6 + 16);  // offset of the image

    // Bitmap information header; the height counts the colour and mask halves.
    Put32(out, 40);
    Put32(out, width);
    Put32(out, height * 2);
    Put16(out, 1);
    Put16(out, 4);
    Put32(out, 0);  // no compression
    Put32(out, pixelBytes);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 16);
    Put32(out, 0);
    // Blue, green, red, then a zero byte. The order of entries has to stay that of PaletteIndex,
    // because the pixels store only positions in this table.
    for (const std::uint32_t rgb : kClassicPalette) {
        out.push_back(static_cast<std::uint8_t>(rgb));
        out.push_back(static_cast<std::uint8_t>(rgb >> 8));
        out.push_back(static_cast<std::uint8_t>(rgb >> 16));
        out.push_back(0);
    }

    auto pixel = [&](std::uint32_t x, std::uint32_t y) { return image.pixels[y * width + x]; };
    auto opaque = [](std::uint32_t argb) {
        const std::uint32_t alpha = argb >> 24;
        if (alpha != 0 && alpha != 0xFF) {
            throw std::runtime_error("icon pixels must be opaque or fully transparent");
        }
        return alpha == 0xFF;
    };
    // Colour rows, bottom row first; transparent pixels are black under the mask.
    for (std::uint32_t row = 0; row < height; ++row) {
        const std::uint32_t y = height - 1 - row;
        std::vector<std::uint8_t> bytes(colourStride, 0);
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t argb = pixel(x, y);
            const std::uint8_t index = opaque(argb) ? PaletteIndex(argb) : 0;
            // The left pixel of a pair takes the high half: indexes 9 and 15 give 0x9F. With an
            // odd width the last low half stays 0.
            bytes[x / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? index << 4 : index);
        }
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    // Mask rows, bottom row first: a set bit lets the background through.
    for (std::uint32_t row = 0; row < height; ++row) {
        const std::uint32_t y = height - 1 - row;
        std::vector<std::uint8_t> bytes(maskStride, 0);
        for (std::uint32_t x = 0; x < width; ++x) {
            if (!opaque(pixel(x, y))) {
                // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
                bytes[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}
