#pragma once

// A small BMP writer of our own, for tests, fuzz seeds and sample pictures.
//
//   bmpgen::WriteRgb24("a.bmp", 100, 80, [](int x, int y) { return bmpgen::Rgb{...}; });
//
// writes a 24-bit picture given with (0, 0) at the top left. BmpFile states every
// header field, with knobs to write any header size, depth and compression, and
// to break the file in the ways the loader must survive.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bmpgen {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Masks {
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;
    std::uint32_t alpha = 0;
};

using Bytes = std::vector<std::uint8_t>;

inline void PutU16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void PutU32(Bytes& out, std::uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

inline void SetU32(Bytes& out, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) {
        out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

// Every field of a file, as written. Defaults make a valid 1 x 1 24-bit file
// once `pixels` holds its row.
struct BmpFile {
    char signature[2] = {'B', 'M'};
    std::uint32_t infoSize = 40;  // 12, 16, 40, 52, 56, 64, 108, 124
    std::int32_t width = 1;
    std::int32_t height = 1;  // negative: top row first
    std::uint16_t planes = 1;
    std::uint16_t bitsPerPixel = 24;
    std::uint32_t compression = 0;
    std::optional<std::uint32_t> imageSize;   // default: pixels.size()
    std::optional<std::uint32_t> colorsUsed;  // default: palette.size()
    std::vector<Rgb> palette;                 // 3 bytes each under a 12-byte header, else 4
    // Written in the header (52 bytes and up, not 64), or right after a 40-byte
    // header: 12 bytes, or 16 with alpha when compression is 6.
    std::optional<Masks> masks;
    std::uint32_t gap = 0;                       // bytes between colour table and pixels
    std::optional<std::uint32_t> pixelOffset;    // default: where the pixels are put
    std::optional<std::uint32_t> fileSizeField;  // default: the real size
    Bytes pixels;                                // the pixel section exactly as stored

    Bytes Encode() const {
        Bytes out;
        out.push_back(static_cast<std::uint8_t>(signature[0]));
        out.push_back(static_cast<std::uint8_t>(signature[1]));
        PutU32(out, 0);  // file size, set below
        PutU32(out, 0);
        PutU32(out, 0);  // pixel offset, set below
        PutU32(out, infoSize);
        if (infoSize == 12) {
            PutU16(out, static_cast<std::uint32_t>(width));
            PutU16(out, static_cast<std::uint32_t>(height));
            PutU16(out, planes);
            PutU16(out, bitsPerPixel);
        } else {
            PutU32(out, static_cast<std::uint32_t>(width));
            PutU32(out, static_cast<std::uint32_t>(height));
            PutU16(out, planes);
            PutU16(out, bitsPerPixel);
            if (infoSize >= 40) {
                PutU32(out, compression);
                PutU32(out, imageSize.value_or(static_cast<std::uint32_t>(pixels.size())));
                PutU32(out, 2835);  // 72 dpi
                PutU32(out, 2835);
                PutU32(out, colorsUsed.value_or(static_cast<std::uint32_t>(palette.size())));
                PutU32(out, 0);
            }
            // Sizes past the largest real header are written as 124 bytes and a lie.
            const std::size_t headerEnd = 14 + std::min<std::uint32_t>(infoSize, 124);
            const bool masksInHeader = infoSize >= 52 && infoSize != 64;
            if (masks && masksInHeader) {
                PutU32(out, masks->red);
                PutU32(out, masks->green);
                PutU32(out, masks->blue);
                if (infoSize >= 56) {
                    PutU32(out, masks->alpha);
                }
            }
            out.resize(headerEnd, 0);
            if (masks && infoSize == 40) {
                PutU32(out, masks->red);
                PutU32(out, masks->green);
                PutU32(out, masks->blue);
                if (compression == 6) {
                    PutU32(out, masks->alpha);
                }
            }
        }
        for (const Rgb& c : palette) {
            out.push_back(c.blue);
            out.push_back(c.green);
            out.push_back(c.red);
            if (infoSize != 12) {
                out.push_back(0);
            }
        }
        out.resize(out.size() + gap, 0);
        SetU32(out, 10, pixelOffset.value_or(static_cast<std::uint32_t>(out.size())));
        out.insert(out.end(), pixels.begin(), pixels.end());
        SetU32(out, 2, fileSizeField.value_or(static_cast<std::uint32_t>(out.size())));
        return out;
    }
};

inline std::size_t Stride(int width, int bitsPerPixel) {
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel) + 31) / 32 * 4;
}

// Stores pixel values (colour indexes, 16- or 32-bit words, or 0xRRGGBB for 24
// bits) given top row first, row by row, as the rows of a pixel section:
// bottom row first unless `topDown`. Filler bytes get `filler`.
inline Bytes PackRows(int width, int height, int bitsPerPixel,
                      const std::function<std::uint32_t(int x, int y)>& valueAt,
                      bool topDown = false, std::uint8_t filler = 0) {
    const std::size_t stride = Stride(width, bitsPerPixel);
    Bytes out(stride * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        const int stored = topDown ? y : height - 1 - y;
        std::uint8_t* row = out.data() + static_cast<std::size_t>(stored) * stride;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = valueAt(x, y);
            switch (bitsPerPixel) {
                case 1:
                case 2:
                case 4: {
                    const std::size_t bit = static_cast<std::size_t>(x * bitsPerPixel);
                    const int shift = 8 - bitsPerPixel - static_cast<int>(bit % 8);
                    row[bit / 8] |=
                        static_cast<std::uint8_t>((v & ((1u << bitsPerPixel) - 1)) << shift);
                    break;
                }
                case 8:
                    row[x] = static_cast<std::uint8_t>(v);
                    break;
                case 16:
                    row[2 * x] = static_cast<std::uint8_t>(v);
                    row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
                    break;
                case 24:
                    row[3 * x] = static_cast<std::uint8_t>(v);  // blue
                    row[3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
                    row[3 * x + 2] = static_cast<std::uint8_t>(v >> 16);
                    break;
                default:
                    for (int i = 0; i < 4; ++i) {
                        row[4 * x + i] = static_cast<std::uint8_t>(v >> (8 * i));
                    }
            }
        }
        const std::size_t used = static_cast<std::size_t>(width * bitsPerPixel + 7) / 8;
        for (std::size_t i = used; i < stride; ++i) {
            row[i] = filler;
        }
    }
    return out;
}

