#include <gtest/gtest.h>

#include "tests/window/TestNames.h"

#include <QApplication>
#include <QTest>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "imaging/ExtendedReference.h"
#include "tests/support/ChildProcess.h"
#include "tests/window/FormFixture.h"
#include "tests/window/ModalBox.h"
#include "tools/bmpgen/BmpWriter.h"

namespace {

// White-box: the layer's own toolkit side.
using namespace grayside;

using Colour = std::function<bmpgen::Rgb(int x, int y)>;

// Colourful, with colours where truncating the exact sum shows: neutral grays
// 7, 14 and 15 come out one step darker, and so does (0, 10, 10).
bmpgen::Rgb Colourful(int x, int y) {
    static const bmpgen::Rgb kSpecial[] = {{7, 7, 7}, {14, 14, 14}, {15, 15, 15}, {0, 10, 10}};
    if (y == 0 && x < 4) {
        return kSpecial[x];
    }
    // The casts wrap modulo 256, so pictures wider than 128 or higher than 256 still have defined
    // colours: x = 200 gives red 400 - 256 = 144.
    return {static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(255 - y),
            static_cast<std::uint8_t>((x + 3 * y) % 256)};
}

bmpgen::Rgb Bluish(int x, int y) {
    // The constant blue of 200 keeps this picture apart from Colourful. Over 50 x 30 pixels
    // Colourful's blue reaches at most 49 + 3 * 29 = 136, so no pixel agrees there and any
    // leftover of the earlier colour picture is counted.
    return {static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x), 200};
}

QColor Gray(const bmpgen::Rgb& c) {
    const int g = imaging::ReferenceGray(c.red, c.green, c.blue);
    return QColor(g, g, g);
}

// Counts the pixels of a painted area that differ from what it should show:
// `inside` over the picture's width x height, the background elsewhere.
int Mismatches(const QImage& area, int width, int height,
               const std::function<QColor(int x, int y)>& inside) {
    // The loops run over the painted area, not the picture. A 400 x 300 picture is compared only
    // on the 257 x 249 pixels that show, and a 100 x 100 one leaves the other 53,993 pixels to be
    // background. `inside` is not called beyond the picture's size.
    int wrong = 0;
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            const QColor expected = x < width && y < height ? inside(x, y) : ButtonFace();
            if (area.pixelColor(x, y) != expected) {
                ++wrong;
            }
        }
    }
    return wrong;
}

class ChangeCommand : public Form1Test {
  protected:
    void Write(int width, int height, const Colour& colour) {
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(bmpgen::WriteRgb24(FilePath(), width, height, colour));
    }

