/*
 * Builds small forms from layout text and checks that names in the text end up as controls,
 * properties, fields and handlers of the form object. A form's constructor registers its fields
 * and handlers and then reads the layout, so a fault in the text surfaces as an Exception from the
 * constructor. The error tests make one edit at a time to a common valid layout and compare the
 * full message, line number included. Other tests cover the tab order and the lifetime of the
 * widgets.
 */
#include <gtest/gtest.h>

#include "tests/window/ControlNamed.h"
#include "tests/window/FormFixture.h"
#include "tests/window/TestNames.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <string>
#include <string_view>

#include "app/Unit1.h"
#include "platform/errors/Exception.h"
#include "platform/forms/TButton.h"
#include "platform/forms/TForm.h"
#include "platform/forms/TImage.h"
#include "platform/forms/internal/window/Widgets.h"

namespace {

// White-box: the layer's own toolkit side.
using namespace grayside;

// The numbers at the right are the lines that the error messages below cite. Adding or removing a
// line here shifts the expected numbers after it.
const char* const kLayout =
    "object Form7: TTestForm\n"     // 1
    "  Caption = 'Seven'\n"         // 2
    "  Color = clBtnFace\n"         // 3
    "  TextHeight = 11\n"           // 4
    "  object Image1: TImage\n"     // 5
    "    Left = 8\n"                // 6
    "    Top = 9\n"                 // 7
    "  end\n"                       // 8
    "  object Button2: TButton\n"   // 9
    "    Left = 20\n"               // 10
    "    Top = 30\n"                // 11
    "    Width = 40\n"              // 12
    "    Height = 50\n"             // 13
    "    Caption = 'GO'\n"          // 14
    "    OnClick = Button2Click\n"  // 15
    "  end\n"                       // 16
    "end\n";

// A form of its own, so that each test can give it another layout.
class TTestForm : public TForm {
  public:
    // The initialisers run before the constructor's body, so the field is null when it is bound
    // and stays a valid thing to test until the layout fills it.
    TImage* Image1 = nullptr;
    TButton* Button2 = nullptr;
    int clicks = 0;
    TObject* sender = nullptr;

    explicit TTestForm(std::string_view layout) : TForm("TTestForm") {
        BindField("Image1", Image1);
        BindField("Button2", Button2);
        BindHandler("Button2Click", &TTestForm::Button2Click);
        // Reading comes last because the layout's names are looked up among those bound above; a
        // name that was not bound is an error.
        ReadLayout(layout);
    }

