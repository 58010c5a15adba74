/*
 * Exercises the layout parser on its own, without forms or widgets. ParseLayout turns text into a
 * tree of objects with their properties, children and line numbers, and the typed access functions
 * then read a property as one kind of value. Faults in the text are thrown by the parser, while a
 * value of the wrong kind is found only when it is read.
 */
#include <gtest/gtest.h>

#include "tests/window/TestNames.h"

#include "platform/errors/Exception.h"
#include "platform/forms/internal/layout/LayoutText.h"

namespace {

// White-box: the layer's own toolkit side.
using namespace grayside;

TEST(LayoutText, ReadsObjectsPropertiesAndEveryKindOfValue) {
    const LayoutObject root = ParseLayout(
        "object Form1: TForm1\n"
        "  Left = -130\n"
        "  Caption = 'It''s'\n"
        "  Color = clBtnFace\n"
        "  Font.Style = [fsBold, fsItalic]\n"
        "  Font.Pitch = []\n"
        "  object Image1: TImage\n"
        "    Width = 257\n"
        "  end\n"
        "end\n");
    EXPECT_EQ(root.name, "Form1");
    EXPECT_EQ(root.className, "TForm1");
    // An assertion, because the lines below index into the properties.
    ASSERT_EQ(root.properties.size(), 5u);
    EXPECT_EQ(LayoutInteger(root.properties[0]), -130);
    // The doubled quote inside the string stands for a single one.
    EXPECT_EQ(LayoutString(root.properties[1]), "It's");
    EXPECT_EQ(LayoutIdentifier(root.properties[2]), "clBtnFace");
    // A dotted name is kept whole as one property name, not split into nested objects.
    EXPECT_EQ(root.properties[3].name, "Font.Style");
    EXPECT_EQ(LayoutSet(root.properties[3]), (std::vector<std::string>{"fsBold", "fsItalic"}));
    EXPECT_TRUE(LayoutSet(root.properties[4]).empty());
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.children[0].name, "Image1");
    EXPECT_EQ(root.children[0].line, 7);
    EXPECT_EQ(root.children[0].properties[0].line, 8);
}

struct BadText {
    const char* text;
    const char* message;
};

class LayoutTextErrors : public ::testing::TestWithParam<BadText> {};

TEST_P(LayoutTextErrors, NameTheLineAndTheFault) {
    try {
        ParseLayout(GetParam().text);
        FAIL() << "no error for: " << GetParam().text;
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), GetParam().message);
    }
}

// Some faults are reported where the construct began: a missing 'end' cites the line of its
// object, and an unclosed string the line of its opening quote, although the text runs on. The two
// numbers 2147483648 and -2147483649 are each just one step outside the 32-bit range.
INSTANTIATE_TEST_SUITE_P(
    Texts, LayoutTextErrors,
    ::testing::Values(
        BadText{"", "Layout error, line 1: 'object' expected"},
        BadText{"object Form1: TForm1\n  Left = 1\n",
                "Layout error, line 1: object Form1 has no 'end'"},
        BadText{"object Form1 TForm1\nend", "Layout error, line 1: ':' expected"},
        BadText{"object Form1: TForm1\n  Caption = 'open\nend",
                "Layout error, line 2: string not closed"},
        BadText{"object Form1: TForm1\n  Left 1\nend", "Layout error, line 2: '=' expected"},
        BadText{"object Form1: TForm1\n  Left = ,\nend", "Layout error, line 2: value expected"},
        BadText{"object Form1: TForm1\n  Left = 99999999999\nend",
                "Layout error, line 2: number too large"},
        BadText{"object Form1: TForm1\n  Left = 2147483648\nend",
                "Layout error, line 2: number too large"},
        BadText{"object Form1: TForm1\n  Left = -2147483649\nend",
                "Layout error, line 2: number too large"},
        BadText{"object Form1: TForm1\nend\nend",
                "Layout error, line 3: text after the end of the form"}),
    NameByIndex());

// Integers are 32-bit: every one of them reads, both ends included.
TEST(LayoutText, ReadsTheLeastAndTheGreatestInteger) {
    const LayoutObject root =
        ParseLayout("object F: TF\n  Left = -2147483648\n  Top = 2147483647\nend");
    ASSERT_EQ(root.properties.size(), 2u);
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, so negating that
    // literal would give a wider type.
    EXPECT_EQ(LayoutInteger(root.properties[0]), -2147483647 - 1);
    EXPECT_EQ(LayoutInteger(root.properties[1]), 2147483647);
}

TEST(LayoutText, TypedAccessRefusesAnotherKindOfValue) {
    // Both values parse without complaint: '8' is a string although it holds a digit, and Maybe is
    // a well-formed identifier that is no boolean.
    const LayoutObject root = ParseLayout("object F: TF\n  Left = '8'\n  Visible = Maybe\nend");
    try {
        LayoutInteger(root.properties[0]);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Layout error, line 2: property Left needs an integer");
    }
    EXPECT_THROW(LayoutBoolean(root.properties[1]), Exception);
    EXPECT_THROW(LayoutString(root.properties[1]), Exception);
    EXPECT_THROW(LayoutSet(root.properties[0]), Exception);
}

}  // namespace