    void WriteBytes(const std::string& bytes) {
        // Truncating replaces the earlier picture entirely. With empty `bytes` the file still
        // exists, at length zero, which is a different case from a missing file.
        std::ofstream out(FilePath(), std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    // Presses the button with the mouse, as a user does; the command runs in
    // the button's event dispatch. Returns the error boxes it opened.
    std::vector<SeenBox> Press() {
        auto boxes = WatchMessageBoxes(
            [&] { QTest::mouseClick(WidgetOf(*form_->Button2), Qt::LeftButton); });
        // Lets the events posted by the press run before the caller looks at the window.
        Settle();
        return boxes;
    }

    // A press that must succeed: no error box.
    void PressWithoutError() {
        const std::vector<SeenBox> boxes = Press();
        // The streamed message is evaluated only when the expectation fails, so front() is called
        // only when there is a box.
        EXPECT_TRUE(boxes.empty())
            << "the press opened an error box: \"" << boxes.front().text.toStdString() << "\"";
    }

    // With a size of 0 x 0 no pixel counts as picture and both areas must be background
    // throughout; `colour` is then never called.
    void ExpectShows(int width, int height, const Colour& colour) {
        EXPECT_EQ(Mismatches(PaintedArea(*form_, *form_->Image1), width, height,
                             [&](int x, int y) {
                                 const bmpgen::Rgb c = colour(x, y);
                                 return QColor(c.red, c.green, c.blue);
                             }),
                  0)
            << "left area";
        EXPECT_EQ(Mismatches(PaintedArea(*form_, *form_->Image2), width, height,
                             [&](int x, int y) { return Gray(colour(x, y)); }),
                  0)
            << "right area";
    }
};

TEST_F(ChangeCommand, SmallPictureInColourLeftAndExactGrayRightWithBackgroundAround) {
    Write(100, 100, Colourful);
    PressWithoutError();
    ExpectShows(100, 100, Colourful);
    // The truncation cases really are one step below the rounded value.
    const QImage right = PaintedArea(*form_, *form_->Image2);
    // ExpectShows takes its grays from ReferenceGray. These literals do not, so a mistake that the
    // reference and the command had in common would still show here.
    EXPECT_EQ(right.pixelColor(0, 0), QColor(6, 6, 6));
    EXPECT_EQ(right.pixelColor(1, 0), QColor(13, 13, 13));
    EXPECT_EQ(right.pixelColor(2, 0), QColor(14, 14, 14));
    EXPECT_EQ(right.pixelColor(3, 0), QColor(6, 6, 6));
}

TEST_F(ChangeCommand, LargePictureIsClippedToItsArea) {
    Write(400, 300, Colourful);
    PressWithoutError();
    ExpectShows(400, 300, Colourful);  // every pixel of both 257 x 249 areas is the picture
    // Nothing is drawn outside the areas: the gap between them and the band
    // below them show the background.
    const QImage client = ClientAreaOf(*form_)->grab().toImage();
    // The left area covers x 8 to 264 and y 8 to 256, the right one starts at x 272. So x 265 and
    // 271 are the first and last columns of the gap, and y 257 is the first row below. (264, 256)
    // is the left area's last pixel: it shows picture pixel (256, 248), which is red 0, green 7,
    // blue 232.
    for (const QPoint at : {QPoint(265, 8), QPoint(271, 200), QPoint(100, 257), QPoint(400, 260),
                            QPoint(100, 300), QPoint(264, 256)}) {
        const bool inside = at == QPoint(264, 256);
        EXPECT_EQ(client.pixelColor(at) == ButtonFace(), !inside) << at.x() << "," << at.y();
    }
}

TEST_F(ChangeCommand, LeftPictureKeepsItsColoursAfterTheConversion) {
    Write(60, 40, Colourful);
    PressWithoutError();
    const TBitmap* left = form_->Image1->Picture()->Bitmap();
    const TBitmap* right = form_->Image2->Picture()->Bitmap();
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    // The right picture is turned gray in its own pixels. If both bitmaps shared them, the left
    // one would lose its colours too.
    EXPECT_FALSE(left->SharesPixelsWith(*right));
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 60; ++x) {
            const bmpgen::Rgb c = Colourful(x, y);
            // ASSERT stops at the first wrong pixel; a broken conversion would otherwise report up
            // to 2400 of them.
            ASSERT_EQ(left->Pixel(x, y), (TRgb{c.red, c.green, c.blue})) << x << "," << y;
            const int g = imaging::ReferenceGray(c.red, c.green, c.blue);
            const auto gray = static_cast<std::uint8_t>(g);
            ASSERT_EQ(right->Pixel(x, y), (TRgb{gray, gray, gray})) << x << "," << y;
        }
    }
}

TEST_F(ChangeCommand, SecondPressShowsTheSameAgainThenTheReplacedFile) {
    Write(100, 100, Colourful);
    PressWithoutError();
    PressWithoutError();
    ExpectShows(100, 100, Colourful);

    Write(50, 30, Bluish);
    PressWithoutError();
    ExpectShows(50, 30, Bluish);  // the larger earlier picture is gone
}

TEST_F(ChangeCommand, FileOfAnotherDepthShowsAsLoadedAndGrayOfItsColours) {
    // 4 x 3 pixels, 8 bits each, through a colour table.
    const std::vector<bmpgen::Rgb> palette = {{255, 0, 0}, {0, 200, 0}, {10, 20, 250}, {7, 7, 7}};
    bmpgen::BmpFile file;
    file.width = 4;
    file.height = 3;
    file.bitsPerPixel = 8;
    file.palette = palette;
    // The function returns indexes into the palette, not colours. Row 0 holds 0, 1, 2, 3 and row 1
    // holds 1, 2, 3, 0, so each of the four entries is shown.
    file.pixels = bmpgen::PackRows(4, 3, 8, [](int x, int y) { return (x + y) % 4; });
    ASSERT_TRUE(bmpgen::Save(FilePath(), file.Encode()));
    PressWithoutError();
    ExpectShows(4, 3, [&](int x, int y) { return palette[static_cast<std::size_t>((x + y) % 4)]; });
    // The left bitmap keeps the depth of the file, while the one that becomes gray is brought to
    // 24 bits. That change must not reach back to the left.
    EXPECT_EQ(form_->Image1->Picture()->Bitmap()->BitsPerPixel(), 8);
    EXPECT_EQ(form_->Image2->Picture()->Bitmap()->BitsPerPixel(), 24);
}