    void Button2Click(TObject* Sender) {
        ++clicks;
        sender = Sender;
    }
};

std::string Edited(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

TEST(LayoutBinding, CreatesControlsSetsPropertiesAndBindsFieldsAndHandlers) {
    TTestForm form(kLayout);
    EXPECT_EQ(form.Name(), "Form7");
    EXPECT_EQ(form.Caption(), "Seven");
    EXPECT_EQ(WindowOf(form)->windowTitle(), "Seven");
    ASSERT_NE(form.Image1, nullptr);
    ASSERT_NE(form.Button2, nullptr);
    EXPECT_EQ(ControlNamed(form, "Image1"), form.Image1);
    EXPECT_EQ(ControlNamed(form, "Button2"), form.Button2);
    EXPECT_EQ(form.Image1->Left(), 8);
    EXPECT_EQ(form.Image1->Top(), 9);
    EXPECT_EQ(WidgetOf(*form.Button2)->geometry(), QRect(20, 30, 40, 50));
    EXPECT_EQ(static_cast<QPushButton*>(WidgetOf(*form.Button2))->text(), "GO");

    // The click goes through the handler bound by its name in the layout, and the handler must
    // receive the button as its sender, not the form.
    form.Button2->Click();
    EXPECT_EQ(form.clicks, 1);
    EXPECT_EQ(form.sender, form.Button2);
}

TEST(LayoutBinding, Form1BindsItsThreeFieldsAndItsHandler) {
    TForm1 form;
    ASSERT_NE(form.Image1, nullptr);
    ASSERT_NE(form.Image2, nullptr);
    ASSERT_NE(form.Button2, nullptr);
    EXPECT_EQ(form.Image1->Name(), "Image1");
    EXPECT_EQ(form.Image2->Name(), "Image2");
    EXPECT_EQ(form.Button2->Name(), "Button2");
    // OnClick is only tested for being set; calling it would run the real command.
    EXPECT_TRUE(static_cast<bool>(form.Button2->OnClick()));
}

// Two buttons whose tab order is the reverse of their creation order.
class TTwoButtonForm : public TForm {
  public:
    // First is created first but has TabOrder 1, and Second has 0, so a focus that followed
    // creation order would start at the wrong button.
    TButton* First = nullptr;
    TButton* Second = nullptr;

    TTwoButtonForm() : TForm("TTwoButtonForm") {
        BindField("First", First);
        BindField("Second", Second);
        ReadLayout(
            "object Form8: TTwoButtonForm\n"
            "  object First: TButton\n"
            "    TabOrder = 1\n"
            "  end\n"
            "  object Second: TButton\n"
            "    Top = 30\n"
            "    TabOrder = 0\n"
            "  end\n"
            "end\n");
    }
};

TEST(LayoutBinding, FocusStartsAtTheFirstControlInTabOrder) {
    TTwoButtonForm form;
    ShowActive(WindowOf(form));
    EXPECT_EQ(QApplication::focusWidget(), WidgetOf(*form.Second));
    QTest::keyClick(WindowOf(form)->windowHandle(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), WidgetOf(*form.First));
}

// The widget tree is the widgets' one owner: a form takes all of its widgets
// with it, also when its layout fails half-way (after Image1 was made).
TEST(LayoutBinding, EveryWidgetOfAFormGoesWithIt) {
    // Counts the widgets of the whole application, so the test compares with this starting number
    // instead of expecting zero.
    const auto before = QApplication::allWidgets().size();
    {
        TTestForm form(kLayout);
        EXPECT_GT(QApplication::allWidgets().size(), before);
        const QPointer<QWidget> button = WidgetOf(*form.Button2);
        EXPECT_EQ(button->parentWidget(), ClientAreaOf(form));
    }
    EXPECT_EQ(QApplication::allWidgets().size(), before);
    EXPECT_THROW(TTestForm(Edited(kLayout, "Caption = 'GO'", "Captoin = 'GO'")), Exception);
    EXPECT_EQ(QApplication::allWidgets().size(), before);
}

// One edit of kLayout, `from` becoming `to`, with the exact message it must lead to; `what` names
// the case in the test output.
struct Misspelling {
    const char* what;
    const char* from;
    const char* to;
    const char* message;
};

class LayoutBindingErrors : public ::testing::TestWithParam<Misspelling> {};

TEST_P(LayoutBindingErrors, AreClearErrorsAtCreation) {
    const Misspelling& c = GetParam();
    const std::string layout = Edited(kLayout, c.from, c.to);
    try {
        TTestForm form(layout);
        // Reached only if the constructor accepted the edited layout.
        FAIL() << c.what << " was accepted";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), c.message) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, LayoutBindingErrors,
    ::testing::Values(
        Misspelling{"class", "Image1: TImage", "Image1: TImgae",
                    "Layout error, line 5: unknown class TImgae"},
        Misspelling{"field", "object Image1", "object Imgae1",
                    "Layout error, line 5: TTestForm has no field Imgae1"},
        Misspelling{"property", "Caption = 'GO'", "Captoin = 'GO'",
                    "Layout error, line 14: TButton has no property Captoin"},
        Misspelling{"form property", "TextHeight", "TextHieght",
                    "Layout error, line 4: TTestForm has no property TextHieght"},
        Misspelling{"handler", "OnClick = Button2Click", "OnClick = Button2Clik",
                    "Layout error, line 15: TTestForm has no handler Button2Clik"},
        Misspelling{"event of a picture area", "Top = 9", "OnClick = Button2Click",
                    "Layout error, line 7: TImage has no property OnClick"},
        Misspelling{"form class", "TTestForm", "TForm2",
                    "Layout error, line 1: the layout is for TForm2, not TTestForm"},
        Misspelling{"field class", "Image1: TImage", "Image1: TButton",
                    "Layout error, line 5: field Image1 of TTestForm cannot hold a TButton"},
        Misspelling{"missing object", "object Image1: TImage\n    Left = 8\n    Top = 9\n  end\n",
                    "",
                    "Layout error: TTestForm has a field Image1 but no object of that name in "
                    "its layout"},
        Misspelling{"second object", "object Button2: TButton", "object Image1: TButton",
                    "Layout error, line 9: a second object named Image1"},
        Misspelling{"colour", "clBtnFace", "clBtnFaec",
                    "Layout error, line 3: unknown colour clBtnFaec"},
        Misspelling{"text height", "TextHeight = 11", "TextHeight = 0",
                    "Layout error, line 4: TextHeight must be positive"},
        Misspelling{"font style", "Color = clBtnFace", "Font.Style = [fsBlod]",
                    "Layout error, line 3: unknown font style fsBlod"},
        Misspelling{"character set", "Color = clBtnFace", "Font.Charset = GB2312_CHARSET",
                    "Layout error, line 3: unknown character set GB2312_CHARSET"},
        Misspelling{"value kind", "Left = 8", "Left = '8'",
                    "Layout error, line 6: property Left needs an integer"},
        Misspelling{"handler kind", "OnClick = Button2Click", "OnClick = 'Button2Click'",
                    "Layout error, line 15: property OnClick needs a name"},
        Misspelling{"nested control", "    Top = 9\n", "    object X: TImage\n    end\n",
                    "Layout error, line 7: TImage cannot hold controls"}),
    NameByWhat());

}  // namespace
