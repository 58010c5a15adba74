/*
 * Feeds ErrorBoxText a table of messages and compares the returned string with the expected one. A
 * text whose last character sorts after the full stop gains one, and other texts, the empty one
 * included, come back unchanged.
 */
#include <gtest/gtest.h>

#include "tests/window/TestNames.h"

#include "platform/forms/internal/dispatch/ErrorBoxText.h"

namespace {

struct TextCase {
    const char* input;
    const char* expected;
};

class FullStopRule : public ::testing::TestWithParam<TextCase> {};

// A stop does not sort after itself, so a message that already ends with one does not get a
// second. The Chinese and emoji messages end in multi-byte characters, which must count as sorting
// after it too.
TEST_P(FullStopRule, AddedWhenTheLastCharacterSortsAfterTheFullStop) {
    EXPECT_EQ(grayside::ErrorBoxText(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Messages, FullStopRule,
                         ::testing::Values(TextCase{"不能打开文件 a07.BMP",
                                                    "不能打开文件 a07.BMP."},
                                           TextCase{"读流发生错误", "读流发生错误."},
                                           TextCase{"位图图象无效", "位图图象无效."},
                                           TextCase{"ends with a stop.", "ends with a stop."},
                                           TextCase{"comma,", "comma,"},     // ',' sorts before '.'
                                           TextCase{"dash-", "dash-"},       // '-' too
                                           TextCase{"slash/", "slash/."},    // '/' sorts after '.'
                                           TextCase{"digit 0", "digit 0."},  // so do digits
                                           TextCase{"space ", "space "}, TextCase{"", ""},
                                           TextCase{"emoji \U0001F600", "emoji \U0001F600."}),
                         NameByIndex());

}  // namespace
