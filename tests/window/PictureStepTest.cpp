// How a change of pictures reaches the screen: the pictures an event handler
// gives the areas show together once it has returned, and a handler that fails
// leaves the screen, the pictures and what assistive technology reads as they
// were, also when it ran inside another handler or the window was painted
// while it ran.
#include <gtest/gtest.h>

#include <QAccessible>
#include <cstdint>
#include <string>

#include "platform/bitmap/TBitmap.h"
#include "platform/errors/Exception.h"
#include "tests/window/FormFixture.h"
#include "tests/window/ModalBox.h"
#include "tests/window/TestNames.h"

namespace {

struct Colour {
    std::uint8_t red, green, blue;
};

constexpr Colour kRed{200, 10, 10};
constexpr Colour kBlue{10, 10, 200};

TBitmap Filled(int width, int height, Colour colour) {
    TBitmap bitmap = TBitmap::Create(width, height, 24);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x, row += 3) {
            row[0] = colour.blue;
            row[1] = colour.green;
            row[2] = colour.red;
        }
    }
    return bitmap;
}

// The pixels of the area that are not `colour` over width x height and the
// background elsewhere.
int Mismatches(const TForm& form, const TImage& area, int width, int height, Colour colour) {
    const QImage painted = PaintedArea(form, area);
    int wrong = 0;
    for (int y = 0; y < painted.height(); ++y) {
        for (int x = 0; x < painted.width(); ++x) {
            const QColor expected = x < width && y < height
                                        ? QColor(colour.red, colour.green, colour.blue)
                                        : ButtonFace();
            wrong += painted.pixelColor(x, y) != expected ? 1 : 0;
        }
    }
    return wrong;
}

QString Description(const TImage& area) {
    return QAccessible::queryAccessibleInterface(grayside::WidgetOf(area))
        ->text(QAccessible::Description);
}

class PictureStep : public Form1Test {
  protected:
    void SetUp() override {
        Form1Test::SetUp();
        // The button runs, as its OnClick, whatever the case hands Click.
        form_->Button2->SetOnClick([this](TObject* sender) {
            const TNotifyEvent handler = std::move(handlers_.back());
            handlers_.pop_back();
            handler(sender);
        });
        // What shows before each case: red 10 x 10 on the left.
        Click([this](TObject*) { form_->Image1->Picture()->SetBitmap(Filled(10, 10, kRed)); });
        Settle();
        ASSERT_EQ(Mismatches(*form_, *form_->Image1, 10, 10, kRed), 0);
        shownBefore_ = form_->Image1->Picture()->Bitmap();
    }

    // Runs `handler` as the button's event handler, through a click as the
    // user's would (also from inside another handler).
    void Click(TNotifyEvent handler) {
        handlers_.push_back(std::move(handler));
        form_->Button2->Click();
    }

    // Clicks with `handler`, which is expected to fail with one error box.
    void ClickFailing(const TNotifyEvent& handler) {
        const std::vector<SeenBox> boxes = WatchMessageBoxes([&] { Click(handler); });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes.front().text, "failed.");
        Settle();
    }

    void ExpectUnchanged() {
        EXPECT_EQ(form_->Image1->Picture()->Bitmap(), shownBefore_);
        EXPECT_EQ(Mismatches(*form_, *form_->Image1, 10, 10, kRed), 0);
        EXPECT_EQ(Description(*form_->Image1), "10 \u00D7 10");
    }

    const TBitmap* shownBefore_ = nullptr;
    std::vector<TNotifyEvent> handlers_;  // the next click's last
};

TEST_F(PictureStep, ChangesShowTogetherOnceTheHandlerHasReturned) {
    int paintedWrongWhileRunning = -1;
    Click([&](TObject*) {
        form_->Image1->Picture()->SetBitmap(Filled(20, 20, kBlue));
        paintedWrongWhileRunning = Mismatches(*form_, *form_->Image1, 10, 10, kRed);
        form_->Image2->Picture()->SetBitmap(Filled(30, 5, kBlue));
    });
    Settle();
    EXPECT_EQ(paintedWrongWhileRunning, 0) << "the new picture showed before the handler ended";
    EXPECT_EQ(Mismatches(*form_, *form_->Image1, 20, 20, kBlue), 0);
    EXPECT_EQ(Mismatches(*form_, *form_->Image2, 30, 5, kBlue), 0);
    EXPECT_EQ(Description(*form_->Image1), "20 \u00D7 20");
    EXPECT_EQ(Description(*form_->Image2), "30 \u00D7 5");
}

// One handler runs inside another (as when a handler runs the message loop);
// whichever of the two fails, nothing of either shows.
struct Nested {
    const char* what;
    bool innerFails;
};

void PrintTo(const Nested& c, std::ostream* out) {
    *out << c.what << " fails";
}

class NestedPictureStep : public PictureStep, public ::testing::WithParamInterface<Nested> {};

TEST_P(NestedPictureStep, AFailureInsideOrOutsideChangesNothing) {
    const bool innerFails = GetParam().innerFails;
    const auto inner = [&](TObject*) {
        form_->Image1->Picture()->SetBitmap(Filled(20, 20, kBlue));
        if (innerFails) {
            throw Exception("failed");
        }
    };
    const auto outer = [&](TObject*) {
        if (innerFails) {
            ClickFailing(inner);
        } else {
            Click(inner);
            throw Exception("failed");
        }
    };
    if (innerFails) {
        Click(outer);
        Settle();
    } else {
        ClickFailing(outer);
    }
    ExpectUnchanged();
}

INSTANTIATE_TEST_SUITE_P(Failing, NestedPictureStep,
                         ::testing::Values(Nested{"inner", true}, Nested{"outer", false}),
                         NameByWhat());

TEST_F(PictureStep, APaintWhileTheHandlerRunsShowsTheLastShownPictureAlsoAfterItFails) {
    QString describedWhileRunning;
    ClickFailing([&](TObject*) {
        form_->Image1->Picture()->SetBitmap(Filled(20, 20, kBlue));
        // The area changes size and is painted before the handler fails.
        TImage& area = *form_->Image1;
        area.SetBounds(area.Left(), area.Top(), area.Width() - 1, area.Height());
        grayside::WidgetOf(area)->repaint();
        describedWhileRunning = Description(area);
        throw Exception("failed");
    });
    EXPECT_EQ(describedWhileRunning, "10 \u00D7 10");
    ExpectUnchanged();
}

}  // namespace
