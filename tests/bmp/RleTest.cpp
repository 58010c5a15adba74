/*
 * Checks how run-length data is decoded, including codes that leave the picture, stop too early or
 * leave pixels unwritten. RleFile wraps hand-written codes in a file, and the indexed cases are
 * compared as rows of digits that stand for entries of kTable. The later tests cover 24-bit runs
 * and a missing table, then send larger pictures through the writer's encoder and back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Decode.h"

namespace {

using bmpgen::Bytes;

// Colour index 0 is not black, so that unwritten pixels show as the table's first colour.
const std::vector<bmpgen::Rgb> kTable = {{200, 100, 50}, {1, 2, 3},    {4, 5, 6},
                                         {7, 8, 9},      {10, 11, 12}, {13, 14, 15}};

// The compression number follows from the depth: 1 for 8 bits, 2 for 4 bits, otherwise 4. The
// 24-bit form needs the 64-byte header, since 4 means something else under the 40-byte one, and it
// has no colour table.
bmpgen::BmpFile RleFile(int bits, int width, int height, Bytes codes) {
    bmpgen::BmpFile file;
    file.width = width;
    file.height = height;
    file.bitsPerPixel = static_cast<std::uint16_t>(bits);
    file.compression = bits == 8 ? 1 : bits == 4 ? 2 : 4;
    if (bits == 24) {
        file.infoSize = 64;
    } else {
        file.palette = kTable;
    }
    file.pixels = std::move(codes);
    return file;
}

// The strings also set the picture's size, so there must be at least one and they must have the
// same length.
struct RleCase {
    std::string name;
    int bits;
    Bytes codes;
    std::vector<std::string>
        expected;  // colour indexes, top row first; the data starts at the bottom
};

std::ostream& operator<<(std::ostream& out, const RleCase& c) {
    return out << c.name;
}

// A count and a value make a run. After a zero, 0 ends the line, 1 ends the bitmap, 2 moves right
// and up by the next two bytes, and 3 or more announces that many literal pixels, padded to an
// even number of bytes. In the first case 2,1 and 2,2 give the bottom row 1122, 4,3 gives 3333,
// and 1,4 and 2,5 give 455 with the last pixel left at 0.
std::vector<RleCase> IndexedCases() {
    // Pixels past the right edge are dropped and do not wrap: 6,1 in a row of 4 gives 1111, and
    // the 2,2 after it writes nothing until the line ends. A literal stretch that is too long is
    // still read to its end, filler included, so the next code is found. At 4 bits a run
    // alternates the halves of its byte: 3,0x12 gives 1, 2, 1.
    return {
        {"RunsEndOfLineEndOfBitmap",
         8,
         {2, 1, 2, 2, 0, 0, 4, 3, 0, 0, 1, 4, 2, 5, 0, 1},
         {"4550", "3333", "1122"}},
        {"AbsoluteOddCountIsPadded",
         8,
         {0, 3, 1, 2, 3, 0xEE, 1, 4, 0, 0, 0, 4, 5, 4, 3, 2, 0, 1},
         {"0000", "5432", "1234"}},
        {"DeltaSkipsPixelsAndRows",
         8,
         {1, 1, 0, 2, 2, 1, 1, 2, 0, 0, 2, 3, 0, 1},
         {"3300", "0002", "1000"}},
        {"RunPastTheRowIsCutThere", 8, {6, 1, 2, 2, 0, 0, 1, 3, 0, 1}, {"0000", "3000", "1111"}},
        {"AbsolutePastTheRowIsCutThere",
         8,
         {1, 5, 0, 5, 1, 2, 3, 4, 5, 0, 0, 0, 1, 1},
         {"0000", "1000", "5123"}},
        {"MissingEndOfBitmap", 8, {4, 2, 0, 0, 2, 3}, {"0000", "3300", "2222"}},
        {"DataPastTheLastRow",
         8,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 1, 0, 1},
         {"0000", "0000", "0000"}},
        {"DeltaPastTheTopEndsThePicture",
         8,
         {4, 1, 0, 2, 0, 9, 4, 2, 0, 1},
         {"0000", "0000", "1111"}},
        {"DeltaPastTheRightEndStaysInTheRow",
         8,
         {0, 2, 200, 0, 1, 5, 0, 0, 1, 4, 0, 1},
         {"0000", "4000", "0000"}},
        {"AbsoluteCutByTheEndOfData", 8, {0, 4, 1, 2}, {"0000", "0000", "1200"}},
        {"RunCutByTheEndOfData", 8, {2, 1, 3}, {"0000", "0000", "1100"}},
        {"NoData", 8, {}, {"0000", "0000", "0000"}},
        {"EndOfBitmapFirst", 8, {0, 1, 4, 1}, {"0000", "0000", "0000"}},
        {"Rle4RunAlternatesNibbles", 4, {3, 0x12, 0, 0, 4, 0x33, 0, 1}, {"0000", "3333", "1210"}},
        {"Rle4AbsoluteOddCountIsPadded",
         4,
         {0, 3, 0x12, 0x30, 1, 0x44, 0, 1},
         {"0000", "0000", "1234"}},
        {"Rle4RunPastTheRow",
         4,
         {9, 0x45, 0, 0, 0, 5, 0x12, 0x34, 0x50, 0, 1},
         {"0000", "1234", "4545"}},
        {"Rle4DeltaAndMissingEnd", 4, {0, 2, 1, 1, 2, 0x55}, {"0000", "0550", "0000"}},
    };
}

class RleIndexed : public ::testing::TestWithParam<RleCase> {};

// Data that is cut or runs too far is no error here: what was decoded stays, and the rest shows as
// index 0.
TEST_P(RleIndexed, DecodesWhatIsValid) {
    const RleCase& c = GetParam();
    const int height = static_cast<int>(c.expected.size());
    const int width = static_cast<int>(c.expected[0].size());
    const TBitmap bitmap = Decode(RleFile(c.bits, width, height, c.codes).Encode());
    ASSERT_EQ(bitmap.BitsPerPixel(), c.bits);
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const TRgb colour = bitmap.Pixel(x, y);
            std::size_t index = 0;
            // Turns the colour back into its index, which works because the table's colours all
            // differ. A colour that is not in the table becomes a question mark, so it cannot
            // match.
            while (index < kTable.size() && ToGen(colour) != kTable[index]) {
                ++index;
            }
            row += index < kTable.size() ? static_cast<char>('0' + index) : '?';
        }
        EXPECT_EQ(row, c.expected[static_cast<std::size_t>(y)]) << "row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, RleIndexed, ::testing::ValuesIn(IndexedCases()),
                         [](const auto& test) { return test.param.name; });

TEST(Rle24, RunsAbsoluteAndUnwrittenBlack) {
    // Bottom row: a run of 2 and an absolute stretch of 3 pixels (9 bytes + 1 filler).
    // Middle row: a delta leaves it and the start of the top row unwritten.
    const Bytes codes = {2, 10,   20, 30, 0, 3, 1, 2, 3, 4,  5,  6,  7, 8,
                         9, 0xEE, 0,  0,  0, 2, 2, 1, 1, 40, 50, 60, 0, 1};
    const TBitmap bitmap = Decode(RleFile(24, 5, 3, codes).Encode());
    // Colours are stored as blue, green, red: the bytes 10, 20, 30 read as red 30, green 20, blue
    // 10.
    EXPECT_EQ(bitmap.Pixel(0, 2), (TRgb{30, 20, 10}));
    EXPECT_EQ(bitmap.Pixel(1, 2), (TRgb{30, 20, 10}));
    EXPECT_EQ(bitmap.Pixel(2, 2), (TRgb{3, 2, 1}));
    EXPECT_EQ(bitmap.Pixel(3, 2), (TRgb{6, 5, 4}));
    EXPECT_EQ(bitmap.Pixel(4, 2), (TRgb{9, 8, 7}));
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(bitmap.Pixel(x, 1), TRgb{}) << x;
    }
    EXPECT_EQ(bitmap.Pixel(1, 0), TRgb{});
    EXPECT_EQ(bitmap.Pixel(2, 0), (TRgb{60, 50, 40}));
    EXPECT_EQ(bitmap.Pixel(3, 0), TRgb{});
}

// The second run has two of its three colour bytes. It must write nothing, not a colour made up
// from part of the data.
TEST(Rle24, RunCutInsideItsColour) {
    const TBitmap bitmap = Decode(RleFile(24, 2, 1, {1, 9, 9, 9, 2, 7, 7}).Encode());
    EXPECT_EQ(bitmap.Pixel(0, 0), (TRgb{9, 9, 9}));
    EXPECT_EQ(bitmap.Pixel(1, 0), TRgb{});
}

// Codes 1,0 write one pixel with index 0 and 0,1 ends the bitmap, so both written and unwritten
// pixels are looked up in an empty table.
TEST(RleIndexed, WithoutATableUnwrittenPixelsAreBlack) {
    bmpgen::BmpFile file = RleFile(8, 3, 1, {1, 0, 0, 1});
    file.palette.clear();
    const TBitmap bitmap = Decode(file.Encode());
    EXPECT_TRUE(bitmap.Palette().empty());
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(bitmap.Pixel(x, 0), TRgb{});
    }
}

TEST(RleIndexed, EncodedPicturesRoundTrip) {
    // A larger picture through the writer's encoder: long runs split at 255, absolute stretches.
    const int width = 600;
    const int height = 7;
    // Even rows start with 400 equal pixels, more than a one-byte count can hold. In odd rows the
    // index changes at each pixel, which leaves no runs. The results stay below 6, the size of
    // kTable.
    auto index = [](int x, int y) -> std::uint32_t {
        return y % 2 == 0 ? (x < 400 ? 1u : static_cast<std::uint32_t>(x % 6))
                          : static_cast<std::uint32_t>((x * 7 + y) % 6);
    };
    for (int bits : {4, 8}) {
        bmpgen::BmpFile file =
            RleFile(bits, width, height, bmpgen::EncodeRle(width, height, bits, index));
        const TBitmap bitmap = Decode(file.Encode());
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                ASSERT_EQ(ToGen(bitmap.Pixel(x, y)), kTable[index(x, y)])
                    << bits << " bits, " << x << "," << y;
            }
        }
    }
}

TEST(RleIndexed, SectionsLongerThanTheReadWindow) {
    // About 160 KiB of codes, nearly all absolute stretches, so that codes
    // straddle the pieces in which the section is read.
    const int width = 251;
    const int height = 640;
    // Neighbours in a row differ by 1 or 2 modulo 6, so no two are equal and there are no runs to
    // shorten the data.
    auto index = [](int x, int y) -> std::uint32_t {
        return static_cast<std::uint32_t>(x * 7 + y * 3 + x / 5) % 6;
    };
    bmpgen::BmpFile file = RleFile(8, width, height, bmpgen::EncodeRle(width, height, 8, index));
    // Guards the test's purpose: with shorter data it could pass without the section being read in
    // several pieces.
    ASSERT_GT(file.pixels.size(), 150000u);
    const TBitmap bitmap = Decode(file.Encode());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            ASSERT_EQ(ToGen(bitmap.Pixel(x, y)), kTable[index(x, y)]) << x << "," << y;
        }
    }
}

}  // namespace
