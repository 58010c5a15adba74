/*
 * Builds damaged BMP files and checks that the decoder refuses them with the right kind of
 * failure: Truncated where the bytes run out, Invalid where a value cannot stand. Small helpers
 * make a picture as a BmpFile, which is spoiled either by changing its fields before encoding or
 * by shortening the encoded bytes. A table pairs these recipes with the failure expected, and one
 * parameterised test runs them through FailureOf. The remaining tests decode undamaged bases, pin
 * the pixel limit and cover an empty source.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "Decode.h"
#include "Picture.h"

namespace {

using bmpgen::BmpFile;
using bmpgen::Bytes;

// The default 3 by 2 picture has rows of 9 bytes padded to 12, so 24 bytes of pixels; the cases
// that cut 12 or 24 bytes rely on this.
BmpFile Rgb(int width = 3, int height = 2) {
    return bmpgen::Rgb24(width, height, TrueColour);
}

// Any non-zero compression gets run-length data encoded for the given depth, even when the two
// disagree, which is how the mismatched RLE cases are made.
BmpFile Indexed(int bits, std::uint32_t compression = 0) {
    BmpFile file;
    file.width = 5;
    file.height = 3;
    file.bitsPerPixel = static_cast<std::uint16_t>(bits);
    file.compression = compression;
    file.palette = FullPalette(bits);
    auto index = [bits](int x, int y) { return IndexAt(x, y, bits); };
    file.pixels = compression == 0 ? bmpgen::PackRows(5, 3, bits, index)
                                   : bmpgen::EncodeRle(5, 3, bits, index);
    return file;
}

// The pixels are all zero because only the header and masks matter here. Two 16-bit pixels fill a
// 4-byte row, so that file carries 8 bytes of pixels.
BmpFile Fields(int bits, bmpgen::Masks masks, std::uint32_t infoSize = 40,
               std::uint32_t compression = 3) {
    BmpFile file;
    file.infoSize = infoSize;
    file.width = 2;
    file.height = 2;
    file.bitsPerPixel = static_cast<std::uint16_t>(bits);
    file.compression = compression;
    file.masks = masks;
    file.pixels.assign(bmpgen::Stride(2, bits) * 2, 0);
    return file;
}

// The length counts from the start of the file and must be below the encoded size, since resize
// would otherwise lengthen the data instead of cutting it.
Bytes Cut(const BmpFile& file, std::size_t length) {
    Bytes bytes = file.Encode();
    bytes.resize(length);
    return bytes;
}

// Counts from the end, so a case need not know the header and palette sizes. The subtraction is
// unsigned: less must not exceed the encoded size.
Bytes CutBy(const BmpFile& file, std::size_t less) {
    Bytes bytes = file.Encode();
    bytes.resize(bytes.size() - less);
    return bytes;
}

// The file is taken by value and changed before encoding, so the writer sees the altered fields
// and the caller's copy stays as it was.
template <typename Change>
Bytes With(BmpFile file, Change change) {
    change(file);
    return file.Encode();
}

// The bytes are made only when the test calls make, so listing the cases encodes nothing. The name
// also becomes part of the test's name and must be unique.
struct DamageCase {
    std::string name;
    std::function<Bytes()> make;
    BmpFailure expected;
};

// Lets GoogleTest print a failing parameter by its name.
std::ostream& operator<<(std::ostream& out, const DamageCase& c) {
    return out << c.name;
}

// Red takes bits 11 to 15, green 5 to 10 and blue 0 to 4; there is no alpha.
const bmpgen::Masks k565{0xF800, 0x07E0, 0x001F, 0};

// Lengths and offsets are written as sums: 14 bytes of file header, then the info header, then
// masks or palette. So 14 + 39 stops one byte short of a 40-byte header.
std::vector<DamageCase> DamageCases() {
    constexpr auto T = BmpFailure::Truncated;
    constexpr auto I = BmpFailure::Invalid;
    return {
        // Cut short.
        {"FileHeaderOnly", [] { return Cut(Rgb(), 14); }, T},
        {"InfoSizeCut", [] { return Cut(Rgb(), 16); }, T},
        {"InfoHeaderCut", [] { return Cut(Rgb(), 14 + 39); }, T},
        {"CoreHeaderCut",
         [] {
             BmpFile f = Rgb();
             f.infoSize = 12;
             return Cut(f, 14 + 11);
         },
         T},
        {"V5HeaderCut",
         [] {
             BmpFile f = Rgb();
             f.infoSize = 124;
             return Cut(f, 14 + 100);
         },
         T},
        {"MasksAfterHeaderCut", [] { return Cut(Fields(16, k565), 14 + 40 + 8); }, T},
        {"AlphaMaskAfterHeaderCut",
         [] {
             // Compression 6 puts four 4-byte masks after the 40-byte header; 12 bytes keep the
             // three colours and lose alpha.
             return Cut(Fields(32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 40, 6), 14 + 40 + 12);
         },
         T},
        {"ColourTableCut", [] { return Cut(Indexed(8), 14 + 40 + 4 * 100); }, T},
        {"CoreColourTableCut",
         [] {
             // Palette entries after a 12-byte header take 3 bytes, so this leaves five whole
             // entries and one byte of the sixth.
             BmpFile f = Indexed(4);
             f.infoSize = 12;
             return Cut(f, 14 + 12 + 3 * 5 + 1);
         },
         T},
        {"PixelsCutByOneByte", [] { return CutBy(Rgb(), 1); }, T},
        {"PixelsCutByARow", [] { return CutBy(Rgb(3, 4), 12); }, T},
        {"IndexedPixelsCut", [] { return CutBy(Indexed(1), 1); }, T},
        {"BitFieldPixelsCut", [] { return CutBy(Fields(16, k565, 108), 1); }, T},
        {"NoPixelsAtAll", [] { return CutBy(Rgb(), 24); }, T},
        {"OffsetPastTheEnd", [] { return With(Rgb(), [](BmpFile& f) { f.pixelOffset = 1000; }); },
         T},
        {"RleOffsetPastTheEnd",
         [] { return With(Indexed(8, 1), [](BmpFile& f) { f.pixelOffset = 100000; }); }, T},
        // Impossible values.
        {"SignatureBA", [] { return With(Rgb(), [](BmpFile& f) { f.signature[1] = 'A'; }); }, I},
        {"SignatureLowerCase", [] { return With(Rgb(), [](BmpFile& f) { f.signature[0] = 'b'; }); },
         I},
        {"Planes0", [] { return With(Rgb(), [](BmpFile& f) { f.planes = 0; }); }, I},
        {"Planes2", [] { return With(Rgb(), [](BmpFile& f) { f.planes = 2; }); }, I},
        {"CorePlanes3",
         [] {
             return With(Rgb(), [](BmpFile& f) {
                 f.infoSize = 12;
                 f.planes = 3;
             });
         },
         I},
        {"InfoSize0", [] { return With(Rgb(), [](BmpFile& f) { f.infoSize = 0; }); }, I},
        {"InfoSize20", [] { return With(Rgb(), [](BmpFile& f) { f.infoSize = 20; }); }, I},
        {"InfoSize200", [] { return With(Rgb(), [](BmpFile& f) { f.infoSize = 200; }); }, I},
        {"InfoSizeHuge", [] { return With(Rgb(), [](BmpFile& f) { f.infoSize = 0xFFFFFFF0u; }); },
         I},
        {"Width0", [] { return With(Rgb(), [](BmpFile& f) { f.width = 0; }); }, I},
        {"CoreWidth0",
         [] {
             return With(Rgb(), [](BmpFile& f) {
                 f.infoSize = 12;
                 f.width = 0;
             });
         },
         I},
        {"WidthNegative", [] { return With(Rgb(), [](BmpFile& f) { f.width = -3; }); }, I},
        {"Height0", [] { return With(Rgb(), [](BmpFile& f) { f.height = 0; }); }, I},
        {"HeightMinimum", [] { return With(Rgb(), [](BmpFile& f) { f.height = INT_MIN; }); }, I},
        {"Bits0", [] { return With(Rgb(), [](BmpFile& f) { f.bitsPerPixel = 0; }); }, I},
        {"Bits3", [] { return With(Rgb(), [](BmpFile& f) { f.bitsPerPixel = 3; }); }, I},
        {"Bits48", [] { return With(Rgb(), [](BmpFile& f) { f.bitsPerPixel = 48; }); }, I},
        {"Rle8With4Bits", [] { return With(Indexed(4, 1), [](BmpFile&) {}); }, I},
        {"Rle4With8Bits", [] { return With(Indexed(8, 2), [](BmpFile&) {}); }, I},
        {"Rle8With24Bits", [] { return With(Rgb(), [](BmpFile& f) { f.compression = 1; }); }, I},
        {"BitFieldsWith24Bits",
         [] {
             // The masks are well formed, leaving the 24-bit depth as the only thing wrong.
             return With(Rgb(), [](BmpFile& f) {
                 f.compression = 3;
                 f.masks = k565;
             });
         },
         I},
        {"BitFieldsWith8Bits",
         [] {
             return With(Indexed(8), [](BmpFile& f) {
                 f.compression = 3;
                 f.masks = k565;
             });
         },
         I},
        {"JpegUnder40", [] { return With(Rgb(), [](BmpFile& f) { f.compression = 4; }); }, I},
        {"PngUnder40", [] { return With(Rgb(), [](BmpFile& f) { f.compression = 5; }); }, I},
        {"Rle24With8Bits",
         [] {
             // Compression 4 means RLE24 under a 64-byte header but JPEG under a 40-byte one, so
             // the header size has to change too.
             return With(Indexed(8, 1), [](BmpFile& f) {
                 f.infoSize = 64;
                 f.compression = 4;
             });
         },
         I},
        {"HuffmanUnder64",
         [] {
             // Under a 64-byte header compression 3 means Huffman coding, not bit fields.
             return With(Indexed(1), [](BmpFile& f) {
                 f.infoSize = 64;
                 f.compression = 3;
             });
         },
         I},
        {"BitFieldsUnder64", [] { return With(Fields(16, k565, 64), [](BmpFile&) {}); }, I},
        {"Compression7", [] { return With(Rgb(), [](BmpFile& f) { f.compression = 7; }); }, I},
        {"CompressionHuge",
         [] { return With(Rgb(), [](BmpFile& f) { f.compression = 0xFFFFFFFFu; }); }, I},
        {"TopDownRle8", [] { return With(Indexed(8, 1), [](BmpFile& f) { f.height = -3; }); }, I},
        {"TopDownRle4", [] { return With(Indexed(4, 2), [](BmpFile& f) { f.height = -3; }); }, I},
        {"TopDownRle24",
         [] {
             BmpFile f = Rgb();
             f.infoSize = 64;
             f.compression = 4;
             f.height = -2;
             // The bytes 0, 1 are the end-of-bitmap code, a complete stream, so the negative
             // height is what gets refused.
             f.pixels = {0, 1};
             return f.Encode();
         },
         I},
        {"RedMaskZero",
         [] {
             return Fields(16, {0, 0x07E0, 0x001F, 0}).Encode();
         },
         I},
        {"BlueMaskZero",
         [] {
             return Fields(32, {0xFF0000, 0xFF00, 0, 0}, 108).Encode();
         },
         I},
        {"MasksOverlap",
         [] {
             // Green reaches up to bit 11, which red also holds: 0xF800 & 0x0FE0 is 0x0800.
             return Fields(16, {0xF800, 0x0FE0, 0x001F, 0}).Encode();
         },
         I},
        {"AlphaOverlaps",
         [] {
             // Alpha covers bits 0 to 8, so it runs over all of blue and the lowest bit of green.
             return Fields(32, {0xFF0000, 0xFF00, 0xFF, 0x1FF}, 56).Encode();
         },
         I},
        {"MaskNotContiguous",
         [] {
             // Red has a stray bit 0. Blue gives that bit up, so the masks do not overlap and only
             // the gap in red is at fault.
             return Fields(16, {0xF801, 0x07E0, 0x001E, 0}).Encode();
         },
         I},
        {"AlphaNotContiguous",
         [] {
             // Bits 24 and 31 are clear of the colours but have a gap between them.
             return Fields(32, {0xFF0000, 0xFF00, 0xFF, 0x81000000}, 124).Encode();
         },
         I},
        {"Mask16BitsTooWide",
         [] {
             // Red sits in bits 16 to 20, contiguous and overlapping nothing, but outside a 16-bit
             // pixel.
             return Fields(16, {0x1F0000, 0x07E0, 0x001F, 0}).Encode();
         },
         I},
        {"OffsetZero", [] { return With(Rgb(), [](BmpFile& f) { f.pixelOffset = 0; }); }, I},
        {"OffsetInsideTheHeader",
         [] { return With(Rgb(), [](BmpFile& f) { f.pixelOffset = 14 + 39; }); }, I},
        {"OffsetInsideTheMasks",
         [] { return With(Fields(16, k565), [](BmpFile& f) { f.pixelOffset = 14 + 40 + 4; }); }, I},
        {"OverTheCap",
         [] {
             // One row too many: 32768 * 8193 is 268468224 pixels, 32768 above 2^28. The file
             // still holds only 24 bytes of pixels, so expecting Invalid also requires the size to
             // be judged before the missing data.
             return With(Rgb(), [](BmpFile& f) {
                 f.width = 1 << 15;
                 f.height = (1 << 13) + 1;
             });
         },
         I},
        {"HugeBoth",
         [] {
             // The product is just under 2^62, far beyond 32-bit arithmetic.
             return With(Rgb(), [](BmpFile& f) {
                 f.width = INT_MAX;
                 f.height = INT_MAX;
             });
         },
         I},
        {"HugeTopDown",
         [] {
             // Unlike INT_MIN, -INT_MAX can be negated in an int, so this height is refused for
             // its size.
             return With(Rgb(), [](BmpFile& f) {
                 f.width = INT_MAX;
                 f.height = -INT_MAX;
             });
         },
         I},
        {"HugeRle",
         [] {
             // 2^40 pixels from a short stream: compressed data gives no length to compare with
             // the dimensions, so the cap has to stop it.
             return With(Indexed(8, 1), [](BmpFile& f) {
                 f.width = 1 << 20;
                 f.height = 1 << 20;
             });
         },
         I},
    };
}

class DecodeDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DecodeDamage, GivesItsFailure) {
    const DamageCase& c = GetParam();
    // FailureOf returns nothing when decoding succeeds, which equals no expected failure, so a
    // damaged file that decodes fails the test.
    EXPECT_EQ(FailureOf(c.make()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(EachKind, DecodeDamage, ::testing::ValuesIn(DamageCases()),
                         [](const auto& info) { return info.param.name; });

TEST(DecodeDamage, TheUndamagedBasesDecode) {
    // So that each case above fails for its own damage, not for its base.
    EXPECT_EQ(FailureOf(Rgb().Encode()), std::nullopt);
    EXPECT_EQ(FailureOf(Indexed(1).Encode()), std::nullopt);
    EXPECT_EQ(FailureOf(Indexed(8).Encode()), std::nullopt);
    EXPECT_EQ(FailureOf(Indexed(8, 1).Encode()), std::nullopt);
    EXPECT_EQ(FailureOf(Indexed(4, 2).Encode()), std::nullopt);
    EXPECT_EQ(FailureOf(Fields(16, k565).Encode()), std::nullopt);
    EXPECT_EQ(FailureOf(Fields(16, k565, 108).Encode()), std::nullopt);
    EXPECT_EQ(FailureOf(Fields(32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 40, 6).Encode()),
              std::nullopt);
    // The base of CoreColourTableCut, whose palette is read after a 12-byte header.
    BmpFile core = Indexed(4);
    core.infoSize = 12;
    EXPECT_EQ(FailureOf(core.Encode()), std::nullopt);
}

TEST(DecodeLimits, TheCapIsInPixels) {
    // 100 by 100 is 10000 pixels but 30000 bytes at 24 bits, so passing with a limit of 10000
    // shows that pixels are counted and that the limit itself is allowed.
    const Bytes bytes = Rgb(100, 100).Encode();
    EXPECT_EQ(FailureOf(bytes, BmpLimits{10000}), std::nullopt);
    EXPECT_EQ(FailureOf(bytes, BmpLimits{9999}), BmpFailure::Invalid);
    EXPECT_EQ(kMaxBmpPixels, std::uint64_t{1} << 28);
}

// No bytes at all is not a truncated file: the result is a 0 by 0 bitmap and nothing is thrown,
// whereas a lone 14-byte file header is Truncated.
TEST(DecodeLimits, EmptySourceIsAnEmptyBitmap) {
    const TBitmap bitmap = Decode({});
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 0);
}

}  // namespace
