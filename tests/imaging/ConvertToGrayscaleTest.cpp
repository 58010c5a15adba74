// ConvertToGrayscale through the bitmap interface: what it may ask of the
// bitmap and when, which bytes it touches, and the values it stores.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <set>
#include <vector>

#include "imaging/ConvertToGrayscale.h"
#include "imaging/ExtendedReference.h"
#include "platform/bitmap/TBitmap.h"

static_assert(ScanLineBitmap<TBitmap>);
static_assert(!ScanLineBitmap<const TBitmap>);  // the conversion writes

namespace {

constexpr std::uint8_t kCanary = 0xA5;

// Rows stored bottom-up with real filler up to a multiple of 4 bytes and a
// guard area after the last row, all set to a canary; records what the
// conversion asks for. Width() may report a width of its own for each row: the
// width of the row whose address was asked for last, as a bitmap whose rows
// differed would.
class TestBitmap {
  public:
    TestBitmap(std::int32_t width, std::int32_t height)
        : width_(width),
          height_(height),
          stride_(width > 0 ? (3 * static_cast<std::size_t>(width) + 3) / 4 * 4 : 4),
          bytes_(stride_ * static_cast<std::size_t>(std::max(height, 1)) + 16, kCanary) {
        widthReadsByRow.assign(static_cast<std::size_t>(std::max(height, 0)), 0);
        for (std::int32_t r = 0; r < height_; ++r) {
            std::fill_n(Row(r), 3 * static_cast<std::size_t>(std::max(width_, 0)), 0x40);
        }
    }

    std::int32_t Height() {
        ++heightCalls;
        return height_;
    }
    std::int32_t Width() {
        ++widthCalls;
        if (currentRow_ < 0) {
            return width_;
        }
        ++widthReadsByRow[static_cast<std::size_t>(currentRow_)];
        return widthsByRow.empty() ? width_ : widthsByRow[static_cast<std::size_t>(currentRow_)];
    }
    std::uint8_t* ScanLine(std::int32_t row) {
        rowsAsked.push_back(row);
        heightReadsBeforeRow.push_back(heightCalls);
        // A row outside the bitmap is recorded, and answered with row 0 so
        // that the test can report it instead of writing out of bounds.
        currentRow_ = row >= 0 && row < height_ ? row : 0;
        return Row(currentRow_);
    }

    std::uint8_t* Row(std::int32_t row) {
        return bytes_.data() + stride_ * static_cast<std::size_t>(std::max(height_, 1) - 1 - row);
    }
    void SetPixel(std::int32_t x, std::int32_t y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::uint8_t* p = Row(y) + 3 * x;
        p[0] = b;
        p[1] = g;
        p[2] = r;
    }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    std::size_t Stride() const { return stride_; }

    int heightCalls = 0;
    std::size_t widthCalls = 0;
    std::vector<std::int32_t> rowsAsked;
    std::vector<int> heightReadsBeforeRow;  // for each ScanLine call
    std::vector<int> widthReadsByRow;       // while that row was the last one asked
    std::vector<std::int32_t> widthsByRow;  // empty: Width() is the width given

