#include <gtest/gtest.h>

#include "tests/window/TestNames.h"

#include <QFontInfo>
#include <QRect>
#include <QWidget>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/forms/TScreen.h"
#include "platform/forms/internal/window/Widgets.h"
#include "tests/support/StoredLayout.h"

namespace {

// White-box: the layer's own toolkit side.
using namespace grayside;

QRect StoredRect(const char* name) {
    const StoredBounds b = StoredLayoutBounds(name);
    return QRect(b.left, b.top, b.width, b.height);
}

struct Scaled {
    const char* what;
    int pixelsPerInch;
    std::vector<std::string> families;  // asked for, first choice first; none: the default
    const char* face;                   // what the machine gives (the scripts install each)
    int fontPixels;                     // 11 x density / 96
    int textHeight;                     // measured height of "0" in that font
    QRect image1;                       // edges x textHeight / 11, each rounded
    QRect image2;
    QRect button2;
};

// The screen of a case: its density, and its default faces when it names any.
class CaseScreen : public TScreen {
  public:
    explicit CaseScreen(const Scaled& c) : pixelsPerInch_(c.pixelsPerInch), families_(c.families) {}

    int PixelsPerInch() const override { return pixelsPerInch_; }
    const std::vector<std::string>& DefaultFontFamilies() const override {
        return families_.empty() ? TScreen::DefaultFontFamilies() : families_;
    }

  private:
    int pixelsPerInch_;
    std::vector<std::string> families_;
};

// Each case lays the form out on its own screen, as the program would on it.
class ScalingRule : public ::testing::TestWithParam<Scaled> {
  protected:
    void SetUp() override { Screen = &screen_; }
    void TearDown() override { Screen = previous_; }

  private:
    CaseScreen screen_{GetParam()};
    TScreen* const previous_ = Screen;
};

TEST_P(ScalingRule, ControlEdgesFollowTheMeasuredTextHeight) {
    const Scaled& c = GetParam();
    TForm1 form;
    EXPECT_EQ(WindowOf(form)->font().pixelSize(), c.fontPixels) << c.what;
    EXPECT_EQ(QFontInfo(WindowOf(form)->font()).family().toStdString(), c.face) << c.what;
    EXPECT_EQ(form.MeasuredTextHeight(), c.textHeight) << c.what;
    EXPECT_EQ(WidgetOf(*form.Image1)->geometry(), c.image1) << c.what;
    EXPECT_EQ(WidgetOf(*form.Image2)->geometry(), c.image2) << c.what;
    EXPECT_EQ(WidgetOf(*form.Button2)->geometry(), c.button2) << c.what;
    // The window's outer size is never scaled.
    const StoredBounds stored = StoredLayoutBounds("Form1");
    EXPECT_EQ(WindowOf(form)->size(), QSize(stored.width, stored.height)) << c.what;
}

// Sizes come from rounded edges, not from scaling the size itself. In the 13/11 cases Image1 runs
// from 8 to 257 vertically, which gives 9 and 304 and so a height of 295; scaling its height of
// 249 directly would give 294.27, hence 294. The "a taller face" case keeps 96 dpi and 11 font
// pixels yet still grows, which shows that the text height drives the scale and not the density.
// At 120 dpi the font is 11 x 120 / 96 = 13.75, rounded to 14.
INSTANTIATE_TEST_SUITE_P(
    Screens, ScalingRule,
    ::testing::Values(
        Scaled{"as stored",
               96,
               {},
               "FreeSans",
               11,
               11,
               StoredRect("Image1"),
               StoredRect("Image2"),
               StoredRect("Button2")},
        // 14/11: 8 -> 10.18, 265 -> 337.27, 257 -> 327.09, 200 -> 254.55, 321 -> 408.55.
        Scaled{"120 dpi",
               120,
               {"FreeSans"},
               "FreeSans",
               14,
               14,
               QRect(10, 10, 327, 317),
               QRect(346, 10, 327, 317),
               QRect(255, 346, 154, 63)},
        // 13/11: 8 -> 9.45, 265 -> 313.18, 257 -> 303.73, 272 -> 321.45, 529 -> 625.18,
        // 200 -> 236.36, 321 -> 379.36.
        Scaled{"a taller face",
               96,
               {"DejaVu Sans"},
               "DejaVu Sans",
               11,
               13,
               QRect(9, 9, 304, 295),
               QRect(321, 9, 304, 295),
               QRect(236, 321, 143, 58)},
        // Without the first choice: the machine's sans-serif face, DejaVu Sans
        // where fontconfig has its Debian settings.
        Scaled{"first choice missing",
               96,
               {"No Such Face", "sans-serif"},
               "DejaVu Sans",
               11,
               13,
               QRect(9, 9, 304, 295),
               QRect(321, 9, 304, 295),
               QRect(236, 321, 143, 58)}),
    NameByWhat());

}  // namespace
