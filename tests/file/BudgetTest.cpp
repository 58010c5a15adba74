/*
 * Writes run-length coded bitmaps of at most 128 bytes and loads each in a child process whose
 * address space may grow only by a set amount. The child turns what happened into a number, which
 * the parent compares with kAsExpected. A picture allocated before it is refused thus shows up as
 * a failed allocation.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <new>
#include <string>

#include "app/policy/PictureBudget.h"
#include "platform/bitmap/TBitmap.h"
#include "platform/errors/Exception.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"
#include "tools/bmpgen/BmpWriter.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// Files of a few bytes that claim huge pictures. Each is either refused before
// its pixels are allocated, or loads within the budget.
struct TinyFile {
    const char* what;
    int width;
    int height;
    int bits;
    const char* refusal;  // nullptr: loads
};

// The amounts count the bitmap's own pixels plus its 24-bit copy. At 16384 square with 8 bits that
// is 256 + 768 = 1024 MB; at width 1 with 2^28 rows, both forms take 4 bytes a row, so 1024 + 1024
// = 2048 MB. The two that load need 256 MB each.
const TinyFile kTinyFiles[] = {
    {"rle8_16384_square", 16384, 16384, 8, "位图图象太大：需要 1024 MB 内存，上限为 512 MB"},
    {"rle4_16384_square", 16384, 16384, 4, "位图图象太大：需要 896 MB 内存，上限为 512 MB"},
    {"rle24_16384_square", 16384, 16384, 24, "位图图象太大：需要 1536 MB 内存，上限为 512 MB"},
    // Each row padded to 4 bytes, in both forms.
    {"rle8_width_1_height_2_to_28", 1, 1 << 28, 8,
     "位图图象太大：需要 2048 MB 内存，上限为 512 MB"},
    {"rle8_8192_square", 8192, 8192, 8, nullptr},
    {"rle8_width_1_height_2_to_25", 1, 1 << 25, 8, nullptr},
};

void PrintTo(const TinyFile& file, std::ostream* out) {
    *out << file.what;
}

// What the child reports.
enum Outcome : int {
    kAsExpected = 0,
    kLoadedButShouldNot = 2,
    kRefusedButShouldNot = 3,
    kOtherMessage = 4,
    kRanOutOfMemory = 5,  // allocated before refusing, or over the budget
    kOverBudget = 6,
};

int LoadUnderLimit(const TinyFile& file, const std::string& path) {
    // Room for a refusal, or for what the budget allows, and a little more.
    const std::uint64_t room = (file.refusal != nullptr ? 0 : kPictureBudgetBytes) + 16 * kMiB;
    // Set before anything is allocated for the picture. A refused file gets 16 MiB, far less than
    // its pixels need, so allocating first ends in bad_alloc. 98 stands apart from the Outcome
    // values and marks a limit that could not be set.
    if (kAddressLimitsWork && !LimitAddressSpaceGrowth(room)) {
        return 98;
    }
    try {
        TBitmap bitmap;
        bitmap.LoadFromFile(path, kPictureBudgetBytes);
        // The 24-bit copy is made while the bitmap still holds its pixels, so both count against
        // the budget together.
        const TBitmap rgb = bitmap.ToRgb24();
        const std::uint64_t cost = bitmap.SizeInBytes() + rgb.SizeInBytes();
        if (file.refusal != nullptr) {
            return kLoadedButShouldNot;
        }
        return cost <= kPictureBudgetBytes ? kAsExpected : kOverBudget;
    } catch (const EBitmapTooLarge& error) {
        if (file.refusal == nullptr) {
            return kRefusedButShouldNot;
        }
        std::fprintf(stderr, "%s\n", error.Message().c_str());
        return error.Message() == file.refusal ? kAsExpected : kOtherMessage;
    } catch (const std::bad_alloc&) {
        return kRanOutOfMemory;
    }
}

class TinyFileClaimingAHugePicture : public ::testing::TestWithParam<TinyFile> {};

TEST_P(TinyFileClaimingAHugePicture, IsRefusedBeforeAllocationOrLoadsWithinTheBudget) {
    const TinyFile& file = GetParam();
    const TempFolder folder("budget");
    const fs::path path = folder / file.what;
    const bmpgen::Bytes bytes = bmpgen::BlackRle(file.width, file.height, file.bits).Encode();
    ASSERT_LE(bytes.size(), 128u);
    ASSERT_TRUE(bmpgen::Save(path.string(), bytes));
    const int outcome = RunInChild([&] { return LoadUnderLimit(file, path.string()); });
    EXPECT_EQ(outcome, kAsExpected)
        << "2: loaded, 3: refused, 4: another message, 5: out of memory, 6: over the budget"
        << (kAddressLimitsWork ? "" : " (no address-space limit under AddressSanitizer)");
}

INSTANTIATE_TEST_SUITE_P(Each, TinyFileClaimingAHugePicture, ::testing::ValuesIn(kTinyFiles),
                         [](const auto& test) { return std::string(test.param.what); });

}  // namespace
