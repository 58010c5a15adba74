#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>
#include <utility>

#include "platform/bitmap/TBitmap.h"

namespace {

TBitmap Filled24(int width, int height, TBitmap::RowOrder order) {
    TBitmap bitmap = TBitmap::Create(width, height, 24, order);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<std::uint8_t>(x);          // blue
            row[3 * x + 1] = static_cast<std::uint8_t>(y);      // green
            row[3 * x + 2] = static_cast<std::uint8_t>(x + y);  // red
        }
    }
    return bitmap;
}

TEST(Bitmap, EmptyByDefault) {
    const TBitmap bitmap;
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 0);
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.SizeInBytes(), 0u);
}

TEST(Bitmap, RowsArePaddedToFourBytes) {
    struct Row {
        int width;
        int bits;
        std::size_t stride;
    };
    for (const Row& r :
         {Row{1, 1, 4}, Row{33, 1, 8}, Row{3, 2, 4}, Row{17, 2, 8}, Row{9, 4, 8}, Row{5, 8, 8},
          Row{3, 16, 8}, Row{1, 24, 4}, Row{5, 24, 16}, Row{4, 24, 12}, Row{3, 32, 12}}) {
        EXPECT_EQ(TBitmap::StrideFor(r.width, r.bits), r.stride) << r.width << "x" << r.bits;
        EXPECT_EQ(TBitmap::Create(r.width, 2, r.bits).SizeInBytes(), 2 * r.stride);
    }
}

TEST(Bitmap, ScanLineZeroIsTheTopRowInEitherOrder) {
    for (const auto order : {TBitmap::RowOrder::TopDown, TBitmap::RowOrder::BottomUp}) {
        TBitmap bitmap = TBitmap::Create(2, 3, 24, order);
        bitmap.ScanLine(0)[0] = 11;
        bitmap.ScanLine(2)[0] = 33;
        const std::uint8_t* bits = bitmap.Bits();
        const std::size_t last = 2 * bitmap.Stride();
        if (order == TBitmap::RowOrder::TopDown) {
            EXPECT_EQ(bits[0], 11);
            EXPECT_EQ(bits[last], 33);
        } else {
            EXPECT_EQ(bits[0], 33);
            EXPECT_EQ(bits[last], 11);
        }
        EXPECT_EQ(bitmap.ScanLine(1) - bitmap.ScanLine(0),
                  order == TBitmap::RowOrder::TopDown ? 8 : -8);
    }
}

TEST(Bitmap, CopyKeepsItsPixelsWhenTheOriginalIsChanged) {
    // As when a picture takes a copy and the temporary is then turned gray.
    TBitmap original = Filled24(3, 2, TBitmap::RowOrder::BottomUp);
    const TBitmap copy = original;
    EXPECT_TRUE(copy.SharesPixelsWith(original));  // cheap until written
    std::uint8_t* row = original.ScanLine(1);
    std::memset(row, 0x80, 9);
    EXPECT_FALSE(copy.SharesPixelsWith(original));
    EXPECT_EQ(copy.Pixel(2, 1), (TRgb{3, 1, 2}));
    EXPECT_EQ(original.Pixel(2, 1), (TRgb{0x80, 0x80, 0x80}));
}

TEST(Bitmap, OriginalKeepsItsPixelsWhenTheCopyIsChanged) {
    const TBitmap original = Filled24(3, 2, TBitmap::RowOrder::TopDown);
    TBitmap copy;
    copy = original;
    copy.ScanLine(0)[2] = 99;
    EXPECT_EQ(copy.Pixel(0, 0).red, 99);
    EXPECT_EQ(original.Pixel(0, 0).red, 0);
    EXPECT_FALSE(copy.SharesPixelsWith(original));
}

TEST(Bitmap, CopyOfACopyAndFillerBytes) {
    TBitmap original = Filled24(1, 2, TBitmap::RowOrder::BottomUp);
    original.ScanLine(0)[3] = 0xA5;  // filler after the only pixel
    const TBitmap first = original;
    const TBitmap second = first;
    original.ScanLine(0)[3] = 0;
    EXPECT_EQ(first.ScanLine(0)[3], 0xA5);
    EXPECT_EQ(second.ScanLine(0)[3], 0xA5);
    EXPECT_TRUE(first.SharesPixelsWith(second));
}

