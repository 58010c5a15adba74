// The private X server comes up on a display of its own and, when it goes,
// leaves nothing behind that would block that display for the next one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tools/xharness/XvfbServer.h"

namespace {

TEST(XvfbServer, LeavesNoSocketOrLockFile) {
    std::string number;
    {
        XvfbServer server;
        ASSERT_EQ(server.Display().rfind(':', 0), 0u) << server.Display();
        number = server.Display().substr(1);
        EXPECT_TRUE(std::filesystem::exists("/tmp/.X11-unix/X" + number));
    }
    EXPECT_FALSE(std::filesystem::exists("/tmp/.X11-unix/X" + number));
    EXPECT_FALSE(std::filesystem::exists("/tmp/.X" + number + "-lock"));
}

}  // namespace
