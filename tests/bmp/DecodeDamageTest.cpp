/*
 * Checks that the decoder refuses damaged bitmap files, each for the reason that fits its damage,
 * and that its byte budget is exact. Helpers build a small valid file description; a case then
 * changes fields or cuts the encoded bytes, and ReasonOf turns the attempt to decode into a
 * reason, or std::nullopt on success. The cases sit in one table that feeds a parameterised test,
 * and plain tests cover the bases, the budget and empty input.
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

// Three 24-bit pixels take 9 bytes, padded to 12, so the two default rows hold 24 bytes; the cases
// that cut pixels count on these sizes. Only BmpFile and Bytes are brought in from bmpgen, so a
// bare Rgb here is this helper and not the colour type.
BmpFile Rgb(int width = 3, int height = 2) {
    return bmpgen::Rgb24(width, height, TrueColour);
}

// Compression 0 packs plain rows and a nonzero value run-length encodes them, but the number is
// stored as given and not compared with the depth. Indexed(4, 1) uses that to pair 4 bits with the
// method for 8.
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

// The pixels are zeros because the cases built on this look at headers, masks and lengths, not at
// colours. Two rows of two pixels take 8 bytes at 16 bits and 16 bytes at 32.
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

// Keeps the first length bytes, so a cut can be written as a sum of header sizes. A length beyond
// the encoded size would make resize append zeros instead of cutting.
Bytes Cut(const BmpFile& file, std::size_t length) {
    Bytes bytes = file.Encode();
    bytes.resize(length);
    return bytes;
}

// Cuts from the end, where the pixels are. The amount must not exceed the encoded size, or the
// unsigned subtraction wraps round to a huge length.
Bytes CutBy(const BmpFile& file, std::size_t less) {
    Bytes bytes = file.Encode();
    bytes.resize(bytes.size() - less);
    return bytes;
}

// The file is taken by value, so the change edits a copy. Nothing is rebuilt afterwards: a new
// width or height leaves pixels and palette at their old size unless the change replaces them too.
template <typename Change>
Bytes With(BmpFile file, Change change) {
    change(file);
    return file.Encode();
}

// The bytes come from a function, so a file is encoded when its test runs and not while the table
// is built. The name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct DamageCase {
    std::string name;
    std::function<Bytes()> make;
    BmpReason expected;
};

std::ostream& operator<<(std::ostream& out, const DamageCase& c) {
    return out << c.name;
}

// Red has bits 11 to 15, green 5 to 10 and blue 0 to 4: contiguous, disjoint and within 16 bits,
// so cases that use these masks do not fail on the masks themselves.
const bmpgen::Masks k565{0xF800, 0x07E0, 0x001F, 0};

std::vector<DamageCase> DamageCases() {
    using enum BmpReason;
    return {
        // Cut short.
        {"ShorterThanTheFileHeader", [] { return Cut(Rgb(), 13); }, FileHeaderCut},
        {"FileHeaderOnly", [] { return Cut(Rgb(), 14); }, InfoHeaderCut},
        {"InfoSizeCut", [] { return Cut(Rgb(), 16); }, InfoHeaderCut},
        {"InfoHeaderCut", [] { return Cut(Rgb(), 14 + 39); }, InfoHeaderCut},
        {"CoreHeaderCut",
         [] {
             BmpFile f = Rgb();
             f.infoSize = 12;
             // The 12-byte header ends at byte 26, so 25 bytes leave out its last one.
             return Cut(f, 14 + 11);
         },
         InfoHeaderCut},
        {"V5HeaderCut",
         [] {
             BmpFile f = Rgb();
             f.infoSize = 124;
             return Cut(f, 14 + 100);
         },
         InfoHeaderCut},
        {"MasksAfterHeaderCut", [] { return Cut(Fields(16, k565), 14 + 40 + 8); }, MasksCut},
        {"AlphaMaskAfterHeaderCut",
         [] {
             // Compression 6 puts four masks, 16 bytes, after the 40-byte header. Keeping 12
             // leaves red, green and blue whole, so a check that asked for three masks would let
             // this through.
             return Cut(Fields(32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 40, 6), 14 + 40 + 12);
         },
         MasksCut},
        {"ColourTableCut", [] { return Cut(Indexed(8), 14 + 40 + 4 * 100); }, ColourTableCut},
        {"CoreColourTableCut",
         [] {
             BmpFile f = Indexed(4);
             f.infoSize = 12;
             // Entries take 3 bytes under this header: five of the sixteen are kept, and one byte
             // of the sixth.
             return Cut(f, 14 + 12 + 3 * 5 + 1);
         },
         ColourTableCut},
        {"PixelsCutByOneByte", [] { return CutBy(Rgb(), 1); }, PixelsCut},
        {"PixelsCutByARow", [] { return CutBy(Rgb(3, 4), 12); }, PixelsCut},
        {"IndexedPixelsCut", [] { return CutBy(Indexed(1), 1); }, PixelsCut},
        {"BitFieldPixelsCut", [] { return CutBy(Fields(16, k565, 108), 1); }, PixelsCut},
        {"NoPixelsAtAll", [] { return CutBy(Rgb(), 24); }, PixelsCut},
        {"OffsetPastTheEnd", [] { return With(Rgb(), [](BmpFile& f) { f.pixelOffset = 1000; }); },
         PixelOffsetPastEnd},
        {"RleOffsetPastTheEnd",
         [] { return With(Indexed(8, 1), [](BmpFile& f) { f.pixelOffset = 100000; }); },
         PixelOffsetPastEnd},
        // Impossible values.
        {"SignatureBA", [] { return With(Rgb(), [](BmpFile& f) { f.signature[1] = 'A'; }); },
         Signature},
        {"SignatureLowerCase", [] { return With(Rgb(), [](BmpFile& f) { f.signature[0] = 'b'; }); },
         Signature},
        {"Planes0", [] { return With(Rgb(), [](BmpFile& f) { f.planes = 0; }); }, Planes},
        {"Planes2", [] { return With(Rgb(), [](BmpFile& f) { f.planes = 2; }); }, Planes},
        // Values before lengths: the masks that would follow are missing too.
        {"Planes2Width0CutAfterTheHeader",
         [] {
             BmpFile f = Fields(16, k565);
             f.planes = 2;
             f.width = 0;
             // Keeps just the two headers. Planes is expected because the plane count is checked
             // before the width and before the length of the masks.
             return Cut(f, 14 + 40);
         },
         Planes},
        {"CorePlanes3",
         [] {
             return With(Rgb(), [](BmpFile& f) {
                 f.infoSize = 12;
                 f.planes = 3;
             });
         },
         Planes},
        {"InfoSize0", [] { return With(Rgb(), [](BmpFile& f) { f.infoSize = 0; }); },
         InfoHeaderSize},
        {"InfoSize20", [] { return With(Rgb(), [](BmpFile& f) { f.infoSize = 20; }); },
         InfoHeaderSize},
        {"InfoSize200", [] { return With(Rgb(), [](BmpFile& f) { f.infoSize = 200; }); },
         InfoHeaderSize},
        {"InfoSizeHuge", [] { return With(Rgb(), [](BmpFile& f) { f.infoSize = 0xFFFFFFF0u; }); },
         InfoHeaderSize},
        {"Width0", [] { return With(Rgb(), [](BmpFile& f) { f.width = 0; }); }, Width},
        {"CoreWidth0",
         [] {
             return With(Rgb(), [](BmpFile& f) {
                 f.infoSize = 12;
                 f.width = 0;
             });
         },
         Width},
        {"WidthNegative", [] { return With(Rgb(), [](BmpFile& f) { f.width = -3; }); }, Width},
        {"Height0", [] { return With(Rgb(), [](BmpFile& f) { f.height = 0; }); }, Height},
        {"HeightMinimum", [] { return With(Rgb(), [](BmpFile& f) { f.height = INT_MIN; }); },
         Height},
        {"Bits0", [] { return With(Rgb(), [](BmpFile& f) { f.bitsPerPixel = 0; }); }, BitCount},
        {"Bits3", [] { return With(Rgb(), [](BmpFile& f) { f.bitsPerPixel = 3; }); }, BitCount},
        {"Bits48", [] { return With(Rgb(), [](BmpFile& f) { f.bitsPerPixel = 48; }); }, BitCount},
        {"Rle8With4Bits", [] { return With(Indexed(4, 1), [](BmpFile&) {}); }, DepthForCompression},
        {"Rle4With8Bits", [] { return With(Indexed(8, 2), [](BmpFile&) {}); }, DepthForCompression},
        {"Rle8With24Bits", [] { return With(Rgb(), [](BmpFile& f) { f.compression = 1; }); },
         DepthForCompression},
        {"BitFieldsWith24Bits",
         [] {
             return With(Rgb(), [](BmpFile& f) {
                 f.compression = 3;
                 f.masks = k565;
             });
         },
         DepthForCompression},
        {"BitFieldsWith8Bits",
         [] {
             return With(Indexed(8), [](BmpFile& f) {
                 f.compression = 3;
                 f.masks = k565;
             });
         },
         DepthForCompression},
        {"JpegUnder40", [] { return With(Rgb(), [](BmpFile& f) { f.compression = 4; }); },
         Compression},
        {"PngUnder40", [] { return With(Rgb(), [](BmpFile& f) { f.compression = 5; }); },
         Compression},
        {"Rle24With8Bits",
         [] {
             return With(Indexed(8, 1), [](BmpFile& f) {
                 // The meaning of 4 depends on the header: run-length data of 24-bit pixels under
                 // 64 bytes, JPEG under 40. So the method is known here and the 8-bit depth is
                 // refused.
                 f.infoSize = 64;
                 f.compression = 4;
             });
         },
         DepthForCompression},
        {"HuffmanUnder64",
         [] {
             return With(Indexed(1), [](BmpFile& f) {
                 // Under this header 3 means Huffman coding and not bit-fields, so the method
                 // itself is refused and not the depth.
                 f.infoSize = 64;
                 f.compression = 3;
             });
         },
         Compression},
        {"BitFieldsUnder64", [] { return With(Fields(16, k565, 64), [](BmpFile&) {}); },
         Compression},
        {"Compression7", [] { return With(Rgb(), [](BmpFile& f) { f.compression = 7; }); },
         Compression},
        {"CompressionHuge",
         [] { return With(Rgb(), [](BmpFile& f) { f.compression = 0xFFFFFFFFu; }); }, Compression},
        {"TopDownRle8", [] { return With(Indexed(8, 1), [](BmpFile& f) { f.height = -3; }); },
         TopDownRle},
        {"TopDownRle4", [] { return With(Indexed(4, 2), [](BmpFile& f) { f.height = -3; }); },
         TopDownRle},
        {"TopDownRle24",
         [] {
             BmpFile f = Rgb();
             f.infoSize = 64;
             f.compression = 4;
             f.height = -2;
             // An end-of-bitmap code alone is complete run-length data, which leaves the negative
             // height as the only thing wrong.
             f.pixels = {0, 1};
             return f.Encode();
         },
         TopDownRle},
        {"RedMaskZero",
         [] {
             // A colour channel needs at least one bit. A zero alpha mask is accepted, as k565
             // shows.
             return Fields(16, {0, 0x07E0, 0x001F, 0}).Encode();
         },
         Masks},
        {"BlueMaskZero",
         [] {
             return Fields(32, {0xFF0000, 0xFF00, 0, 0}, 108).Encode();
         },
         Masks},
        {"MasksOverlap",
         [] {
             // Green reaches up to bit 11, which red also claims.
             return Fields(16, {0xF800, 0x0FE0, 0x001F, 0}).Encode();
         },
         Masks},
        {"AlphaOverlaps",
         [] {
             // Alpha covers bits 0 to 8, so it shares all of blue and the lowest bit of green.
             return Fields(32, {0xFF0000, 0xFF00, 0xFF, 0x1FF}, 56).Encode();
         },
         Masks},
        {"MaskNotContiguous",
         [] {
             // Red has bits 11 to 15 and also bit 0. Blue gives up bit 0 so that nothing overlaps
             // and only the gap can be refused.
             return Fields(16, {0xF801, 0x07E0, 0x001E, 0}).Encode();
         },
         Masks},
        {"AlphaNotContiguous",
         [] {
             return Fields(32, {0xFF0000, 0xFF00, 0xFF, 0x81000000}, 124).Encode();
         },
         Masks},
        {"Mask16BitsTooWide",
         [] {
             return Fields(16, {0x1F0000, 0x07E0, 0x001F, 0}).Encode();
         },
         Masks},
        {"OffsetZero", [] { return With(Rgb(), [](BmpFile& f) { f.pixelOffset = 0; }); },
         PixelOffsetInHeaders},
        {"OffsetInsideTheHeader",
         [] { return With(Rgb(), [](BmpFile& f) { f.pixelOffset = 14 + 39; }); },
         PixelOffsetInHeaders},
        {"OffsetInsideTheMasks",
         [] { return With(Fields(16, k565), [](BmpFile& f) { f.pixelOffset = 14 + 40 + 4; }); },
         PixelOffsetInHeaders},
        {"OverTheCap",
         [] {
             // 32768 by 8193 is one row more than 2 to the power of 28 pixels. The file still
             // carries 24 bytes of them, so OverBudget instead of PixelsCut shows that the budget
             // is checked before the data's length.
             return With(Rgb(), [](BmpFile& f) {
                 f.width = 1 << 15;
                 f.height = (1 << 13) + 1;
             });
         },
         OverBudget},
        {"HugeBoth",
         [] {
             // At 3 bytes a pixel, twice, this comes to about 2.8e19 bytes, more than an unsigned
             // 64-bit count can hold (about 1.8e19). The answer must still be OverBudget.
             return With(Rgb(), [](BmpFile& f) {
                 f.width = INT_MAX;
                 f.height = INT_MAX;
             });
         },
         OverBudget},
        {"HugeTopDown",
         [] {
             // The lowest height that can be negated in an int; INT_MIN cannot, and HeightMinimum
             // expects it to be refused as Height.
             return With(Rgb(), [](BmpFile& f) {
                 f.width = INT_MAX;
                 f.height = -INT_MAX;
             });
         },
         OverBudget},
        {"HugeRle",
         [] {
             // The length of run-length data says little about the picture's size: these few codes
             // claim 2 to the power of 40 pixels.
             return With(Indexed(8, 1), [](BmpFile& f) {
                 f.width = 1 << 20;
                 f.height = 1 << 20;
             });
         },
         OverBudget},
    };
}

class DecodeDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DecodeDamage, IsRefusedByItsOwnCheck) {
    const DamageCase& c = GetParam();
    EXPECT_EQ(ReasonOf(c.make()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(EachKind, DecodeDamage, ::testing::ValuesIn(DamageCases()),
                         [](const auto& test) { return test.param.name; });

TEST(DecodeDamage, TheUndamagedBasesDecode) {
    // So that each case above fails for its own damage, not for its base.
    EXPECT_EQ(ReasonOf(Rgb().Encode()), std::nullopt);
    EXPECT_EQ(ReasonOf(Indexed(1).Encode()), std::nullopt);
    EXPECT_EQ(ReasonOf(Indexed(8).Encode()), std::nullopt);
    EXPECT_EQ(ReasonOf(Indexed(8, 1).Encode()), std::nullopt);
    EXPECT_EQ(ReasonOf(Indexed(4, 2).Encode()), std::nullopt);
    EXPECT_EQ(ReasonOf(Fields(16, k565).Encode()), std::nullopt);
    EXPECT_EQ(ReasonOf(Fields(16, k565, 108).Encode()), std::nullopt);
    EXPECT_EQ(ReasonOf(Fields(32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 40, 6).Encode()),
              std::nullopt);
    BmpFile core = Indexed(4);
    core.infoSize = 12;
    EXPECT_EQ(ReasonOf(core.Encode()), std::nullopt);
}

TEST(DecodeLimits, TheBudgetCountsTheBitmapAndItsTwentyFourBitFormInBytes) {
    // 24 bits: 300 bytes a row, twice. 8 bits: 100 and 300. Width 1 at 8 bits:
    // each row padded to 4 bytes in both forms.
    const struct {
        Bytes bytes;
        std::uint64_t cost;
    } cases[] = {
        {Rgb(100, 100).Encode(), 60000},
        {With(Indexed(8),
              [](BmpFile& f) {
                  f.width = 100;
                  f.height = 100;
                  // The base holds 5 by 3 pixels, so they are replaced to match the new size.
                  // Cost: 100 rows of 100 + 300 bytes.
                  f.pixels.assign(100 * 100, 0);
              }),
         40000},
        {With(Indexed(8),
              [](BmpFile& f) {
                  f.width = 1;
                  f.height = 1000;
                  // One pixel takes 1 byte in the file's form and 3 in the other. Without the
                  // padding the cost would come out as 4000, not 8000.
                  f.pixels.assign(4 * 1000, 0);
              }),
         8000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReasonOf(c.bytes, BmpLimits{c.cost}), std::nullopt) << c.cost;
        EXPECT_EQ(ReasonOf(c.bytes, BmpLimits{c.cost - 1}), BmpReason::OverBudget) << c.cost;
    }
    try {
        Decode(cases[0].bytes, BmpLimits{59999});
        // Without this a decode that throws nothing would skip the catch block and pass.
        ADD_FAILURE() << "decoded over the budget";
    } catch (const BmpError& error) {
        EXPECT_EQ(error.BytesNeeded(), 60000u);
        EXPECT_EQ(error.BytesAllowed(), 59999u);
    }
}

// No bytes at all count as an empty picture, whereas the 13 bytes of ShorterThanTheFileHeader are
// refused as a cut file.
TEST(DecodeLimits, EmptySourceIsAnEmptyBitmap) {
    const TBitmap bitmap = Decode({});
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 0);
}

}  // namespace