// Small pictures and ones large enough for the huge-page allocation path.
class BitmapMemory : public ::testing::TestWithParam<int> {
  protected:
    // glibc gives large blocks fresh pages from the system, already zero,
    // which would hide a missing fill; for this test it keeps freed memory
    // (up to 32 MiB a block) and hands it out again as it was left.
    // (Under AddressSanitizer new blocks start with 0xBE bytes instead.)
    void SetUp() override {
#if defined(__GLIBC__)
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
    }
    void TearDown() override {
#if defined(__GLIBC__)
        mallopt(M_MMAP_THRESHOLD, 128 << 10);  // glibc's defaults
        mallopt(M_TRIM_THRESHOLD, 128 << 10);
#endif
    }
};

TEST_P(BitmapMemory, StartsZeroedAndCopiesOnWrite) {
    const int side = GetParam();
    {
        // Memory given back dirty must not show through in the next bitmap.
        TBitmap dirty = TBitmap::Create(side, side, 24, TBitmap::RowOrder::TopDown, false);
        std::memset(dirty.Bits(), 0xC3, dirty.SizeInBytes());
    }
    TBitmap original = TBitmap::Create(side, side, 24);
    const std::uint8_t* bits = std::as_const(original).Bits();
    const std::size_t size = original.SizeInBytes();
    EXPECT_EQ(std::count(bits, bits + size, 0), static_cast<std::ptrdiff_t>(size));

    const TBitmap copy = original;
    std::memset(original.Bits(), 0x5A, size);
    const std::uint8_t* copied = copy.Bits();
    EXPECT_EQ(std::count(copied, copied + size, 0), static_cast<std::ptrdiff_t>(size));
    EXPECT_EQ(original.ScanLine(side - 1)[3 * side - 1], 0x5A);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BitmapMemory, ::testing::Values(3, 64, 2048));

TEST(Bitmap, ReadingDoesNotUnshare) {
    const TBitmap original = Filled24(2, 2, TBitmap::RowOrder::TopDown);
    const TBitmap copy = original;
    EXPECT_EQ(copy.ScanLine(1), original.ScanLine(1));
    EXPECT_EQ(copy.Pixel(1, 1), original.Pixel(1, 1));
    EXPECT_TRUE(copy.SharesPixelsWith(original));
}

TEST(Bitmap, MoveLeavesTheSourceEmpty) {
    TBitmap source = Filled24(2, 2, TBitmap::RowOrder::TopDown);
    const TBitmap target = std::move(source);
    EXPECT_EQ(target.Width(), 2);
    EXPECT_TRUE(source.Empty());  // NOLINT(bugprone-use-after-move): defined empty
}

TEST(Bitmap, SubBytePixelsAreReadHighBitsFirst) {
    struct Row {
        int bits;
        std::uint8_t byte;
        std::vector<int> indexes;  // of the pixels in that byte, left to right
    };
    for (const Row& r : {Row{1, 0b10110000, {1, 0, 1, 1, 0, 0, 0, 0}},
                         Row{2, 0b11100100, {3, 2, 1, 0}}, Row{4, 0x5A, {5, 10}}}) {
        TBitmap bitmap = TBitmap::Create(static_cast<int>(r.indexes.size()), 1, r.bits);
        std::vector<TRgbQuad> palette;
        for (std::uint8_t i = 0; i < 16; ++i) {
            palette.push_back(TRgbQuad{i, static_cast<std::uint8_t>(i + 100), 7, 0});
        }
        bitmap.SetPalette(palette);
        bitmap.ScanLine(0)[0] = r.byte;
        const TBitmap rgb = bitmap.ToRgb24();
        for (std::size_t x = 0; x < r.indexes.size(); ++x) {
            const TRgb want{7, static_cast<std::uint8_t>(r.indexes[x] + 100),
                            static_cast<std::uint8_t>(r.indexes[x])};
            EXPECT_EQ(bitmap.Pixel(static_cast<int>(x), 0), want) << r.bits << " bits, " << x;
            const std::uint8_t* p = rgb.ScanLine(0) + 3 * x;
            EXPECT_EQ((TRgb{p[2], p[1], p[0]}), want) << r.bits << " bits, " << x;
        }
    }
}

TEST(Bitmap, UnstatedMasksAreTheUsualOnes) {
    TBitmap sixteen = TBitmap::Create(1, 1, 16);
    sixteen.ScanLine(0)[0] = 0x1F;  // 5-5-5 blue, full
    sixteen.ScanLine(0)[1] = 0x80;  // the unused top bit
    EXPECT_EQ(sixteen.Pixel(0, 0), (TRgb{0, 0, 255}));
    TBitmap thirtyTwo = TBitmap::Create(1, 1, 32);
    const std::uint8_t bgra[] = {1, 2, 3, 4};
    std::memcpy(thirtyTwo.ScanLine(0), bgra, 4);
    EXPECT_EQ(thirtyTwo.Pixel(0, 0), (TRgb{3, 2, 1}));
}