TEST_F(ChangeCommand, EmptyFileEmptiesBothPictures) {
    Write(100, 100, Colourful);
    PressWithoutError();
    // A file of zero bytes is no error, unlike the five-byte one in kFailures. Both bitmaps stay
    // non-null but become empty, which replaces the pictures of the press before.
    WriteBytes("");
    PressWithoutError();
    ASSERT_NE(form_->Image1->Picture()->Bitmap(), nullptr);
    EXPECT_TRUE(form_->Image1->Picture()->Bitmap()->Empty());
    EXPECT_TRUE(form_->Image2->Picture()->Bitmap()->Empty());
    ExpectShows(0, 0, Colourful);
}

// One way to spoil the file between two presses. `make` gets the path of a07.BMP, `text` is the
// whole text of the box, full stop included, and `what` labels the messages.
struct Failure {
    const char* what;
    std::function<void(const std::string& path)> make;
    const char* text;
};

std::string Bytes(std::string signature, std::size_t total) {
    // Pads with zero bytes, or cuts when `total` is smaller. Bytes("BM", 5) has the right
    // signature but ends inside the 14-byte file header.
    signature.resize(total, '\0');
    return signature;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the loader opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The last two rows take a valid 2 x 2 picture and change a single field, so nothing else in the
// file can be the reason for the error.
const Failure kFailures[] = {
    {"missing file", [](const std::string& path) { std::filesystem::remove(path); },
     "不能打开文件 a07.BMP."},
    {"shorter than the file header",
     [](const std::string& path) { WriteFile(path, Bytes("BM", 5)); }, "读流发生错误."},
    {"no BM signature",
     [](const std::string& path) {
         bmpgen::BmpFile file = bmpgen::Rgb24(2, 2, Bluish);
         file.signature[0] = 'X';
         bmpgen::Save(path, file.Encode());
     },
     "位图图象无效."},
    {"two planes",
     [](const std::string& path) {
         bmpgen::BmpFile file = bmpgen::Rgb24(2, 2, Bluish);
         file.planes = 2;
         bmpgen::Save(path, file.Encode());
     },
     "位图图象无效."},
};

// ChangeCommand is already a gtest Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ChangeCommandFailures : public ChangeCommand,
                              public ::testing::WithParamInterface<Failure> {};

TEST_P(ChangeCommandFailures, ShowTheLoadersMessageAndLeaveThePicturesAsTheyWere) {
    const Failure& failure = GetParam();
    Write(100, 100, Colourful);
    PressWithoutError();
    // Kept to compare identity: after the failed press the pictures must hold these same objects.
    // ExpectShows at the end checks their pixels, which equal addresses alone would not prove.
    const TBitmap* left = form_->Image1->Picture()->Bitmap();
    const TBitmap* right = form_->Image2->Picture()->Bitmap();

    failure.make(FilePath());
    const std::vector<SeenBox> boxes = Press();
    // Fatal, because the next line reads the first box.
    ASSERT_EQ(boxes.size(), 1u) << failure.what;
    const SeenBox& box = boxes.front();
    EXPECT_EQ(box.text, QString::fromUtf8(failure.text)) << failure.what;
    EXPECT_EQ(box.caption, QString::fromStdString(Application->Title())) << failure.what;
    EXPECT_EQ(box.icon, QMessageBox::Critical) << failure.what;
    EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok)) << failure.what;
    EXPECT_EQ(box.buttonCount, 1) << failure.what;
    EXPECT_EQ(box.modality, Qt::ApplicationModal) << failure.what;

    EXPECT_EQ(form_->Image1->Picture()->Bitmap(), left) << failure.what;
    EXPECT_EQ(form_->Image2->Picture()->Bitmap(), right) << failure.what;
    ExpectShows(100, 100, Colourful);
}

INSTANTIATE_TEST_SUITE_P(Files, ChangeCommandFailures, ::testing::ValuesIn(kFailures),
                         NameByWhat());

TEST_F(ChangeCommand, WhileTheBoxIsOpenTheWindowCannotBeClosedAndAfterItTheLoopGoesOn) {
    // Starts as false, so the test also fails if the callback for the open box never runs.
    bool visibleWhileOpen = false;
    // No file has been written in this test's fresh folder, so the click opens the missing-file
    // box. The second callback runs while that box is open, and its Close() must have no effect.
    const auto boxes = WatchMessageBoxes([&] { form_->Button2->Click(); },
                                         [&] {
                                             form_->Close();
                                             visibleWhileOpen = WindowOf(*form_)->isVisible();
                                         });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.front().text, QString::fromUtf8("不能打开文件 a07.BMP."));
    EXPECT_TRUE(visibleWhileOpen);
    EXPECT_TRUE(WindowOf(*form_)->isVisible());

    Write(20, 20, Bluish);
    PressWithoutError();
    ExpectShows(20, 20, Bluish);
}