inline std::uint32_t ToWord(Rgb c) {
    return static_cast<std::uint32_t>(c.red) << 16 | static_cast<std::uint32_t>(c.green) << 8 |
           c.blue;
}

// Run-length codes for rows of colour indexes (RLE8, RLE4) or colours as
// 0xRRGGBB (RLE24), top row first: runs of equal values, stretches of
// differing ones in absolute mode, end of line after each row, end of bitmap.
inline Bytes EncodeRle(int width, int height, int bitsPerPixel,
                       const std::function<std::uint32_t(int x, int y)>& valueAt) {
    Bytes out;
    auto putValue = [&](std::uint32_t v) {
        if (bitsPerPixel == 24) {
            out.push_back(static_cast<std::uint8_t>(v));
            out.push_back(static_cast<std::uint8_t>(v >> 8));
            out.push_back(static_cast<std::uint8_t>(v >> 16));
        } else if (bitsPerPixel == 4) {
            out.push_back(static_cast<std::uint8_t>((v & 15) << 4 | (v & 15)));
        } else {
            out.push_back(static_cast<std::uint8_t>(v));
        }
    };
    for (int y = height - 1; y >= 0; --y) {
        int x = 0;
        while (x < width) {
            int run = 1;
            while (x + run < width && run < 255 && valueAt(x + run, y) == valueAt(x, y)) {
                ++run;
            }
            if (run >= 2) {
                out.push_back(static_cast<std::uint8_t>(run));
                putValue(valueAt(x, y));
                x += run;
                continue;
            }
            // A stretch of values that do not repeat: absolute mode if 3 or more.
            int n = 1;
            while (x + n < width && n < 255 &&
                   (x + n + 1 >= width || valueAt(x + n, y) != valueAt(x + n + 1, y))) {
                ++n;
            }
            if (n < 3) {
                for (int i = 0; i < n; ++i) {
                    out.push_back(1);
                    putValue(valueAt(x + i, y));
                }
            } else {
                out.push_back(0);
                out.push_back(static_cast<std::uint8_t>(n));
                const std::size_t start = out.size();
                if (bitsPerPixel == 4) {
                    for (int i = 0; i < n; i += 2) {
                        const std::uint32_t hi = valueAt(x + i, y) & 15;
                        const std::uint32_t lo = i + 1 < n ? valueAt(x + i + 1, y) & 15 : 0;
                        out.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
                    }
                } else {
                    for (int i = 0; i < n; ++i) {
                        putValue(valueAt(x + i, y));
                    }
                }
                if ((out.size() - start) % 2 != 0) {
                    out.push_back(0);
                }
            }
            x += n;
        }
        out.push_back(0);
        out.push_back(y == 0 ? 1 : 0);  // end of bitmap after the top row
    }
    return out;
}

// A 24-bit uncompressed picture, colours given with (0, 0) at the top left.
inline BmpFile Rgb24(int width, int height, const std::function<Rgb(int x, int y)>& colourAt) {
    BmpFile file;
    file.width = width;
    file.height = height;
    file.bitsPerPixel = 24;
    file.pixels = PackRows(width, height, 24, [&](int x, int y) { return ToWord(colourAt(x, y)); });
    return file;
}

inline BmpFile Rgb24(int width, int height, const std::vector<Rgb>& colours) {
    return Rgb24(width, height,
                 [&](int x, int y) { return colours.at(static_cast<std::size_t>(y * width + x)); });
}

// A file of a few bytes that claims a picture of width x height: run-length
// data (8 or 4 bits, or 24 under the 64-byte header) holding only the
// end-of-bitmap code, so that every pixel stays black.
inline BmpFile BlackRle(int width, int height, int bitsPerPixel) {
    BmpFile file;
    file.width = width;
    file.height = height;
    file.bitsPerPixel = static_cast<std::uint16_t>(bitsPerPixel);
    if (bitsPerPixel == 24) {
        file.infoSize = 64;
        file.compression = 4;
    } else {
        file.compression = bitsPerPixel == 8 ? 1 : 2;
        file.palette = {Rgb{0, 0, 0}};
    }
    file.pixels = {0, 1};
    return file;
}

inline bool Save(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

inline bool WriteRgb24(const std::string& path, int width, int height,
                       const std::function<Rgb(int x, int y)>& colourAt) {
    return Save(path, Rgb24(width, height, colourAt).Encode());
}

inline bool WriteRgb24(const std::string& path, int width, int height,
                       const std::vector<Rgb>& colours) {
    return Save(path, Rgb24(width, height, colours).Encode());
}

}  // namespace bmpgen