  private:
    std::int32_t width_, height_;
    std::int32_t currentRow_ = -1;
    std::size_t stride_;
    std::vector<std::uint8_t> bytes_;
};

struct ColourCase {
    std::uint8_t red, green, blue, gray;
};

TEST(ConvertToGrayscale, KnownColours) {
    const ColourCase cases[] = {
        {255, 255, 255, 255}, {0, 0, 0, 0},    {255, 0, 0, 76},
        {0, 255, 0, 150},     {0, 0, 255, 28}, {0, 10, 10, 6},
    };
    const auto n = static_cast<std::int32_t>(std::size(cases));
    TestBitmap bitmap(n, 1);
    for (std::int32_t x = 0; x < n; ++x) {
        bitmap.SetPixel(x, 0, cases[x].red, cases[x].green, cases[x].blue);
    }
    ConvertToGrayscale(bitmap);
    for (std::int32_t x = 0; x < n; ++x) {
        const std::uint8_t* p = bitmap.Row(0) + 3 * x;
        EXPECT_EQ(p[2], cases[x].gray) << "pixel " << x;
        EXPECT_EQ(p[1], cases[x].gray) << "pixel " << x;
        EXPECT_EQ(p[0], cases[x].gray) << "pixel " << x;
    }
}

TEST(ConvertToGrayscale, NeutralGraysDarkerByOneForExactlyTheseLevels) {
    const std::set<int> darker = {7,   14,  15,  21,  27,  28,  30,  41,  42,  54,  55,  56,
                                  57,  60,  82,  83,  84,  97,  107, 108, 109, 110, 112, 114,
                                  120, 139, 145, 164, 166, 168, 189, 191, 193, 194, 214, 215,
                                  216, 218, 220, 224, 228, 239, 240, 241, 243, 245, 249, 253};
    ASSERT_EQ(darker.size(), 48u);
    // One row long enough for the vector kernels, a short one for the tail code.
    for (const std::int32_t width : {256, 1}) {
        for (int start = 0; start < 256; start += width) {
            TestBitmap bitmap(width, 1);
            for (std::int32_t x = 0; x < width; ++x) {
                const auto k = static_cast<std::uint8_t>(start + x);
                bitmap.SetPixel(x, 0, k, k, k);
            }
            ConvertToGrayscale(bitmap);
            for (std::int32_t x = 0; x < width; ++x) {
                const int k = start + x;
                const int expected = darker.count(k) != 0 ? k - 1 : k;
                ASSERT_EQ(bitmap.Row(0)[3 * x], expected) << "gray " << k;
            }
        }
    }
}

// Random colours on an odd width (filler after every row), rows bottom-up and
// all different: each pixel gets the reference value in all three bytes and
// no byte outside the pixels changes.
TEST(ConvertToGrayscale, ConvertsEveryPixelAndKeepsTheFiller) {
    std::mt19937 rng(42);
    for (const std::int32_t width : {1, 5, 7, 33, 67}) {
        SCOPED_TRACE(width);
        const std::int32_t height = 4;
        TestBitmap bitmap(width, height);
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < width; ++x) {
                bitmap.SetPixel(x, y, rng() & 255, rng() & 255, rng() & 255);
            }
        }
        const std::vector<std::uint8_t> before = bitmap.Bytes();
        ConvertToGrayscale(bitmap);
        const std::vector<std::uint8_t>& after = bitmap.Bytes();
        const std::size_t pixelBytes = 3 * static_cast<std::size_t>(width);
        for (std::size_t i = 0; i < after.size(); ++i) {
            const std::size_t row = i / bitmap.Stride(), col = i % bitmap.Stride();
            if (row >= static_cast<std::size_t>(height) || col >= pixelBytes) {
                ASSERT_EQ(after[i], kCanary) << "byte " << i;
                continue;
            }
            const std::size_t px = i - col % 3;
            const std::uint8_t expected =
                imaging::ReferenceGray(before[px + 2], before[px + 1], before[px]);
            ASSERT_EQ(after[i], expected) << "byte " << i;
        }
    }
}

struct SizeCase {
    std::int32_t width, height;
};

TEST(ConvertToGrayscale, EmptyAndNegativeSizesLeaveEverythingUntouched) {
    const SizeCase cases[] = {{0, 3}, {4, 0}, {-1, 3}, {4, -2}, {0, 0}};
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        TestBitmap bitmap(c.width, c.height);
        if (c.width <= 0) {
            // Something to spoil in the first row, should the row be converted.
            bitmap.Row(0)[0] = 200;
            bitmap.Row(0)[1] = 10;
        }
        const std::vector<std::uint8_t> before = bitmap.Bytes();
        ConvertToGrayscale(bitmap);
        EXPECT_EQ(bitmap.Bytes(), before);
        EXPECT_EQ(bitmap.heightCalls, 1);
        if (c.height <= 0) {
            EXPECT_EQ(bitmap.widthCalls, 0u);
            EXPECT_TRUE(bitmap.rowsAsked.empty());
        }
    }
}

