/*
 * Loads small bitmap files, well-formed and broken, through TBitmap::LoadFromFile and checks the
 * pixels, the exact error message and that a failed load leaves the bitmap unchanged. The fixture
 * gives each test a folder of its own and works inside it, so files go by bare names such as
 * a07.BMP. Parameterised cases prepare their file there, then compare what MessageOf returns. Some
 * tests call FileSource and ReadToEnd directly, for reads by offset and for files whose size reads
 * as 0.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "LoadMessage.h"
#include "app/policy/PictureBudget.h"
#include "platform/bitmap/TBitmap.h"
#include "platform/errors/Exception.h"
#include "platform/file/FileSource.h"
#include "platform/file/ReadToEnd.h"
#include "tests/support/TempFolder.h"
#include "tools/bmpgen/BmpWriter.h"

using grayside::FileSource;
using grayside::ReadToEnd;
using grayside::WholeFile;

namespace {

namespace fs = std::filesystem;

// Red follows x, green y and blue both, so swapped channels, rows or columns show up: (4, 2) gives
// 160, 120, 6. Values wrap at 256, as in the 9 by 9 picture, where x = 8 gives 320 - 256 = 64.
bmpgen::Rgb Pattern(int x, int y) {
    return bmpgen::Rgb{static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 60),
                       static_cast<std::uint8_t>(x + y)};
}

class LoadFromFileTest : public ::testing::Test {
  protected:
    TempFolder folder_{"load"};
    // Declared after folder_, whose path it needs, and so destroyed before it: the folder goes
    // only after this has ended.
    CurrentFolder inFolder_{folder_.Path()};
};

TEST_F(LoadFromFileTest, LoadsA24BitFileWithItsColours) {
    ASSERT_TRUE(bmpgen::WriteRgb24("a07.BMP", 5, 3, Pattern));
    TBitmap bitmap;
    bitmap.LoadFromFile("a07.BMP", kPictureBudgetBytes);
    ASSERT_EQ(bitmap.Width(), 5);
    ASSERT_EQ(bitmap.Height(), 3);
    EXPECT_EQ(bitmap.BitsPerPixel(), 24);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            const TRgb c = bitmap.Pixel(x, y);
            EXPECT_EQ((bmpgen::Rgb{c.red, c.green, c.blue}), Pattern(x, y)) << x << "," << y;
            const std::uint8_t* p = bitmap.ScanLine(y) + 3 * x;
            EXPECT_EQ(p[0], Pattern(x, y).blue);
            EXPECT_EQ(p[2], Pattern(x, y).red);
        }
    }
}

// Files that cannot be opened for reading: the message names the file exactly
// as it was passed.
struct OpenFailure {
    const char* what;
    std::function<void()> make;
    std::string name;
};

const OpenFailure kOpenFailures[] = {
    {"missing", [] {}, "a07.BMP"},
    {"missing_with_a_path", [] {}, "./sub/../x.bmp"},
    {"other_letter_case", [] { ASSERT_TRUE(bmpgen::WriteRgb24("a07.bmp", 2, 2, Pattern)); },
     "a07.BMP"},
    {"directory", [] { fs::create_directory("a07.BMP"); }, "a07.BMP"},
    // Refused at once, without waiting for a writer.
    {"pipe", [] { ASSERT_EQ(::mkfifo("a07.BMP", 0600), 0); }, "a07.BMP"},
    {"unreadable",
     [] {
         ASSERT_TRUE(bmpgen::WriteRgb24("a07.BMP", 2, 2, Pattern));
         ::chmod("a07.BMP", 0);
         // Root reads the file whatever its mode, so the open would succeed and there would be no
         // failure to test.
         if (::access("a07.BMP", R_OK) == 0) {
             GTEST_SKIP() << "running with the right to read any file";
         }
     },
     "a07.BMP"},
};

void PrintTo(const OpenFailure& failure, std::ostream* out) {
    *out << failure.what;
}

class LoadOpenFailure : public LoadFromFileTest,
                        public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(LoadOpenFailure, NamesTheFileAsPassed) {
    GetParam().make();
    // A failed ASSERT or a skip inside make() returns only from that lambda, so the test has to
    // stop here itself.
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    TBitmap bitmap;
    EXPECT_EQ(MessageOf<EFileOpenError>(bitmap, GetParam().name),
              "不能打开文件 " + GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Each, LoadOpenFailure, ::testing::ValuesIn(kOpenFailures),
                         [](const auto& test) { return std::string(test.param.what); });

TEST_F(LoadFromFileTest, ShorterThanTheFileHeaderIsAReadError) {
    // The BMP file header takes 14 bytes. With 2 the signature is whole and right, yet the file
    // still counts as short.
    for (std::size_t length : {1u, 2u, 13u}) {
        bmpgen::Bytes bytes = bmpgen::Rgb24(2, 2, Pattern).Encode();
        bytes.resize(length);
        ASSERT_TRUE(bmpgen::Save("a07.BMP", bytes));
        TBitmap bitmap;
        EXPECT_EQ(MessageOf<EStreamReadError>(bitmap, "a07.BMP"), "读流发生错误") << length;
    }
}

TEST_F(LoadFromFileTest, WrongSignatureOrPlanesIsInvalid) {
    bmpgen::BmpFile wrongSignature = bmpgen::Rgb24(2, 2, Pattern);
    wrongSignature.signature[0] = 'M';
    wrongSignature.signature[1] = 'B';
    bmpgen::BmpFile wrongPlanes = bmpgen::Rgb24(2, 2, Pattern);
    wrongPlanes.planes = 2;
    for (const auto& file : {wrongSignature, wrongPlanes}) {
        ASSERT_TRUE(bmpgen::Save("a07.BMP", file.Encode()));
        TBitmap bitmap;
        EXPECT_EQ(MessageOf<EInvalidBitmap>(bitmap, "a07.BMP"), "位图图象无效");
    }
    // Fourteen bytes with a wrong signature: invalid, not short.
    bmpgen::Bytes header = wrongSignature.Encode();
    // Exactly the file header and nothing after it: the signature must be judged before more is
    // read, or this would be a read error.
    header.resize(14);
    ASSERT_TRUE(bmpgen::Save("a07.BMP", header));
    TBitmap bitmap;
    EXPECT_EQ(MessageOf<EInvalidBitmap>(bitmap, "a07.BMP"), "位图图象无效");
}

// Files whose size reads as 0 are read to their end: only one that really
// holds no bytes is the empty picture.
struct SizeZeroFile {
    const char* what;
    const char* target;   // what a07.BMP links to; nullptr: a regular file of 0 bytes
    const char* message;  // the error's, or "" for the empty picture
};

// The links lead to files the kernel produces on reading, which report size 0. Reading
// /proc/self/mem from offset 0 fails, as nothing is mapped at address 0, so that case gives a read
// error and not an empty picture.
const SizeZeroFile kSizeZeroFiles[] = {
    {"text_of_the_processors", "/proc/cpuinfo", "位图图象无效"},
    {"text_of_this_process", "/proc/self/status", "位图图象无效"},
    {"memory_that_cannot_be_read", "/proc/self/mem", "读流发生错误"},
    {"really_empty", nullptr, ""},
};

void PrintTo(const SizeZeroFile& file, std::ostream* out) {
    *out << file.what;
}

class LoadSizeZeroFile : public LoadFromFileTest,
                         public ::testing::WithParamInterface<SizeZeroFile> {};

TEST_P(LoadSizeZeroFile, IsReadToItsEnd) {
    const SizeZeroFile& file = GetParam();
    if (file.target != nullptr) {
        fs::create_symlink(file.target, "a07.BMP");
    } else {
        ASSERT_TRUE(bmpgen::Save("a07.BMP", {}));
    }
    ASSERT_EQ(fs::file_size("a07.BMP"), 0u) << "the case needs a file that says it is empty";
    // Starts non-empty, so that a picture left alone (width 3) can be told from one replaced by
    // the empty picture (width 0).
    TBitmap bitmap = TBitmap::Create(3, 3, 24);
    EXPECT_EQ(MessageOf<Exception>(bitmap, "a07.BMP"), file.message);
    if (file.message[0] != '\0') {
        EXPECT_EQ(bitmap.Width(), 3) << "a refused load changed the bitmap";
    } else {
        EXPECT_EQ(bitmap.Width(), 0);
        EXPECT_EQ(bitmap.Height(), 0);
        EXPECT_TRUE(bitmap.Empty());
        EXPECT_TRUE(bitmap.ToRgb24().Empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Each, LoadSizeZeroFile, ::testing::ValuesIn(kSizeZeroFiles),
                         [](const auto& test) { return std::string(test.param.what); });

TEST_F(LoadFromFileTest, AFileReadToItsEndIsHeldOnlyUpToTheLimit) {
    const std::optional<FileSource> file = FileSource::Open("/proc/self/status");
    ASSERT_TRUE(file.has_value());
    const WholeFile whole = ReadToEnd(*file, 1 << 20);
    ASSERT_EQ(whole.outcome, WholeFile::Outcome::Read);
    ASSERT_GT(whole.bytes.size(), 64u);
    EXPECT_EQ(std::string(whole.bytes.begin(), whole.bytes.begin() + 5), "Name:");
    // Each limit is below the file's length, which the check above puts over 64 bytes. Limit 0
    // also shows that ReadToEnd starts again from the beginning of the same source: going on from
    // the end, it would find nothing left to exceed the limit.
    for (const std::size_t limit : {std::size_t{0}, std::size_t{5}, whole.bytes.size() / 2}) {
        EXPECT_EQ(ReadToEnd(*file, limit).outcome, WholeFile::Outcome::LongerThanLimit) << limit;
    }
}

TEST_F(LoadFromFileTest, FailedLoadLeavesTheBitmapAsItWas) {
    ASSERT_TRUE(bmpgen::WriteRgb24("good.bmp", 3, 2, Pattern));
    bmpgen::Bytes cut = bmpgen::Rgb24(9, 9, Pattern).Encode();
    // A row of 9 pixels takes 27 bytes and is padded to 28, so the byte cut off is only padding;
    // the file still counts as too short.
    cut.resize(cut.size() - 1);
    ASSERT_TRUE(bmpgen::Save("cut.bmp", cut));

    TBitmap bitmap;
    bitmap.LoadFromFile("good.bmp", kPictureBudgetBytes);
    // Holds the same pixels as bitmap, so SharesPixelsWith below shows that the failed loads did
    // not replace them.
    const TBitmap before = bitmap;
    EXPECT_THROW(bitmap.LoadFromFile("cut.bmp", kPictureBudgetBytes), EStreamReadError);
    EXPECT_THROW(bitmap.LoadFromFile("missing.bmp", kPictureBudgetBytes), EFileOpenError);
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_EQ(bitmap.Height(), 2);
    EXPECT_TRUE(bitmap.SharesPixelsWith(before));
    EXPECT_EQ(bitmap.Pixel(2, 1), before.Pixel(2, 1));
}

TEST_F(LoadFromFileTest, EachLoadReadsTheFileAgain) {
    ASSERT_TRUE(bmpgen::WriteRgb24("a07.BMP", 2, 2, Pattern));
    TBitmap bitmap;
    bitmap.LoadFromFile("a07.BMP", kPictureBudgetBytes);
    // Another shape as well as other colours: (3, 0) lies outside the first 2 by 2 picture, so
    // pixels kept from the first load could not pass.
    ASSERT_TRUE(bmpgen::WriteRgb24("a07.BMP", 4, 1, [](int, int) { return bmpgen::Rgb{1, 2, 3}; }));
    bitmap.LoadFromFile("a07.BMP", kPictureBudgetBytes);
    EXPECT_EQ(bitmap.Width(), 4);
    EXPECT_EQ(bitmap.Pixel(3, 0), (TRgb{1, 2, 3}));
}

TEST_F(LoadFromFileTest, ClosesTheFileOnEveryPath) {
    ASSERT_TRUE(bmpgen::WriteRgb24("good.bmp", 2, 2, Pattern));
    ASSERT_TRUE(bmpgen::Save("bad.bmp", {'X', 'Y', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    auto openDescriptors = [] {
        // The count includes the descriptor that listing the folder itself opens. It is there both
        // times, so it cancels out in the comparison.
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    const auto before = openDescriptors();
    for (int i = 0; i < 20; ++i) {
        TBitmap bitmap;
        bitmap.LoadFromFile("good.bmp", kPictureBudgetBytes);
        EXPECT_THROW(bitmap.LoadFromFile("bad.bmp", kPictureBudgetBytes), EInvalidBitmap);
    }
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(LoadFromFileTest, FileSourceReadsOnlyWhatTheFileHas) {
    ASSERT_TRUE(bmpgen::Save("bytes", {1, 2, 3, 4, 5}));
    std::optional<FileSource> file = FileSource::Open("bytes");
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->Size(), 5u);
    std::uint8_t two[2] = {};
    EXPECT_TRUE(file->Read(3, two));
    EXPECT_EQ(two[0], 4);
    EXPECT_EQ(two[1], 5);
    EXPECT_FALSE(file->Read(4, two));
    // The offset is the largest 64-bit value: adding the length 2 wraps round to 1, which would
    // pass a plain end check against size 5.
    EXPECT_FALSE(file->Read(~std::uint64_t{0}, two));
    EXPECT_TRUE(file->Read(5, std::span<std::uint8_t>()));
    EXPECT_FALSE(FileSource::Open("missing").has_value());
}

// A file whose size reads as 0 is read no further than the budget: one that
// goes on past it is refused, and since how much it holds is not known, the
// message names the limit only.
TEST_F(LoadFromFileTest, ASizeZeroFileOverTheBudgetIsRefusedWithTheLimitOnly) {
    fs::create_symlink("/proc/self/status", "a07.BMP");
    const std::optional<FileSource> file = FileSource::Open("a07.BMP");
    ASSERT_TRUE(file.has_value());
    // Measures what the file really holds, since its size says 0. Half of that is the budget
    // below, so the load must run past it.
    const WholeFile whole = ReadToEnd(*file, 1 << 20);
    ASSERT_EQ(whole.outcome, WholeFile::Outcome::Read);
    ASSERT_EQ(file->Size(), 0u) << "the case needs a file that says it is empty";
    TBitmap bitmap = TBitmap::Create(3, 3, 24);
    try {
        bitmap.LoadFromFile("a07.BMP", whole.bytes.size() / 2);
        FAIL() << "a file of " << whole.bytes.size() << " bytes loaded with half that budget";
    } catch (const EBitmapTooLarge& error) {
        // Half of a status text is far below 1 MB, so the limit shows as 0.
        EXPECT_EQ(error.Message(), "位图图象太大：内存上限为 0 MB");
    }
    EXPECT_EQ(bitmap.Width(), 3) << "a refused load changed the bitmap";
}

}  // namespace
