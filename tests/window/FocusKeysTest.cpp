/*
 * Checks where the keyboard focus sits in the main window and what activates its button. The
 * fixture puts a counter in place of the button's click handler, so a test can send mouse or key
 * events through the toolkit and read how often the button fired. Keys are sent to the window, not
 * to the button, so the key tests also rely on the button holding the focus.
 */
#include <gtest/gtest.h>

#include "tests/window/TestNames.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWindow>
#include <vector>

#include "tests/window/FormFixture.h"

namespace {

// White-box: the layer's own toolkit side.
using namespace grayside;

class Form1Keys : public Form1Test {
  protected:
    void SetUp() override {
        // The base set-up comes first because it creates form_ and waits until the window is
        // active; without an active window the application has no focus widget to compare with.
        Form1Test::SetUp();
        // Count activations instead of running the command.
        form_->Button2->SetOnClick([this](TObject* sender) {
            ++clicks_;
            EXPECT_EQ(sender, form_->Button2);
        });
    }

    int clicks_ = 0;
};

TEST_F(Form1Keys, ButtonHasTheFocusFromTheStart) {
    EXPECT_EQ(QApplication::focusWidget(), WidgetOf(*form_->Button2));
}

TEST_F(Form1Keys, PictureAreasNeverTakeTheFocus) {
    for (const TImage* image : {form_->Image1, form_->Image2}) {
        EXPECT_EQ(WidgetOf(*image)->focusPolicy(), Qt::NoFocus);
        QTest::mouseClick(WidgetOf(*image), Qt::LeftButton);
        EXPECT_EQ(QApplication::focusWidget(), WidgetOf(*form_->Button2));
    }
    // Tab goes nowhere else either.
    QTest::keyClick(WindowOf(*form_)->windowHandle(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), WidgetOf(*form_->Button2));
}

TEST_F(Form1Keys, ButtonIsTheOnlyWidgetThatCanTakeTheFocus) {
    WindowOf(*form_)->resize(200, 150);  // scroll bars too
    Settle();
    std::vector<QWidget*> focusable;
    // findChildren searches the whole tree below the window, so the scroll area's own parts are
    // examined along with the controls.
    for (QWidget* widget : WindowOf(*form_)->findChildren<QWidget*>()) {
        if (widget->focusPolicy() != Qt::NoFocus) {
            focusable.push_back(widget);
        }
    }
    EXPECT_EQ(focusable, std::vector<QWidget*>{WidgetOf(*form_->Button2)});
}

TEST_F(Form1Keys, ActivationWithoutAFocusedControlGivesTheButtonTheFocus) {
    // This also clears the focus widget the window remembers, so the later activation has no
    // earlier focus to restore.
    WidgetOf(*form_->Button2)->clearFocus();
    ASSERT_EQ(WindowOf(*form_)->focusWidget(), nullptr);
    // Another window has to take the activation away first, or showing the form again would not
    // activate it anew.
    QWidget other;
    ShowActive(&other);
    ShowActive(WindowOf(*form_));
    EXPECT_EQ(QApplication::focusWidget(), WidgetOf(*form_->Button2));
}

TEST_F(Form1Keys, MouseClickRunsTheCommand) {
    QTest::mouseClick(WidgetOf(*form_->Button2), Qt::LeftButton);
    EXPECT_EQ(clicks_, 1);
}

struct KeyCase {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int clicks;
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one Form1Keys already has.
class Form1KeyTable : public Form1Keys, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(Form1KeyTable, EnterAndSpaceWithoutShiftCtrlAltClick) {
    const KeyCase& c = GetParam();
    // Typed into the window: the key goes to the focused control.
    QTest::keyClick(WindowOf(*form_)->windowHandle(), c.key, c.modifiers);
    Settle();
    EXPECT_EQ(clicks_, c.clicks) << c.what;
    // A refused key must not leave the button pressed down, and an accepted one must have let it
    // up again.
    EXPECT_FALSE(static_cast<QAbstractButton*>(WidgetOf(*form_->Button2))->isDown()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Form1KeyTable,
    ::testing::Values(KeyCase{"Return", Qt::Key_Return, Qt::NoModifier, 1},
                      KeyCase{"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 1},
                      KeyCase{"Space", Qt::Key_Space, Qt::NoModifier, 1},
                      KeyCase{"Shift+Return", Qt::Key_Return, Qt::ShiftModifier, 0},
                      KeyCase{"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, 0},
                      KeyCase{"Alt+Return", Qt::Key_Return, Qt::AltModifier, 0},
                      KeyCase{"Shift+Space", Qt::Key_Space, Qt::ShiftModifier, 0},
                      KeyCase{"Ctrl+Space", Qt::Key_Space, Qt::ControlModifier, 0},
                      KeyCase{"Alt+Space", Qt::Key_Space, Qt::AltModifier, 0},
                      KeyCase{"another key", Qt::Key_A, Qt::NoModifier, 0}),
    NameByWhat());

// Press and release are sent apart to show the moment of the click: the count is still 0 while the
// button is down and becomes 1 on release.
TEST_F(Form1Keys, SpaceClicksWhenLetGo) {
    QWindow* window = WindowOf(*form_)->windowHandle();
    QTest::keyPress(window, Qt::Key_Space);
    EXPECT_EQ(clicks_, 0);
    EXPECT_TRUE(static_cast<QAbstractButton*>(WidgetOf(*form_->Button2))->isDown());
    QTest::keyRelease(window, Qt::Key_Space);
    EXPECT_EQ(clicks_, 1);
}

}  // namespace