// What the routine may ask of the bitmap: Height once, before the first row;
// then rows 0 to Height - 1, top first, each once, nothing outside them; and
// the width read again for every row, after its address (the width of the
// row before would convert the wrong number of pixels).
TEST(ConvertToGrayscale, AsksTheBitmapOnlyWhatItMay) {
    struct Case {
        std::int32_t width, height;
        std::vector<std::int32_t> widthsByRow;
    };
    const Case cases[] = {{3, 4, {}}, {1, 1, {}}, {67, 3, {}}, {40, 5, {40, 2, 0, -3, 35}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        TestBitmap bitmap(c.width, c.height);
        bitmap.widthsByRow = c.widthsByRow;
        ConvertToGrayscale(bitmap);
        EXPECT_EQ(bitmap.heightCalls, 1);
        std::vector<std::int32_t> everyRow(static_cast<std::size_t>(c.height));
        std::iota(everyRow.begin(), everyRow.end(), 0);
        EXPECT_EQ(bitmap.rowsAsked, everyRow);
        EXPECT_EQ(bitmap.heightReadsBeforeRow, std::vector<int>(everyRow.size(), 1));
        for (std::int32_t r = 0; r < c.height; ++r) {
            EXPECT_GE(bitmap.widthReadsByRow[static_cast<std::size_t>(r)], 1) << "row " << r;
        }
    }
}

// The width is read afresh for every row: a width that changes between rows
// is followed row by row, rows with a width of 0 or less are skipped.
TEST(ConvertToGrayscale, ReadsTheWidthAtTheStartOfEveryRow) {
    const std::int32_t full = 40;
    TestBitmap bitmap(full, 5);
    for (std::int32_t y = 0; y < 5; ++y) {
        for (std::int32_t x = 0; x < full; ++x) {
            bitmap.SetPixel(x, y, 255, 0, 0);  // red: 76 once converted
        }
    }
    bitmap.widthsByRow = {full, 2, 0, -3, 35};
    ConvertToGrayscale(bitmap);
    const std::int32_t converted[] = {full, 2, 0, 0, 35};
    for (std::int32_t y = 0; y < 5; ++y) {
        for (std::int32_t x = 0; x < full; ++x) {
            const std::uint8_t* p = bitmap.Row(y) + 3 * x;
            const bool gray = x < converted[y];
            ASSERT_EQ(p[0], gray ? 76 : 0) << "row " << y << " pixel " << x;
            ASSERT_EQ(p[2], gray ? 76 : 255) << "row " << y << " pixel " << x;
        }
    }
}

// The platform's bitmap, stored bottom-up: row 0 of ScanLine is the top.
TEST(ConvertToGrayscale, WorksOnThePlatformBitmap) {
    TBitmap bitmap = TBitmap::Create(7, 3, 24, TBitmap::RowOrder::BottomUp);
    for (std::int32_t y = 0; y < 3; ++y) {
        for (std::int32_t x = 0; x < 7; ++x) {
            std::uint8_t* p = bitmap.ScanLine(y) + 3 * x;
            p[0] = static_cast<std::uint8_t>(40 * y + x);
            p[1] = static_cast<std::uint8_t>(90 + 3 * x);
            p[2] = static_cast<std::uint8_t>(250 - 60 * y);
        }
    }
    std::vector<std::uint8_t> expected;
    for (std::int32_t y = 0; y < 3; ++y) {
        for (std::int32_t x = 0; x < 7; ++x) {
            const TRgb in = bitmap.Pixel(x, y);
            expected.push_back(imaging::ReferenceGray(in.red, in.green, in.blue));
        }
    }
    ConvertToGrayscale(bitmap);
    for (std::int32_t y = 0; y < 3; ++y) {
        for (std::int32_t x = 0; x < 7; ++x) {
            const std::uint8_t v = expected[static_cast<std::size_t>(7 * y + x)];
            EXPECT_EQ(bitmap.Pixel(x, y), (TRgb{v, v, v})) << x << "," << y;
        }
    }
}

}  // namespace
