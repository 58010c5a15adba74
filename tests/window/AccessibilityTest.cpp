// What assistive technology sees of the main window, through the toolkit's
// accessibility interfaces (the same ones its AT-SPI bridge serves): the tree,
// the pictures' descriptions, and the actions, which a modal box blocks like
// any other input.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <string>
#include <vector>

#include "platform/bitmap/TBitmap.h"
#include "platform/forms/internal/accessibility/PictureDescription.h"
#include "tests/support/StoredLayout.h"
#include "tests/window/FormFixture.h"
#include "tests/window/ModalBox.h"
#include "tests/window/TestNames.h"
#include "tools/bmpgen/BmpWriter.h"

namespace {

// White-box: the layer's own toolkit side.
using namespace grayside;

// A width of 0 stands for two inputs at once, a null pointer and a bitmap without pixels, since
// both must give the same text.
struct DescriptionCase {
    const char* what;
    std::int32_t width;  // 0: no bitmap at all
    std::int32_t height;
    const char* text;
};

class PictureDescriptions : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(PictureDescriptions, SayEmptyOrTheSize) {
    const DescriptionCase& c = GetParam();
    // This row returns before the Create below, so Create gets only the real sizes of the table.
    if (c.width == 0) {
        EXPECT_EQ(PictureDescription(nullptr), c.text);
        const TBitmap empty;
        EXPECT_EQ(PictureDescription(&empty), c.text) << "a bitmap of 0 x 0 pixels";
        return;
    }
    const TBitmap bitmap = TBitmap::Create(c.width, c.height, 24);
    EXPECT_EQ(PictureDescription(&bitmap), c.text);
}

// The wide and the high row together pin the order: width first, then height. 3 x 4000 also shows
// that a large number gets no grouping sign.
const DescriptionCase kDescriptions[] = {
    {"no picture", 0, 0, "empty"},
    {"one pixel", 1, 1, "1 \u00D7 1"},
    {"wider than high", 240, 200, "240 \u00D7 200"},
    {"higher than wide", 3, 4000, "3 \u00D7 4000"},
};
INSTANTIATE_TEST_SUITE_P(Sizes, PictureDescriptions, ::testing::ValuesIn(kDescriptions),
                         NameByWhat());

// The toolkit keeps one interface per object and owns it. That lets the tests compare these
// pointers for identity, and nobody here may delete them.
QAccessibleInterface* Interface(const TControl& control) {
    return QAccessible::queryAccessibleInterface(WidgetOf(control));
}

class Form1Accessibility : public Form1Test {
  protected:
    // The colours are filler, as only the size counts here. A failed ASSERT leaves just this
    // helper, so the calling test runs on with whatever file is there.
    void WritePicture(int width, int height) {
        ASSERT_TRUE(bmpgen::WriteRgb24(FilePath(), width, height, [](int x, int y) {
            return bmpgen::Rgb{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 9};
        }));
    }

    // What the press action does comes a moment later, as after a real click.
    static void WaitForDelayedClick() {
        // Waits the full 400 ms instead of stopping at a first result, because the blocked cases
        // must show that nothing arrives. qWait keeps the event loop turning; a plain sleep would
        // hold back the very click being waited for.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 400) {
            QTest::qWait(20);
        }
    }

    // Dereferences the button's interface unchecked; the action interface itself may be null,
    // which the press test checks first.
    QAccessibleActionInterface* ButtonActions() const {
        return Interface(*form_->Button2)->actionInterface();
    }
};

TEST_F(Form1Accessibility, WindowIsAFrameNamedByItsCaptionHoldingTheControlsThemselves) {
    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(WindowOf(*form_));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->role(), QAccessible::Window);
    EXPECT_EQ(frame->text(QAccessible::Name), "Form1");

    struct Expected {
        const TControl* control;
        QAccessible::Role role;
        const char* name;
    };
    // The order is part of the test: a row's index is also the child index expected in the frame.
    const Expected expected[] = {{form_->Image1, QAccessible::Graphic, "Image1"},
                                 {form_->Image2, QAccessible::Graphic, "Image2"},
                                 {form_->Button2, QAccessible::Button, "CHANGE"}};
    ASSERT_EQ(frame->childCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const Expected& e = expected[i];
        QAccessibleInterface* child = frame->child(i);
        ASSERT_NE(child, nullptr) << e.name;
        EXPECT_EQ(child, Interface(*e.control)) << e.name;
        EXPECT_EQ(child->role(), e.role) << e.name;
        EXPECT_EQ(child->text(QAccessible::Name), e.name);
        // Up and down agree: no wrapper in between either way.
        EXPECT_EQ(child->parent(), frame) << e.name;
        EXPECT_EQ(frame->indexOfChild(child), i) << e.name;
        EXPECT_EQ(child->childCount(), 0) << e.name;
    }
    // Hit testing finds the control under a point of the screen.
    const QPoint buttonCentre = WidgetOf(*form_->Button2)->mapToGlobal(QPoint(60, 24));
    EXPECT_EQ(frame->childAt(buttonCentre.x(), buttonCentre.y()), Interface(*form_->Button2));
    // The left area covers x 8 to 264 and the right one starts at 272, so x 268 lies between them.
    // Null means no child there; the frame does not answer with itself.
    const QPoint gap = WindowOf(*form_)->mapToGlobal(QPoint(268, 100));
    EXPECT_EQ(frame->childAt(gap.x(), gap.y()), nullptr);
}