// Memory that runs out at one step of the command. Each file is a few bytes of
// run-length data that decode to a black picture; the child process may map a
// little less than the press needs, so the step named fails.
struct OutOfMemory {
    const char* what;
    int width;
    int height;
    int bits;
    std::uint64_t room;  // bytes the child may map beyond what it has before the press
    int area = 0;        // the picture areas' side for the press; 0: as stored
};

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// Each room lies between what the earlier steps need and what the named step adds. At 8 bits, 16
// is below the 32 MiB of the load, and 120 holds those 32 but not 32 + 96 = 128. At 24 bits, 88
// holds the first 48 but not 96, and 120 holds 96 but not the third 48, which makes 144. A change
// of picture size or depth means working out the rooms again.
const OutOfMemory kOutOfMemory[] = {
    // 8 bits: 32 MiB as loaded, 96 MiB more in 24 bits.
    {"in_the_load", 8192, 4096, 8, 16 * kMiB},
    {"in_the_24_bit_form", 8192, 4096, 8, 120 * kMiB},
    // 24 bits: 48 MiB as loaded, 48 MiB more for the copy that turns gray.
    {"in_the_gray_copy", 4096, 4096, 24, 88 * kMiB},
    // Areas as large as the picture: both bitmaps fit, the 48 MiB image that
    // shows the left one does not.
    {"in_the_picture_shown", 4096, 4096, 24, 120 * kMiB, 4096},
};

// gtest finds this by the argument's namespace and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const OutOfMemory& c, std::ostream* out) {
    *out << c.what;
}

class ChangeCommandOutOfMemory : public ChangeCommand,
                                 public ::testing::WithParamInterface<OutOfMemory> {};

TEST_P(ChangeCommandOutOfMemory, ShowsTheMessageKeepsBothPicturesAndTheNextPressWorks) {
    if (!kAddressLimitsWork) {
        GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: no limit applies";
    }
    const OutOfMemory& c = GetParam();
    // The limit is set in a child so that the test runner keeps its own memory. Expectations that
    // fail there do not reach this process, so the exit code carries the result: 0 for success, 1
    // for a failure, 98 when the limit could not be set. The body uses EXPECT because ASSERT
    // cannot return from a function that yields an int.
    const int code = RunInChild([&] {
        Write(100, 100, Colourful);
        EXPECT_TRUE(Press().empty());
        const TBitmap* left = form_->Image1->Picture()->Bitmap();
        const TBitmap* right = form_->Image2->Picture()->Bitmap();
        EXPECT_TRUE(bmpgen::Save(FilePath(), bmpgen::BlackRle(c.width, c.height, c.bits).Encode()));
        TImage* const areas[] = {form_->Image1, form_->Image2};
        const int storedWidth = areas[0]->Width(), storedHeight = areas[0]->Height();
        if (c.area > 0) {
            for (TImage* area : areas) {
                area->SetBounds(area->Left(), area->Top(), c.area, c.area);
            }
        }
        // Set only after the file and the areas are ready, so that the room is spent by the press
        // alone.
        if (!LimitAddressSpaceGrowth(c.room)) {
            return 98;
        }
        const std::vector<SeenBox> boxes = Press();
        // The stored sizes come back before the checks, since ExpectShows grabs the areas at their
        // current bounds.
        for (TImage* area : areas) {
            area->SetBounds(area->Left(), area->Top(), storedWidth, storedHeight);
        }
        EXPECT_EQ(boxes.size(), 1u);
        if (!boxes.empty()) {
            EXPECT_EQ(boxes.front().text, QString::fromUtf8("内存不足."));
        }
        EXPECT_EQ(form_->Image1->Picture()->Bitmap(), left);
        EXPECT_EQ(form_->Image2->Picture()->Bitmap(), right);
        ExpectShows(100, 100, Colourful);

        // Nothing in the test lifts the limit before this press. At 24 bits, 50 x 30 pixels take
        // under 5 KB.
        Write(50, 30, Bluish);
        EXPECT_TRUE(Press().empty());
        ExpectShows(50, 30, Bluish);
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    EXPECT_EQ(code, 0) << "the child's failures are printed above";
}

INSTANTIATE_TEST_SUITE_P(Steps, ChangeCommandOutOfMemory, ::testing::ValuesIn(kOutOfMemory),
                         NameByWhat());

}  // namespace
