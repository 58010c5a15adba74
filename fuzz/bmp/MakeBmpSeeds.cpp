// Writes small BMP files of every kind the loader reads into a folder, as the
// fuzzer's starting points: make_bmp_seeds fuzz/corpus/bmp
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/bmpgen/BmpWriter.h"

namespace {

// Three pixels by two keep the files tiny yet give rows that need padding: at 24 bits a row holds
// 9 bytes, which BMP rounds up to 12.
constexpr int kWidth = 3;
constexpr int kHeight = 2;

// Neighbours in a row differ at every depth, and the modulo keeps the value within the given bits:
// (2, 1) gives 4, which becomes 0 at 1 or 2 bits.
std::uint32_t Index(int x, int y, int bits) {
    return static_cast<std::uint32_t>(x + 2 * y) % (1u << bits);
}

// A negative height is how BMP marks rows stored from the top. Palette, masks and pixels are left
// for the caller to fill in.
bmpgen::BmpFile Base(std::uint32_t infoSize, int bits, std::uint32_t compression, bool topDown) {
    bmpgen::BmpFile file;
    file.infoSize = infoSize;
    file.width = kWidth;
    file.height = topDown ? -kHeight : kHeight;
    file.bitsPerPixel = static_cast<std::uint16_t>(bits);
    file.compression = compression;
    return file;
}

bool Write(const std::string& dir, const std::string& name, const bmpgen::BmpFile& file) {
    const bool ok = bmpgen::Save(dir + "/" + name + ".bmp", file.Encode());
    if (!ok) {
        std::fprintf(stderr, "cannot write %s/%s.bmp\n", dir.c_str(), name.c_str());
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;
    for (std::uint32_t size : {12u, 16u, 40u, 124u}) {
        for (int bits : {1, 2, 4, 8, 16, 24, 32}) {
            // Only the 16-byte header gets the top-down order; the pixel packing below reads it
            // back from the sign of the height.
            bmpgen::BmpFile file = Base(size, bits, 0, size == 16);
            if (bits <= 8) {
                for (std::uint32_t i = 0; i < std::min(1u << bits, 4u); ++i) {
                    file.palette.push_back({static_cast<std::uint8_t>(i * 60), 128,
                                            static_cast<std::uint8_t>(255 - i * 60)});
                }
            }
            file.pixels = bmpgen::PackRows(
                kWidth, kHeight, bits,
                [bits](int x, int y) {
                    return bits <= 8 ? Index(x, y, bits) : 0x1234567u * (x + y + 1);
                },
                file.height < 0);
            // The &= still runs every write after one has failed, so a single bad file costs only
            // the exit code.
            ok &= Write(dir, "h" + std::to_string(size) + "-" + std::to_string(bits), file);
        }
    }
    const bmpgen::Masks m565{0xF800, 0x07E0, 0x001F, 0};
    const bmpgen::Masks m8888{0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    struct Fields {
        const char* name;
        std::uint32_t infoSize;
        int bits;
        std::uint32_t compression;
        bmpgen::Masks masks;
    };
    for (const Fields& f :
         {Fields{"fields40-16", 40, 16, 3, m565}, Fields{"fields52-16", 52, 16, 3, m565},
          Fields{"alpha40-32", 40, 32, 6, m8888}, Fields{"fields56-32", 56, 32, 3, m8888},
          Fields{"fields108-32", 108, 32, 3, m8888}}) {
        bmpgen::BmpFile file = Base(f.infoSize, f.bits, f.compression, false);
        file.masks = f.masks;
        // The shift runs from 0 to 3, so pixels on different diagonals get different bits for the
        // masks to pick apart.
        file.pixels = bmpgen::PackRows(kWidth, kHeight, f.bits,
                                       [](int x, int y) { return 0x9A5C3F17u >> (x + y); });
        ok &= Write(dir, f.name, file);
    }
    // Run-length data with every escape: runs, absolute stretches, delta, end of line and bitmap.
    bmpgen::BmpFile rle8 = Base(40, 8, 1, false);
    rle8.palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // Two pixels of 1, one of 2, end of line; then 1, 2, 3 literally, with a zero because absolute
    // stretches are padded to an even length; end of line, a delta of one right, end of bitmap.
    rle8.pixels = {2, 1, 1, 2, 0, 0, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 1, 0, 0, 1};
    ok &= Write(dir, "rle8", rle8);
    bmpgen::BmpFile rle4 = Base(40, 4, 2, false);
    rle4.palette = rle8.palette;
    // Runs alternate two nibbles, so 3, 0x12 gives 1, 2, 1. The absolute stretch 2, 3, 1 fills two
    // bytes with a spare nibble and needs no padding byte.
    rle4.pixels = {3, 0x12, 0, 0, 0, 3, 0x23, 0x10, 0, 2, 1, 0, 0, 1};
    ok &= Write(dir, "rle4", rle4);
    // Compression 4 means 24-bit run-length only under the 64-byte header; under the 40-byte one
    // it means JPEG.
    bmpgen::BmpFile rle24 = Base(64, 24, 4, false);
    rle24.pixels = {2, 10, 20, 30, 1, 1, 2, 3, 0, 0, 0, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 1};
    ok &= Write(dir, "rle24", rle24);
    return ok ? 0 : 1;
}
