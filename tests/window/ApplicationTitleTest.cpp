/*
 * Runs a table of executable paths through TitleFromExecutablePath and compares each title: folder
 * and last extension go, the first character stays as it is and the rest turns to lower case.
 */
#include <gtest/gtest.h>

#include "tests/window/TestNames.h"

#include "platform/forms/internal/window/ApplicationTitle.h"

namespace {

struct TextCase {
    const char* input;
    const char* expected;
};

class TitleRule : public ::testing::TestWithParam<TextCase> {};

TEST_P(TitleRule, FileNameWithoutFolderAndExtensionFirstCharacterKept) {
    EXPECT_EQ(grayside::TitleFromExecutablePath(GetParam().input), GetParam().expected);
}

// Only the last extension goes, so Tool.tar.gz keeps ".tar", and the dot in the folder a.b does
// not count. The Ä takes two bytes in UTF-8, so the character kept is not simply the first byte.
INSTANTIATE_TEST_SUITE_P(Paths, TitleRule,
                         ::testing::Values(TextCase{"/usr/bin/grayside", "grayside"},
                                           TextCase{"/opt/Project1.EXE", "Project1"},
                                           TextCase{"/opt/GRAYSIDE", "Grayside"},
                                           TextCase{"/a.b/c/Tool.tar.gz", "Tool.tar"},
                                           TextCase{"relative/Name", "Name"},
                                           TextCase{"/x/ÄPFEL.bin", "Äpfel"},
                                           TextCase{"/x/gRAY", "gray"}),
                         NameByIndex());

}  // namespace
