// What a press gives back when memory runs out, in a child process whose
// address space may grow only a little: the pixel memory it took is free again
// for the next press, and spares kept from earlier presses make room for a
// larger picture.
#include <gtest/gtest.h>

#include "tests/window/TestNames.h"

#include <QApplication>
#include <QTest>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "imaging/ExtendedReference.h"
#include "tests/support/ChildProcess.h"
#include "tests/window/FormFixture.h"
#include "tests/window/ModalBox.h"
#include "tools/bmpgen/BmpWriter.h"

namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

struct LimitedPress {
    const char* what;
    int earlierSide;     // the pictures pressed before the limit (a few bytes of black RLE)
    int earlierPresses;  // the second press turns the first press's pictures into spares
    std::uint64_t room;  // bytes the child may map beyond what it has before the press
    int side;            // the picture of the press under the limit
    bool fails;
};

const LimitedPress kLimitedPresses[] = {
    // 8000 x 8000 x 24 bits: 184 MiB as loaded and 184 more for the gray copy.
    {"a_press_that_runs_out_gives_its_memory_back", 100, 1, 300 * kMiB, 8000, true},
    // Two spares of 12 MiB; the new pictures need 96 MiB, 12 more than the room.
    {"spares_make_room_for_a_larger_picture", 2048, 2, 84 * kMiB, 4096, false},
};

void PrintTo(const LimitedPress& c, std::ostream* out) {
    *out << c.what;
}

bmpgen::Rgb Bluish(int x, int y) {
    return {static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x), 200};
}

class PressUnderAddressLimit : public Form1Test,
                               public ::testing::WithParamInterface<LimitedPress> {
  protected:
    std::vector<SeenBox> Press() {
        auto boxes = WatchMessageBoxes(
            [&] { QTest::mouseClick(grayside::WidgetOf(*form_->Button2), Qt::LeftButton); });
        Settle();
        return boxes;
    }

    bool WriteBlack(int side) {
        return bmpgen::Save(FilePath(), bmpgen::BlackRle(side, side, 24).Encode());
    }
};

double MiB(std::uint64_t bytes) {
    return static_cast<double>(bytes) / static_cast<double>(kMiB);
}

TEST_P(PressUnderAddressLimit, TheNextPressShowsItsPictures) {
    if (!kAddressLimitsWork) {
        GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: no limit applies";
    }
    const LimitedPress& c = GetParam();
    const int code = RunInChild([&] {
        for (int i = 0; i < c.earlierPresses; ++i) {
            EXPECT_TRUE(WriteBlack(c.earlierSide));
            EXPECT_TRUE(Press().empty());
        }
        EXPECT_TRUE(WriteBlack(c.side));
        const std::uint64_t before = AddressSpaceInUse();
        if (!LimitAddressSpaceGrowth(c.room)) {
            return 98;
        }
        const std::vector<SeenBox> boxes = Press();
        const std::uint64_t after = AddressSpaceInUse();
        if (c.fails) {
            EXPECT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes.empty() ? QString() : boxes.front().text,
                      QString::fromUtf8("内存不足."));
            EXPECT_LT(after, before + 8 * kMiB) << "the failed press kept memory";
            EXPECT_EQ(form_->Image1->Picture()->Bitmap()->Width(), c.earlierSide);
        } else {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(form_->Image2->Picture()->Bitmap()->Width(), c.side);
        }

        EXPECT_TRUE(bmpgen::WriteRgb24(FilePath(), 50, 30, Bluish));
        EXPECT_TRUE(Press().empty());
        const QImage left = PaintedArea(*form_, *form_->Image1);
        const QImage right = PaintedArea(*form_, *form_->Image2);
        const bmpgen::Rgb colour = Bluish(20, 29);
        const int gray = imaging::ReferenceGray(colour.red, colour.green, colour.blue);
        EXPECT_EQ(left.pixelColor(20, 29), QColor(colour.red, colour.green, colour.blue));
        EXPECT_EQ(right.pixelColor(20, 29), QColor(gray, gray, gray));
        EXPECT_EQ(right.pixelColor(50, 30), ButtonFace());
        std::printf(
            "address space: %.1f MiB before the press, %.1f MiB after it, %.1f MiB after "
            "the next press\n",
            MiB(before), MiB(after), MiB(AddressSpaceInUse()));
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    EXPECT_EQ(code, 0) << "the child's failures are printed above";
}

INSTANTIATE_TEST_SUITE_P(Cases, PressUnderAddressLimit, ::testing::ValuesIn(kLimitedPresses),
                         NameByWhat());

}  // namespace