// ToRgb24 against Pixel, which reads every pixel on its own: every depth and
// mask kind, random pixel bytes, widths with and without row filler (and on
// either side of the row writers' groups of 4 and 32 pixels), both row orders;
// the filler of the result is zero.
TEST(Bitmap, ToRgb24GivesWhatPixelReads) {
    struct Kind {
        int bits;
        TChannelMasks masks;
        const char* name;
    };
    const Kind kinds[] = {
        {1, {}, "1"},
        {2, {}, "2"},
        {4, {}, "4"},
        {8, {}, "8"},
        {16, {}, "16 (5-5-5)"},
        {16, {0xF800, 0x07E0, 0x001F, 0}, "16 (5-6-5)"},
        {16, {0xFF80, 0x0070, 0x000F, 0}, "16 (9-3-4)"},  // a field too wide for 16-bit integers
        {32, {}, "32 (8-8-8)"},
        {32, {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}, "32 (10-10-10)"},
        {32, {0xFFFF0000, 0x0000FF00, 0x000000F0, 0}, "32 (16-8-4)"},
        {16, {0x7C00, 0x03E0, 0, 0}, "16 (5-5-0)"},  // a channel without bits: field tables
        {32, {0xFFFFF000, 0x00000F00, 0x000000F0, 0}, "32 (20-4-4)"},  // a field of over 16 bits
    };
    std::mt19937 rng(5);
    for (const Kind& kind : kinds) {
        for (const int width : {1, 2, 3, 4, 5, 8, 13, 16, 17, 31, 40, 70}) {
            for (const auto order : {TBitmap::RowOrder::TopDown, TBitmap::RowOrder::BottomUp}) {
                TBitmap bitmap = TBitmap::Create(width, 3, kind.bits, order);
                bitmap.SetMasks(kind.masks);
                std::vector<TRgbQuad> palette(kind.bits <= 8 ? (1u << kind.bits) - 1 : 0);
                for (TRgbQuad& entry : palette) {  // one short: the last index reads black
                    entry = {static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
                             static_cast<std::uint8_t>(rng()), 0};
                }
                bitmap.SetPalette(palette);
                for (std::size_t i = 0; i < bitmap.SizeInBytes(); ++i) {
                    bitmap.Bits()[i] = static_cast<std::uint8_t>(rng());
                }
                const TBitmap rgb = bitmap.ToRgb24();
                for (int y = 0; y < 3; ++y) {
                    const std::uint8_t* row = rgb.ScanLine(y);
                    for (int x = 0; x < width; ++x) {
                        const std::uint8_t* p = row + 3 * x;
                        ASSERT_EQ((TRgb{p[2], p[1], p[0]}), bitmap.Pixel(x, y))
                            << kind.name << " bits, width " << width << ", pixel " << x << "," << y;
                    }
                    for (std::size_t i = 3 * static_cast<std::size_t>(width); i < rgb.Stride();
                         ++i) {
                        ASSERT_EQ(row[i], 0) << kind.name << " bits, width " << width;
                    }
                }
            }
        }
    }
}

// Every value of every contiguous field of 1 to 16 bits, through ToRgb24 and
// through Pixel, which scales one field at a time.
TEST(Bitmap, ToRgb24ScalesEveryValueOfEveryFieldWidth) {
    for (unsigned bits = 1; bits <= 16; ++bits) {
        const std::uint32_t max = (1u << bits) - 1;
        const auto width = static_cast<std::int32_t>(max + 6);  // row ends at every phase
        TBitmap bitmap = TBitmap::Create(width, 1, 32);
        bitmap.SetMasks({max << (32 - bits), max << 16, max, 0});
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t v = static_cast<std::uint32_t>(x) & max;
            const std::uint32_t word = v | (v << 16) | ((max - v) << (32 - bits));
            std::memcpy(bitmap.ScanLine(0) + 4 * x, &word, 4);  // the host's order: see below
        }
        if constexpr (std::endian::native == std::endian::big) {
            std::uint8_t* p = bitmap.ScanLine(0);
            for (std::int32_t x = 0; x < width; ++x, p += 4) {
                std::swap(p[0], p[3]);
                std::swap(p[1], p[2]);
            }
        }
        const TBitmap rgb = bitmap.ToRgb24();
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint8_t* p = rgb.ScanLine(0) + 3 * x;
            ASSERT_EQ((TRgb{p[2], p[1], p[0]}), bitmap.Pixel(x, 0)) << bits << " bits, value " << x;
        }
    }
}

