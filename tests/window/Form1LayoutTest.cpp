/*
 * Compares the main window with its stored layout: its place, the bounds and stacking of the
 * controls, the look of the background, and the scroll bars. Most expectations come from the
 * constants below, so a change to the layout must be repeated there and in the pixel positions
 * worked out from it. Tests on the fixture get a form that is already shown and active, while the
 * Form1Start tests make their own form because they need it before it is shown.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWindow>
#include <vector>

#include "tests/window/ControlNamed.h"
#include "tests/window/FormFixture.h"

namespace {

// White-box: the layer's own toolkit side.
using namespace grayside;

struct Placement {
    const char* name;
    QRect bounds;
};

// The stored layout as it is meant to be; the other tests read their places
// from the layout itself (StoredLayout.h).
const QRect kStoredWindow(130, 97, 544, 357);
// The bounds are relative to the client area. Image2 reaches furthest right, to 272 + 257 = 529,
// and Button2 furthest down, to 272 + 49 = 321; the scroll bar tests use these two sums.
const Placement kStored[] = {
    {"Image1", QRect(8, 8, 257, 249)},
    {"Image2", QRect(272, 8, 257, 249)},
    {"Button2", QRect(200, 272, 121, 49)},
};

TEST(ApplicationStart, ToolkitSeesNoArgumentsWorksInDevicePixelsAndTakesTheTitleRule) {
    // The test runner's own arguments are not passed on.
    EXPECT_EQ(QCoreApplication::arguments().size(), 1);
    // Although the tests' environment asks for a scale factor of 2.
    EXPECT_EQ(qApp->devicePixelRatio(), 1.0);
    EXPECT_EQ(Application->Title(), "window_tests");
}

TEST(Form1Start, IsHiddenWithEmptyPicturesUntilShown) {
    TForm1 form;
    EXPECT_FALSE(WindowOf(form)->isVisible());
    EXPECT_EQ(form.Image1->Picture()->Bitmap(), nullptr);
    EXPECT_EQ(form.Image2->Picture()->Bitmap(), nullptr);
}

TEST_F(Form1Test, WindowHasItsStoredPlaceOuterSizeAndCaption) {
    // The offscreen platform puts a frame around the window, known once it is
    // shown: the outer size, frame included, is the stored one.
    QWidget* window = WindowOf(*form_);
    EXPECT_EQ(window->frameGeometry(), kStoredWindow);
    const QMargins frame = window->windowHandle()->frameMargins();
    // The frame is taken off the stored rectangle rather than added around it, so the client is
    // smaller than 544 x 357 by the frame's margins.
    EXPECT_EQ(window->geometry(), kStoredWindow.marginsRemoved(frame));
    EXPECT_EQ(window->windowTitle(), "Form1");
    EXPECT_EQ(form_->Name(), "Form1");
    EXPECT_FALSE(window->isMaximized());
    EXPECT_FALSE(window->isMinimized());
}

TEST(Form1Start, WithoutAFrameTheClientHasTheOuterSize) {
    TForm1 form;
    // The flag is set before the window is first shown, so the place is worked out without a frame
    // and the outer and inner rectangles coincide.
    WindowOf(form)->setWindowFlag(Qt::FramelessWindowHint);
    ShowActive(WindowOf(form));
    EXPECT_EQ(WindowOf(form)->frameGeometry(), kStoredWindow);
    EXPECT_EQ(WindowOf(form)->geometry(), kStoredWindow);
}

TEST_F(Form1Test, ControlsHaveTheirStoredBounds) {
    for (const Placement& p : kStored) {
        const TControl* control = ControlNamed(*form_, p.name);
        // An assertion, because the lines below dereference the pointer.
        ASSERT_NE(control, nullptr) << p.name;
        EXPECT_EQ(QRect(control->Left(), control->Top(), control->Width(), control->Height()),
                  p.bounds)
            << p.name;
        // The control's own numbers and the geometry of its widget are checked separately, since
        // either could be right while the other is not.
        EXPECT_EQ(WidgetOf(*control)->geometry(), p.bounds) << p.name;
        EXPECT_TRUE(WidgetOf(*control)->isVisible()) << p.name;
    }
    // The client area starts at the window's top-left corner.
    EXPECT_EQ(ClientAreaOf(*form_)->mapTo(WindowOf(*form_), QPoint(0, 0)), QPoint(0, 0));
}

TEST_F(Form1Test, ControlsAreCreatedAndStackedInLayoutOrder) {
    std::vector<std::string> created;
    for (const auto& control : form_->Controls()) {
        created.push_back(control->Name());
    }
    EXPECT_EQ(created, (std::vector<std::string>{"Image1", "Image2", "Button2"}));

    // children() lists siblings from the bottom of the stack to its top.
    std::vector<QWidget*> stack;
    for (QObject* child : ClientAreaOf(*form_)->children()) {
        // The cast gives null for children that are not widgets, such as a layout object, and
        // those have no place in the stack.
        if (auto* widget = qobject_cast<QWidget*>(child)) {
            stack.push_back(widget);
        }
    }
    EXPECT_EQ(stack, (std::vector<QWidget*>{WidgetOf(*form_->Image1), WidgetOf(*form_->Image2),
                                            WidgetOf(*form_->Button2)}));
}

TEST_F(Form1Test, ButtonIsCaptionedAndNeitherDefaultNorAutoDefault) {
    auto* button = static_cast<QPushButton*>(WidgetOf(*form_->Button2));
    EXPECT_EQ(button->text(), "CHANGE");
    EXPECT_EQ(form_->Button2->Caption(), "CHANGE");
    EXPECT_EQ(form_->Button2->TabOrder(), 0);
    EXPECT_FALSE(button->isDefault());
    EXPECT_FALSE(button->autoDefault());
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(Form1Test, ClassicLookWithTheButtonFaceAsBackground) {
    EXPECT_EQ(QApplication::style()->name(), "windows");
    EXPECT_EQ(ButtonFace(), QApplication::style()->standardPalette().color(QPalette::Button));
    const QImage window = WindowOf(*form_)->grab().toImage();
    // The points lie outside the controls: (2, 2) is above and left of Image1, (268, 100) is in
    // the gap between the pictures from x 265 to 272, (535, 345) is beyond 529 and 321, and (100,
    // 300) is below Image1 and left of Button2. They can be read as window positions because the
    // client area starts at the window's corner.
    for (const QPoint at : {QPoint(2, 2), QPoint(268, 100), QPoint(535, 345), QPoint(100, 300)}) {
        EXPECT_EQ(window.pixelColor(at), ButtonFace()) << at.x() << "," << at.y();
    }
    // Both picture areas start empty: the background shows through them.
    for (const TImage* image : {form_->Image1, form_->Image2}) {
        const QImage area = PaintedArea(*form_, *image);
        // First pixel, middle and last pixel of a 257 x 249 area.
        for (const QPoint at : {QPoint(0, 0), QPoint(128, 124), QPoint(256, 248)}) {
            EXPECT_EQ(area.pixelColor(at), ButtonFace());
        }
    }
}

TEST_F(Form1Test, WindowShowsTheApplicationIcon) {
    const QIcon icon = WindowOf(*form_)->windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(32, 32)));
}

TEST_F(Form1Test, ResizingMovesNothingAndScrollBarsComeAndGo) {
    QScrollArea* box = ScrollBoxOf(*form_);
    EXPECT_FALSE(box->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(box->verticalScrollBar()->isVisible());

    struct Size {
        int width;
        int height;
        bool horizontal;
        bool vertical;
    };
    // The controls reach to x 529 and y 321.
    for (const Size s :
         {Size{300, 200, true, true}, Size{800, 200, false, true}, Size{300, 600, true, false},
          Size{900, 700, false, false}, Size{544, 357, false, false}}) {
        // resize sets the size without the frame. At 800 x 200, for example, the width holds 529
        // but the height does not hold 321, so only the vertical bar shows.
        WindowOf(*form_)->resize(s.width, s.height);
        Settle();
        EXPECT_EQ(box->horizontalScrollBar()->isVisible(), s.horizontal)
            << s.width << "x" << s.height;
        EXPECT_EQ(box->verticalScrollBar()->isVisible(), s.vertical) << s.width << "x" << s.height;
        for (const Placement& p : kStored) {
            // Geometry is relative to the client area, so it must stay the same whatever the
            // window's size.
            EXPECT_EQ(WidgetOf(*ControlNamed(*form_, p.name))->geometry(), p.bounds) << p.name;
        }
    }
}

TEST_F(Form1Test, ScrollBarsReachTheHiddenPartOfTheLayout) {
    WindowOf(*form_)->resize(300, 200);
    Settle();
    QScrollBar* horizontal = ScrollBoxOf(*form_)->horizontalScrollBar();
    QScrollBar* vertical = ScrollBoxOf(*form_)->verticalScrollBar();
    horizontal->setValue(horizontal->maximum());
    vertical->setValue(vertical->maximum());
    Settle();
    // The far corner of the controls' extent is in view.
    const QPoint corner =
        ClientAreaOf(*form_)->mapTo(ScrollBoxOf(*form_)->viewport(), QPoint(529, 321));
    // (529, 321) lies just past the last pixel of the controls, so with both bars at their maximum
    // it falls exactly on the viewport's width and height, with no spare room beyond.
    EXPECT_EQ(corner, QPoint(ScrollBoxOf(*form_)->viewport()->width(),
                             ScrollBoxOf(*form_)->viewport()->height()));
}

}  // namespace
