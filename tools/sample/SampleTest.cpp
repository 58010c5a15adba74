// The sample picture: fits a picture area, loads with our loader exactly as
// drawn, and shows what the exact gray conversion does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "app/policy/PictureBudget.h"
#include "imaging/ExtendedReference.h"
#include "platform/bitmap/TBitmap.h"
#include "tests/support/TempFolder.h"
#include "tools/sample/SamplePicture.h"

namespace {

TEST(SamplePicture, IsSmallerThanAPictureArea) {
    EXPECT_LT(sample::kWidth, 257);
    EXPECT_LT(sample::kHeight, 249);
}

TEST(SamplePicture, LoadsAsDrawn) {
    const TempFolder folder("sample");
    const std::filesystem::path file = folder / "a07.BMP";
    // ColourAt is handed over as the pixel source, and the loop below asks the same function
    // again, so no stored copy of the picture is needed.
    ASSERT_TRUE(
        bmpgen::WriteRgb24(file.string(), sample::kWidth, sample::kHeight, sample::ColourAt));
    TBitmap bitmap;
    bitmap.LoadFromFile(file.string(), kPictureBudgetBytes);
    ASSERT_EQ(bitmap.Width(), sample::kWidth);
    ASSERT_EQ(bitmap.Height(), sample::kHeight);
    ASSERT_EQ(bitmap.BitsPerPixel(), 24);
    for (int y = 0; y < sample::kHeight; ++y) {
        for (int x = 0; x < sample::kWidth; ++x) {
            const bmpgen::Rgb want = sample::ColourAt(x, y);
            const TRgb got = bitmap.Pixel(x, y);
            // An ASSERT, so the first differing pixel ends the test and not each of 48000 reports
            // its own failure.
            ASSERT_EQ(got, (TRgb{want.red, want.green, want.blue})) << x << "," << y;
        }
    }
}

TEST(SamplePicture, HasColourfulPartsAndColoursWhereTheExactGrayShows) {
    std::set<std::uint32_t> colours;
    std::set<std::uint32_t> belowExactSum;
    bool hasTheTealTen = false;
    for (int y = 0; y < sample::kHeight; ++y) {
        for (int x = 0; x < sample::kWidth; ++x) {
            const bmpgen::Rgb c = sample::ColourAt(x, y);
            // Packs the colour as 0xRRGGBB, so the patch (7, 7, 7) becomes 0x070707, the form
            // looked up below.
            const std::uint32_t key = (c.red << 16) | (c.green << 8) | c.blue;
            colours.insert(key);
            const std::uint8_t gray = imaging::ReferenceGray(c.red, c.green, c.blue);
            // The integer division drops the fraction: for (0, 10, 10) it gives 7, while
            // ReferenceGray gives 6, so that colour is collected.
            if (gray != imaging::HundredfoldSum(c.red, c.green, c.blue) / 100) {
                belowExactSum.insert(key);
            }
            hasTheTealTen = hasTheTealTen || c == bmpgen::Rgb{0, 10, 10};
        }
    }
    // The gray ramp gives 240 colours and the patches at most 8 more, so over 250 must come from
    // the discs and the rainbow.
    EXPECT_GT(colours.size(), 500u);
    // The set counts each colour once, however many pixels have it. The eight patches alone can
    // reach 8, and colours of the scene may add to them.
    EXPECT_GE(belowExactSum.size(), 8u);
    EXPECT_TRUE(belowExactSum.count(0x070707) && belowExactSum.count(0x0E0E0E) &&
                belowExactSum.count(0x0F0F0F));
    EXPECT_TRUE(hasTheTealTen);
    EXPECT_EQ(imaging::ReferenceGray(0, 10, 10), 6);
}

}  // namespace