// A result of more than 32 MiB is written past the cache, from the first
// pixel whose bytes are 32-byte aligned on (the first eight rows here start at
// each of the eight offsets): those rows and the last against Pixel.
TEST(Bitmap, ToRgb24OfALargeBitmapGivesWhatPixelReads) {
    struct Kind {
        int bits;
        TChannelMasks masks;
    };
    const Kind kinds[] = {{8, {}}, {16, {0xF800, 0x07E0, 0x001F, 0}}, {32, {}}};
    constexpr std::int32_t kWidth = 4099, kHeight = 2800;  // result stride 12300
    std::mt19937 rng(9);
    for (const Kind& kind : kinds) {
        TBitmap bitmap = TBitmap::Create(kWidth, kHeight, kind.bits);
        bitmap.SetMasks(kind.masks);
        std::vector<TRgbQuad> palette(256);
        for (TRgbQuad& entry : palette) {
            entry = {static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
                     static_cast<std::uint8_t>(rng()), 0};
        }
        bitmap.SetPalette(kind.bits == 8 ? palette : std::vector<TRgbQuad>{});
        const int rows[] = {0, 1, 2, 3, 4, 5, 6, 7, kHeight - 1};
        for (const int y : rows) {
            for (std::size_t i = 0; i < bitmap.Stride(); ++i) {
                bitmap.ScanLine(y)[i] = static_cast<std::uint8_t>(rng());
            }
        }
        const TBitmap rgb = bitmap.ToRgb24();
        ASSERT_GE(rgb.SizeInBytes(), std::size_t{32} << 20);
        for (const int y : rows) {
            const std::uint8_t* row = rgb.ScanLine(y);
            for (int x = 0; x < kWidth; ++x) {
                const std::uint8_t* p = row + 3 * x;
                ASSERT_EQ((TRgb{p[2], p[1], p[0]}), bitmap.Pixel(x, y))
                    << kind.bits << " bits, pixel " << x << "," << y;
            }
            for (std::size_t i = 3 * static_cast<std::size_t>(kWidth); i < rgb.Stride(); ++i) {
                ASSERT_EQ(row[i], 0) << kind.bits << " bits, row " << y;
            }
        }
    }
}

TEST(Bitmap, ToRgb24OfA24BitBitmapIsACheapCopy) {
    const TBitmap bitmap = Filled24(3, 3, TBitmap::RowOrder::BottomUp);
    const TBitmap rgb = bitmap.ToRgb24();
    EXPECT_TRUE(rgb.SharesPixelsWith(bitmap));
}

TEST(Bitmap, ToRgb24KeepsEveryRowInPlaceAndZeroesFiller) {
    TBitmap bitmap = TBitmap::Create(3, 4, 8, TBitmap::RowOrder::BottomUp);
    bitmap.SetPalette({{0, 0, 0, 0}, {10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}});
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 3; ++x) {
            bitmap.ScanLine(y)[x] = static_cast<std::uint8_t>(y);
        }
        bitmap.ScanLine(y)[3] = 0xFF;  // filler
    }
    const TBitmap rgb = bitmap.ToRgb24();
    ASSERT_EQ(rgb.Width(), 3);
    ASSERT_EQ(rgb.Height(), 4);
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(rgb.Pixel(1, y), bitmap.Pixel(1, y)) << y;
        for (std::size_t i = 9; i < rgb.Stride(); ++i) {
            EXPECT_EQ(rgb.ScanLine(y)[i], 0) << y;
        }
    }
    EXPECT_EQ(rgb.Pixel(2, 3), (TRgb{90, 80, 70}));
}

TEST(Bitmap, PixelOutsideTheBitmapThrows) {
    const TBitmap bitmap = TBitmap::Create(2, 2, 24);
    EXPECT_THROW(bitmap.Pixel(2, 0), std::out_of_range);
    EXPECT_THROW(bitmap.Pixel(0, 2), std::out_of_range);
    EXPECT_THROW(bitmap.Pixel(-1, 0), std::out_of_range);
    EXPECT_THROW(TBitmap().Pixel(0, 0), std::out_of_range);
}

TEST(Bitmap, CreateRefusesWhatCannotExist) {
    EXPECT_THROW(TBitmap::Create(1, 1, 12), std::invalid_argument);
    EXPECT_THROW(TBitmap::Create(0, 1, 24), std::invalid_argument);
    EXPECT_THROW(TBitmap::Create(1, -1, 24), std::invalid_argument);
    EXPECT_THROW(TBitmap::Create(1, 1, 24, TBitmap::RowOrder::TopDown, true, 64),
                 std::invalid_argument);
}