// The change events that go with it need the toolkit's AT-SPI bridge, which
// this platform has not: the AT-SPI test checks them.
TEST_F(Form1Accessibility, PicturesSayWhatTheyHold) {
    // Both interfaces are fetched once and read again after each press, so the description has to
    // follow the picture held at that moment, not the one present when the interface was made.
    QAccessibleInterface* image1 = Interface(*form_->Image1);
    QAccessibleInterface* image2 = Interface(*form_->Image2);
    EXPECT_EQ(image1->text(QAccessible::Description), "empty");
    EXPECT_EQ(image2->text(QAccessible::Description), "empty");

    WritePicture(240, 200);
    ASSERT_TRUE(WatchMessageBoxes([&] { form_->Button2->Click(); }).empty());
    EXPECT_EQ(image1->text(QAccessible::Description), "240 \u00D7 200");
    EXPECT_EQ(image2->text(QAccessible::Description), "240 \u00D7 200");

    // A smaller picture after a larger one shows that the size is replaced, not kept at the
    // largest seen.
    WritePicture(7, 9);
    ASSERT_TRUE(WatchMessageBoxes([&] { form_->Button2->Click(); }).empty());
    EXPECT_EQ(image1->text(QAccessible::Description), "7 × 9");
    EXPECT_EQ(image2->text(QAccessible::Description), "7 × 9");
}

TEST_F(Form1Accessibility, PictureAreasOfferNoActionAndNeverTakeTheFocus) {
    QAccessibleInterface* image = Interface(*form_->Image1);
    ASSERT_NE(image->actionInterface(), nullptr);
    EXPECT_TRUE(image->actionInterface()->actionNames().isEmpty());
    // An action that is not offered may still be asked for. The focus must then stay on the
    // button, which has it from the start.
    image->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    EXPECT_EQ(QApplication::focusWidget(), WidgetOf(*form_->Button2));
}

TEST_F(Form1Accessibility, ButtonIsPressedByItsPressAction) {
    ASSERT_NE(ButtonActions(), nullptr);
    EXPECT_EQ(ButtonActions()->actionNames(),
              QStringList({QAccessibleActionInterface::pressAction(),
                           QAccessibleActionInterface::setFocusAction()}));
    EXPECT_TRUE(Interface(*form_->Button2)->state().focused);

    WritePicture(30, 20);
    // doAction returns before the click happens, so the wait belongs inside the watched call;
    // outside it, an error box opened by the late click would go unnoticed.
    const std::vector<SeenBox> boxes = WatchMessageBoxes([&] {
        ButtonActions()->doAction(QAccessibleActionInterface::pressAction());
        WaitForDelayedClick();
    });
    EXPECT_TRUE(boxes.empty());
    // The right picture is the converted one, so a width of 30 there shows that the command got
    // past loading the file.
    ASSERT_NE(form_->Image2->Picture()->Bitmap(), nullptr);
    EXPECT_EQ(form_->Image2->Picture()->Bitmap()->Width(), 30);
}

