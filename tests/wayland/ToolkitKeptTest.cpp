// The toolkit left to the process's end on Wayland: taken up again by a
// second application, with a command line that outlives the first one
// (ToolkitKeptProbe.cpp does both and says what went wrong).
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "SwaySession.h"
#include "tools/xharness/Process.h"

namespace {

using namespace std::chrono_literals;

TEST(ToolkitKept, ASecondApplicationTakesUpTheToolkitTheFirstLeftOnWayland) {
    char pattern[] = "/tmp/grayside-kept-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;  // 0700: the client's runtime folder
    wayland::SwaySession session;
    Process::Options options;
    options.argv = {GRAYSIDE_KEPT_PROBE};
    options.environment = {"WAYLAND_DISPLAY=" + session.Display(), "QT_QPA_PLATFORM=wayland",
                           "XDG_RUNTIME_DIR=" + folder.string()};
    options.unsetNames = {"DISPLAY"};
    options.outputFile = (folder / "probe.log").string();
    Process probe = Process::Start(options);
    const auto code = probe.WaitFor(30s);
    std::ifstream log(options.outputFile);
    const std::string output((std::istreambuf_iterator<char>(log)), {});
    ASSERT_TRUE(code) << "the probe did not end: " << output;
    EXPECT_EQ(*code, 0) << output;
    EXPECT_NE(output.find("platform wayland"), std::string::npos) << output;
    EXPECT_NE(output.find("arguments " + std::string(GRAYSIDE_KEPT_PROBE) + "\n"),
              std::string::npos)
        << output;
    std::filesystem::remove_all(folder);
}

}  // namespace