// Pictures whose pixels start some bytes into a cache line, as a file's
// pixels lie after its headers: a small one and one on the huge-page path,
// both with rows that need no filler.
TEST(Bitmap, PixelsStartAsFarIntoACacheLineAsAsked) {
    for (const int side : {4, 2048}) {
        SCOPED_TRACE(side);
        for (const std::size_t phase :
             {std::size_t{0}, std::size_t{1}, std::size_t{54}, std::size_t{63}}) {
            SCOPED_TRACE(phase);
            TBitmap bitmap = TBitmap::Create(side, side, 24, TBitmap::RowOrder::BottomUp,
                                             /*zeroFill=*/true, phase);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bitmap.Bits()) % 64, phase);
            const std::uint8_t* bits = std::as_const(bitmap).Bits();
            const std::size_t size = bitmap.SizeInBytes();
            EXPECT_EQ(std::count(bits, bits + size, 0), static_cast<std::ptrdiff_t>(size));
            bitmap.ScanLine(0)[0] = 0x11;             // first byte of the top row
            bitmap.ScanLine(side - 1)[0] = 0x22;      // first byte of the memory
            bitmap.ScanLine(0)[3 * side - 1] = 0x33;  // last byte of the memory
            EXPECT_EQ(bitmap.Bits()[0], 0x22);
            EXPECT_EQ(bitmap.Bits()[size - 1], 0x33);

            // The private copy a write makes holds the same pixels from a
            // line's start, and the one it leaves keeps them where they were.
            const TBitmap shared = bitmap;
            const std::uint8_t* before = shared.Bits();
            bitmap.ScanLine(1)[1] = 0x44;
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bitmap.Bits()) % 64, 0u);
            EXPECT_EQ(bitmap.Pixel(0, 0), (TRgb{0, 0, 0x11}));
            EXPECT_EQ(bitmap.Pixel(0, side - 1), (TRgb{0, 0, 0x22}));
            EXPECT_EQ(bitmap.Pixel(side - 1, 0), (TRgb{0x33, 0, 0}));
            EXPECT_EQ(bitmap.ScanLine(1)[1], 0x44);
            EXPECT_EQ(shared.Bits(), before);
            EXPECT_EQ(shared.ScanLine(1)[1], 0);
            EXPECT_EQ(shared.Pixel(side - 1, 0), (TRgb{0x33, 0, 0}));
        }
    }
}

}  // namespace

// The checks of debug builds. Release builds leave them out for speed, and
// these tests with them; the sanitizer build of ./test.sh (build-asan/, a
// Debug build) runs them.
#ifndef NDEBUG
TEST(BitmapDebugChecks, ScanLineRefusesARowOutsideTheBitmap) {
    TBitmap bitmap = TBitmap::Create(4, 3, 24);
    const TBitmap& readOnly = bitmap;
    EXPECT_DEATH(bitmap.ScanLine(3), "row outside the bitmap");
    EXPECT_DEATH(bitmap.ScanLine(-1), "row outside the bitmap");
    EXPECT_DEATH(readOnly.ScanLine(3), "row outside the bitmap");
    EXPECT_DEATH(TBitmap().ScanLine(0), "row outside the bitmap");
}

TEST(BitmapDebugChecks, WritingThroughARowTakenBeforeACopyStopsTheProgram) {
    TBitmap bitmap = TBitmap::Create(4, 3, 24);
    std::uint8_t* row = bitmap.ScanLine(1);
    EXPECT_DEATH(
        {
            const TBitmap copy = bitmap;
            row[0] ^= 0xFF;  // the copy's pixels change with it
        },
        "changed through a row address taken before the copy");
}

TEST(BitmapDebugChecks, RowsOfPixelsHeldAloneMayBeWrittenAgain) {
    TBitmap bitmap = TBitmap::Create(4, 3, 24);
    std::uint8_t* row = bitmap.ScanLine(1);
    {
        const TBitmap copy = bitmap;
        EXPECT_EQ(copy.ScanLine(1)[0], 0);
    }
    row[0] = 7;  // the copy is gone: the pixels are this bitmap's alone again
    {
        TBitmap copy = bitmap;
        copy.ScanLine(0)[0] = 1;  // the copy takes pixels of its own
    }
    row[1] = 8;
    EXPECT_EQ(bitmap.ScanLine(1)[0], 7);
    EXPECT_EQ(bitmap.ScanLine(1)[1], 8);
}
#endif
