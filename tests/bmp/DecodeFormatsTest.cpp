/*
 * Checks that valid bitmap files of many header sizes, depths, row orders, channel masks and
 * compressions decode to the right colours. A FormatCase describes a layout, Make turns it into a
 * file and a function that gives the colour expected at a pixel, and the tests compare that with
 * the decoded bitmap and its 24-bit form. A second suite takes the uncompressed cases and compares
 * the stored rows byte for byte. The remaining tests cover short colour tables, the pixel offset,
 * size fields that disagree, and the scaling of bit-fields.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Decode.h"
#include "Picture.h"

namespace {

constexpr int kWidth = 7;  // odd: every depth has filler bytes
constexpr int kHeight = 5;

// Describes one file layout. An empty masks member means that the file states none, and Make then
// packs 16-bit and 32-bit pixels with the default masks.
struct FormatCase {
    std::uint32_t infoSize;
    int bits;
    std::uint32_t compression;
    bool topDown = false;
    std::optional<bmpgen::Masks> masks;  // stated masks (bit-fields)
};

// Test names must be unique and hold only letters, digits and underscores, so masks are written in
// decimal. A 40-byte header with 16 bits, compression 3 and 5-6-5 masks gives
// h40_16bpp_c3_m63488_a0. Two cases that differ only in their green or blue mask would collide.
std::string Name(const FormatCase& c) {
    std::string name = "h" + std::to_string(c.infoSize) + "_" + std::to_string(c.bits) + "bpp_c" +
                       std::to_string(c.compression);
    if (c.topDown) {
        name += "_topdown";
    }
    if (c.masks) {
        name += "_m" + std::to_string(c.masks->red) + "_a" + std::to_string(c.masks->alpha);
    }
    return name;
}

// The layout a reader must assume when the file states no masks: 5-5-5 at 16 bits, with the top
// bit unused, and 8-8-8 at 32 bits, with the top byte unused.
bmpgen::Masks DefaultMasks(int bits) {
    return bits == 16 ? bmpgen::Masks{0x7C00, 0x03E0, 0x001F, 0}
                      : bmpgen::Masks{0xFF0000, 0xFF00, 0xFF, 0};
}

// Compression 4 counts as run-length data only together with 24 bits.
bool IsRle(const FormatCase& c) {
    return c.compression == 1 || c.compression == 2 || (c.compression == 4 && c.bits == 24);
}

// The file for a case, and the colour each pixel must come back as.
struct Fixture {
    bmpgen::BmpFile file;
    std::function<bmpgen::Rgb(int, int)> expected;
};

// Coordinates count from the top row in both row orders. Top-down files get a negative height and
// their rows packed in that order, so the expected colour at (x, y) does not depend on the order.
Fixture Make(const FormatCase& c) {
    Fixture f;
    f.file.infoSize = c.infoSize;
    f.file.width = kWidth;
    f.file.height = c.topDown ? -kHeight : kHeight;
    f.file.bitsPerPixel = static_cast<std::uint16_t>(c.bits);
    f.file.compression = c.compression;
    f.file.masks = c.masks;
    const bool rle = IsRle(c);
    const int bits = c.bits;
    if (bits <= 8) {
        f.file.palette = FullPalette(bits);
        auto index = [bits](int x, int y) { return IndexAt(x, y, bits); };
        f.file.pixels = rle ? bmpgen::EncodeRle(kWidth, kHeight, bits, index)
                            : bmpgen::PackRows(kWidth, kHeight, bits, index, c.topDown);
        // The lambda captures by value because it is called after Make has returned.
        f.expected = [bits](int x, int y) { return PaletteColour(IndexAt(x, y, bits)); };
    } else if (bits == 24) {
        auto word = [](int x, int y) { return bmpgen::ToWord(TrueColour(x, y)); };
        f.file.pixels = rle ? bmpgen::EncodeRle(kWidth, kHeight, 24, word)
                            : bmpgen::PackRows(kWidth, kHeight, 24, word, c.topDown);
        f.expected = TrueColour;
    } else {
        // The file's own masks stay empty when the case has none; the defaults are used only to
        // pack the pixels and to work out their colours. The decoder has to arrive at the same
        // masks by itself.
        const bmpgen::Masks masks = c.masks.value_or(DefaultMasks(bits));
        f.file.pixels = bmpgen::PackRows(
            kWidth, kHeight, bits, [masks](int x, int y) { return PackFields(x, y, masks); },
            c.topDown);
        f.expected = [masks](int x, int y) { return FieldColour(x, y, masks); };
    }
    return f;
}

class DecodeFormats : public ::testing::TestWithParam<FormatCase> {};

// Asserts stop at the first wrong pixel, so a broken layout gives one message and not 35. Pixel
// reads the bitmap in its own depth, while ToRgb24 takes the conversion path, and both must give
// the same colour.
TEST_P(DecodeFormats, EveryPixelHasItsColour) {
    const FormatCase& c = GetParam();
    const Fixture f = Make(c);
    const TBitmap bitmap = Decode(f.file.Encode());
    ASSERT_EQ(bitmap.Width(), kWidth);
    ASSERT_EQ(bitmap.Height(), kHeight);
    ASSERT_EQ(bitmap.BitsPerPixel(), c.bits);
    const TBitmap rgb = bitmap.ToRgb24();
    ASSERT_EQ(rgb.BitsPerPixel(), 24);
    ASSERT_EQ(rgb.Width(), kWidth);
    ASSERT_EQ(rgb.Height(), kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bmpgen::Rgb want = f.expected(x, y);
            ASSERT_EQ(ToGen(bitmap.Pixel(x, y)), want) << "pixel " << x << "," << y;
            // The 24-bit form stores blue, green, red, so the bytes are taken in reverse.
            const std::uint8_t* p = rgb.ScanLine(y) + 3 * x;
            ASSERT_EQ((bmpgen::Rgb{p[2], p[1], p[0]}), want) << "24-bit " << x << "," << y;
        }
    }
}

class DecodeStoredRows : public ::testing::TestWithParam<FormatCase> {};

// Uncompressed pixels must reach the bitmap unchanged, in file order and with their filler bytes.
// Run-length cases are left out because there the stored bytes are codes and not rows.
TEST_P(DecodeStoredRows, KeepTheFileOrderAndFiller) {
    const FormatCase& c = GetParam();
    Fixture f = Make(c);
    for (std::size_t i = 0; i < f.file.pixels.size(); ++i) {
        // The pattern varies with the position, so that shifted or swapped rows show up. Byte 0 is
        // changed by 7 and byte 1 by 38.
        f.file.pixels[i] ^= static_cast<std::uint8_t>(i * 31 + 7);  // filler bytes too
    }
    const TBitmap bitmap = Decode(f.file.Encode());
    // Must hold before the loop, which reads whole strides out of the file's pixels.
    ASSERT_EQ(bitmap.SizeInBytes(), f.file.pixels.size());
    EXPECT_EQ(bitmap.Order(), c.topDown ? TBitmap::RowOrder::TopDown : TBitmap::RowOrder::BottomUp);
    const std::size_t stride = bitmap.Stride();
    for (int y = 0; y < kHeight; ++y) {
        // A bottom-up file stores the last row first: with 5 rows, picture row 0 is stored row 4.
        const auto stored = static_cast<std::size_t>(c.topDown ? y : kHeight - 1 - y);
        const std::uint8_t* fileRow = f.file.pixels.data() + stride * stored;
        EXPECT_TRUE(std::equal(fileRow, fileRow + stride, bitmap.ScanLine(y))) << "row " << y;
    }
}

std::vector<FormatCase> AllCases() {
    std::vector<FormatCase> cases;
    // Every header with every depth, uncompressed.
    for (std::uint32_t size : {12u, 16u, 40u, 52u, 56u, 64u, 108u, 124u}) {
        for (int bits : {1, 2, 4, 8, 16, 24, 32}) {
            cases.push_back({size, bits, 0, false, {}});
            if (size != 12) {  // the 12-byte header cannot state a negative height
                cases.push_back({size, bits, 0, true, {}});
            }
        }
    }
    // Stated masks: after the 40-byte header (12 bytes, or 16 with alpha), or in the header.
    const bmpgen::Masks m565{0xF800, 0x07E0, 0x001F, 0};
    const bmpgen::Masks m4444{0x0F00, 0x00F0, 0x000F, 0xF000};
    const bmpgen::Masks m101010{0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000};
    const bmpgen::Masks mSwapped{0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
    for (std::uint32_t size : {40u, 52u, 56u, 108u, 124u}) {
        for (bool topDown : {false, true}) {
            cases.push_back({size, 16, 3, topDown, m565});
            cases.push_back({size, 32, 3, topDown, mSwapped});
            // The 56-byte header is the first with room for an alpha mask; the 52-byte one ends
            // after blue, and compression 3 after a 40-byte header adds three masks.
            if (size >= 56) {
                cases.push_back({size, 16, 3, topDown, m4444});
                cases.push_back({size, 32, 3, topDown, m101010});
            }
        }
    }
    // Compression 6 is the form in which a 40-byte header is followed by four masks, alpha
    // included.
    cases.push_back({40, 16, 6, false, m4444});
    cases.push_back({40, 32, 6, true, m101010});
    // Run-length data.
    for (std::uint32_t size : {40u, 56u, 64u, 108u, 124u}) {
        cases.push_back({size, 8, 1, false, {}});
        cases.push_back({size, 4, 2, false, {}});
    }
    // Only the 64-byte header gives compression 4 the meaning of 24-bit run-length data.
    cases.push_back({64, 24, 4, false, {}});
    return cases;
}

std::vector<FormatCase> StoredRowCases() {
    std::vector<FormatCase> cases;
    for (const FormatCase& c : AllCases()) {
        if (!IsRle(c)) {
            cases.push_back(c);
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AllLayouts, DecodeFormats, ::testing::ValuesIn(AllCases()),
                         [](const auto& test) { return Name(test.param); });
INSTANTIATE_TEST_SUITE_P(Uncompressed, DecodeStoredRows, ::testing::ValuesIn(StoredRowCases()),
                         [](const auto& test) { return Name(test.param); });

// Colour tables that hold fewer entries than the depth allows: entries missing
// from the table read as black, as loaded and in the 24-bit form.
struct ColourTableCase {
    std::string name;
    bmpgen::BmpFile file;
    // May be smaller than both the declared count and what the depth allows.
    std::size_t entries;       // kept in the bitmap's table
    std::vector<TRgb> pixels;  // row 0, left to right
};

std::vector<ColourTableCase> ColourTableCases() {
    constexpr TRgb kBlack{};
    std::vector<ColourTableCase> cases;
    {
        ColourTableCase c{"ShortTableLeavesTheRestBlack", {}, 3, {}};
        c.file.width = 8;
        c.file.height = 1;
        c.file.bitsPerPixel = 8;
        c.file.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
        // Indexes 0 to 2 are in the table; the other five point past its end.
        c.file.pixels = {0, 1, 2, 3, 37, 74, 111, 255};
        c.pixels = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, kBlack,
                    kBlack,       kBlack,       kBlack,       kBlack};
        cases.push_back(c);
    }
    {
        ColourTableCase c{"CountBeyondTheDepthReadsOnlyTheDepthsEntries", {}, 2, {}};
        c.file.width = 2;
        c.file.height = 1;
        c.file.bitsPerPixel = 1;
        c.file.palette = {{1, 1, 1}, {2, 2, 2}};
        c.file.colorsUsed = 300;
        // The highest bit is the leftmost pixel, so 0x40 gives index 0 and then index 1.
        c.file.pixels = {0x40, 0, 0, 0};  // pixels 0 and 1
        c.pixels = {{1, 1, 1}, {2, 2, 2}};
        cases.push_back(c);
    }
    {
        // 256 entries declared, but the pixels start after two of them.
        ColourTableCase c{"TableDeclaredLongerThanFitsBeforeThePixels", {}, 2, {}};
        c.file.width = 4;
        c.file.height = 1;
        c.file.bitsPerPixel = 8;
        c.file.palette = {{9, 8, 7}, {6, 5, 4}};
        c.file.colorsUsed = 256;
        c.file.pixels = {0, 1, 2, 255};
        c.pixels = {{9, 8, 7}, {6, 5, 4}, kBlack, kBlack};
        cases.push_back(c);
    }
    {
        // The 12-byte header states no count: the table is what lies before the pixels.
        ColourTableCase c{"CoreHeaderTableUpToThePixels", {}, 2, {}};
        c.file.infoSize = 12;
        c.file.width = 3;
        c.file.height = 1;
        c.file.bitsPerPixel = 4;
        c.file.palette = {{1, 2, 3}, {4, 5, 6}};
        // The high half of a byte comes first: indexes 0, 1 and 2, and index 2 lies past the two
        // entries.
        c.file.pixels = {0x01, 0x20, 0, 0};
        c.pixels = {{1, 2, 3}, {4, 5, 6}, kBlack};
        cases.push_back(c);
    }
    return cases;
}

void PrintTo(const ColourTableCase& c, std::ostream* out) {
    *out << c.name;
}

class DecodeColourTable : public ::testing::TestWithParam<ColourTableCase> {};

// The pictures have one row, so the length of the pixel list is also the width. The table must
// keep its short size and not be filled up to the depth's count.
TEST_P(DecodeColourTable, MissingEntriesReadAsBlack) {
    const ColourTableCase& c = GetParam();
    const TBitmap bitmap = Decode(c.file.Encode());
    const TBitmap rgb = bitmap.ToRgb24();
    EXPECT_EQ(bitmap.Palette().size(), c.entries);
    ASSERT_EQ(static_cast<std::size_t>(bitmap.Width()), c.pixels.size());
    for (std::size_t x = 0; x < c.pixels.size(); ++x) {
        const auto column = static_cast<std::int32_t>(x);
        EXPECT_EQ(bitmap.Pixel(column, 0), c.pixels[x]) << x;
        EXPECT_EQ(rgb.Pixel(column, 0), c.pixels[x]) << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, DecodeColourTable, ::testing::ValuesIn(ColourTableCases()),
                         [](const auto& test) { return test.param.name; });

// The gap moves the pixels from byte 54 to byte 63. A decoder that took them to start right after
// the headers would read the 0xEE bytes as colours.
TEST(DecodeOffset, PixelsAreFoundThroughTheFileHeadersOffset) {
    bmpgen::BmpFile file = bmpgen::Rgb24(3, 2, TrueColour);
    file.gap = 9;
    bmpgen::Bytes bytes = file.Encode();
    const std::size_t gapStart = 14 + 40;
    for (std::size_t i = gapStart; i < gapStart + 9; ++i) {
        bytes[i] = 0xEE;  // junk that must not be read as pixels
    }
    const TBitmap bitmap = Decode(bytes);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(ToGen(bitmap.Pixel(x, y)), TrueColour(x, y));
        }
    }
}

// The pixels of a large picture (12 MB) lie as far into a cache line in
// memory as in the file, so that the file's read copies line to line.
TEST(DecodeOffset, LargePixelsLieAsFarIntoACacheLineAsInTheFile) {
    struct Row {
        std::uint32_t gap;  // after the 54 bytes of headers
        // The pixels' place in the file modulo 64, which is (54 + gap) % 64: a gap of 10 gives 0
        // and a gap of 75 gives 129 % 64 = 1.
        std::uintptr_t phase;
    };
    for (const Row row : {Row{0, 54}, Row{9, 63}, Row{10, 0}, Row{75, 1}}) {
        SCOPED_TRACE(row.gap);
        bmpgen::BmpFile file = bmpgen::Rgb24(2048, 2048, TrueColour);
        file.gap = row.gap;
        const TBitmap bitmap = Decode(file.Encode());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bitmap.Bits()) % 64, row.phase);
        // The four corners and one inner pixel stand for the 4 million, which would be slow to
        // compare.
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{2047, 0}, std::pair{0, 2047},
                                   std::pair{2047, 2047}, std::pair{1000, 777}}) {
            EXPECT_EQ(ToGen(bitmap.Pixel(x, y)), TrueColour(x, y));
        }
    }
}

TEST(DecodeOffset, StatedSizesThatDisagreeAreIgnored) {
    bmpgen::BmpFile file = bmpgen::Rgb24(3, 2, TrueColour);
    file.fileSizeField = 5;
    file.imageSize = 1;
    file.colorsUsed = 7;  // a suggested table of a true-colour file: not needed to decode
    bmpgen::Bytes bytes = file.Encode();
    bytes.resize(bytes.size() + 100, 0xAB);  // trailing bytes after the pixels
    const TBitmap bitmap = Decode(bytes);
    // The right end of the bottom row, which this bottom-up file stores first: x = 2, y = 1 gives
    // the colour (61, 52, 15).
    EXPECT_EQ(ToGen(bitmap.Pixel(2, 1)), TrueColour(2, 1));
}

TEST(DecodeMasks, FieldsAreScaledToEightBitsRounded) {
    struct Row {
        std::uint32_t mask;
        std::uint32_t value;
        std::uint8_t expected;
    };
    // Expected is value * 255 / max, rounded to nearest, where max is the field's largest value.
    // For mask 0x001F, 16 * 255 / 31 = 131.6 gives 132, where truncation would give 131.
    const Row rows[] = {
        {0x001F, 31, 255},
        {0x001F, 16, 132},
        {0x001F, 1, 8},
        {0x001F, 0, 0},
        {0x07E0, 63, 255},
        {0x07E0, 32, 130},
        {0x000F, 8, 136},
        {0x0001, 1, 255},
        {0x03FF, 1023, 255},
        {0x03FF, 512, 128},
        {0x00FF, 77, 77},
        {0xFFFF, 0x8000, 128},
        {0x1FFFFF, 0x100000, 128},
        {0x1FFFFF, 0x1FFFFF, 255},
    };
    for (const Row& row : rows) {
        // The row's mask is blue; red and green take bits the mask leaves free.
        bmpgen::Masks masks{0, 0, row.mask, 0};
        // The first free bit above the mask: 0x07E0 gives 0x0800, and red then takes 0x1000. Both
        // channels need a bit because a zero colour mask is refused.
        const std::uint32_t above = row.mask << 1 & ~row.mask;
        masks.green = row.mask == 0xFFFF ? 0x10000 : above;
        masks.red = row.mask == 0xFFFF ? 0x20000 : above << 1;
        // 16 bits are enough unless a mask reaches past bit 15, as with 0xFFFF, whose neighbours
        // lie at bits 16 and 17.
        const int bits = (masks.red | masks.green | row.mask) > 0xFFFF ? 32 : 16;
        bmpgen::BmpFile file;
        file.width = 1;
        file.height = 1;
        file.bitsPerPixel = static_cast<std::uint16_t>(bits);
        file.compression = 3;
        file.masks = masks;
        // Moves the value to the mask's lowest bit: 32 under 0x07E0 becomes 0x0400. Red and green
        // stay 0.
        const std::uint32_t word = row.value << std::countr_zero(row.mask);
        file.pixels = bmpgen::PackRows(1, 1, bits, [word](int, int) { return word; });
        const TBitmap bitmap = Decode(file.Encode());
        EXPECT_EQ(bitmap.Pixel(0, 0).blue, row.expected)
            << std::hex << row.mask << " " << row.value;
        const TBitmap rgb = bitmap.ToRgb24();
        EXPECT_EQ(rgb.ScanLine(0)[0], row.expected) << std::hex << row.mask << " " << row.value;
    }
}

// The colour must be the same at alpha 0, 0x80 and 0xFF: it is neither blended nor multiplied by
// alpha.
TEST(DecodeMasks, AlphaIsDropped) {
    const bmpgen::Masks masks{0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    for (std::uint32_t alpha : {0u, 0x80u, 0xFFu}) {
        bmpgen::BmpFile file;
        file.infoSize = 124;
        file.width = 1;
        file.height = 1;
        file.bitsPerPixel = 32;
        file.compression = 3;
        file.masks = masks;
        file.pixels =
            bmpgen::PackRows(1, 1, 32, [alpha](int, int) { return alpha << 24 | 0x102030; });
        EXPECT_EQ(Decode(file.Encode()).Pixel(0, 0), (TRgb{0x10, 0x20, 0x30})) << alpha;
    }
}

TEST(DecodeMasks, HeaderMasksAreIgnoredWithoutBitFieldsCompression) {
    bmpgen::BmpFile file;
    file.infoSize = 108;
    file.width = 1;
    file.height = 1;
    file.bitsPerPixel = 16;
    file.masks = bmpgen::Masks{0xF800, 0x07E0, 0x001F, 0};  // stated, but compression 0
    // The value tells the layouts apart. Read as 5-5-5 it is full red; read with the stated 5-6-5
    // masks it would be (123, 130, 0).
    file.pixels = bmpgen::PackRows(1, 1, 16, [](int, int) { return 0x7C00; });
    const TBitmap bitmap = Decode(file.Encode());
    EXPECT_EQ(bitmap.Pixel(0, 0), (TRgb{255, 0, 0}));  // 5-5-5 red
    // The bitmap must report the masks in use, not the ones the header states.
    EXPECT_EQ(bitmap.Masks(), (TChannelMasks{0x7C00, 0x03E0, 0x001F, 0}));
}

}  // namespace