TEST_F(Form1Accessibility, ScrollBarsFollowTheControlsWhileTheyShowAndScrollByTheirValue) {
    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(WindowOf(*form_));
    // The controls reach to x 529 and y 257, so a window of 300 x 200 needs both bars: three
    // controls plus two bars make five children.
    WindowOf(*form_)->resize(300, 200);
    Settle();
    ASSERT_EQ(frame->childCount(), 5);
    QScrollArea* box = ScrollBoxOf(*form_);
    const QScrollBar* bars[] = {box->horizontalScrollBar(), box->verticalScrollBar()};
    for (int i = 0; i < 2; ++i) {
        // The bars follow the controls, horizontal at index 3 and vertical at 4, in the order of
        // the array above.
        QAccessibleInterface* bar = frame->child(3 + i);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->object(), bars[i]);
        EXPECT_EQ(bar->role(), QAccessible::ScrollBar);
        EXPECT_EQ(bar->parent(), frame);
        EXPECT_EQ(frame->indexOfChild(bar), 3 + i);
        QAccessibleValueInterface* value = bar->valueInterface();
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->maximumValue().toInt(), bars[i]->maximum());
        // Setting the value through the interface must move the real bar, not just a number kept
        // beside it.
        value->setCurrentValue(value->maximumValue());
        EXPECT_EQ(bars[i]->value(), bars[i]->maximum());
    }

    const StoredBounds stored = StoredLayoutBounds("Form1");
    WindowOf(*form_)->resize(stored.width, stored.height);
    Settle();
    EXPECT_EQ(frame->childCount(), 3) << "no scroll bars while everything fits";
}

// Whatever reaches the window while the error box is open, the command does
// not run again: no second box, and the file that is there by then stays unread.
struct BlockedInput {
    const char* what;
    std::function<void(TForm1& form)> send;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the fixture's own.
class Form1InputWhileTheBoxIsOpen : public Form1Accessibility,
                                    public ::testing::WithParamInterface<BlockedInput> {};

TEST_P(Form1InputWhileTheBoxIsOpen, DoesNothing) {
    const BlockedInput& input = GetParam();
    bool buttonDownWhileOpen = false;
    const std::vector<SeenBox> boxes = WatchMessageBoxes(
        [&] { form_->Button2->Click(); },
        [&] {
            // The first click found no file and opened the box. With a readable file in place now,
            // a second run would succeed silently, so the empty left picture checked below gives
            // it away where the count of boxes could not.
            WritePicture(40, 40);
            input.send(*form_);
            // Read right after the input, since a button pressed for a moment would be up again
            // after the wait.
            buttonDownWhileOpen = static_cast<QPushButton*>(WidgetOf(*form_->Button2))->isDown();
            // Waits while the box is still open, so that a delayed click falls due while input is
            // blocked.
            WaitForDelayedClick();
        });
    ASSERT_EQ(boxes.size(), 1u) << input.what;
    EXPECT_EQ(boxes.front().text, QString::fromUtf8("不能打开文件 a07.BMP.")) << input.what;
    EXPECT_EQ(form_->Image1->Picture()->Bitmap(), nullptr) << input.what;
    EXPECT_FALSE(buttonDownWhileOpen) << input.what << ": the button must not even look pressed";
}

// The rows take different routes: interface actions, a signal emitted directly, which passes no
// event filter, and a value set on a scroll bar. Blocking mouse and key events alone would not
// stop them.
const BlockedInput kBlockedInputs[] = {
    {"press action",
     [](TForm1& form) {
         Interface(*form.Button2)
             ->actionInterface()
             ->doAction(QAccessibleActionInterface::pressAction());
     }},
    {"focus action",
     [](TForm1& form) {
         TButton& button = *form.Button2;
         // The button starts with the focus, so it has to lose it first; otherwise a focus action
         // that got through would change nothing. The check asks the window for its own focus
         // widget, as the application's focus can lie in the box.
         WidgetOf(button)->clearFocus();
         Interface(button)->actionInterface()->doAction(
             QAccessibleActionInterface::setFocusAction());
         // Had it gone through, the button would be its window's focus again.
         if (WidgetOf(button)->window()->focusWidget() == WidgetOf(button)) {
             ADD_FAILURE() << "the focus action reached the window";
         }
         // Gives the focus back through the widget itself, not through the blocked action.
         WidgetOf(button)->setFocus();
     }},
    {"click already on its way",
     [](TForm1& form) {
         // As the end of a delayed press that started before the box opened.
         static_cast<QPushButton*>(WidgetOf(*form.Button2))->clicked();
     }},
    {"scroll bar value",
     [](TForm1& form) {
         // The bars exist only while the window is too small. At 200 pixels high the vertical one
         // has a maximum above 0, so a value that got through would differ from the 0 checked at
         // the end.
         WindowOf(form)->resize(300, 200);
         Settle();
         QScrollBar* bar = ScrollBoxOf(form)->verticalScrollBar();
         QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(WindowOf(form));
         ASSERT_EQ(frame->childCount(), 5);
         frame->child(4)->valueInterface()->setCurrentValue(bar->maximum());
         EXPECT_EQ(bar->value(), 0) << "the scroll bar moved";
     }},
};
INSTANTIATE_TEST_SUITE_P(Paths, Form1InputWhileTheBoxIsOpen, ::testing::ValuesIn(kBlockedInputs),
                         NameByWhat());

}  // namespace
