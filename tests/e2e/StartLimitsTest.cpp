// The program under limits it cannot work in, and without a display: it says
// so in one line and exits with 1 within a few seconds, or (where it can do
// without what is short) opens a window that works. It never waits for good.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramOnX.h"
#include "tools/xharness/UnusedUser.h"

namespace e2e {
namespace {

std::vector<std::string> LinesOf(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string AllOf(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) {
        all += line + "\n";
    }
    return all;
}

// Ended within a few seconds with exit code 1 and one line of output that
// names the program.
void ExpectOneLineAndExitOne(Process& program, const std::filesystem::path& output) {
    const auto code = program.WaitFor(5s);
    ASSERT_TRUE(code) << "still running after 5 s";
    EXPECT_EQ(*code, 1);
    const std::vector<std::string> lines = LinesOf(output);
    ASSERT_EQ(lines.size(), 1u) << "output:\n" << AllOf(lines);
    EXPECT_EQ(lines[0].rfind("grayside: ", 0), 0u) << lines[0];
}

using StartLimits = ProgramOnX;

TEST_F(StartLimits, TooFewThreadsOrDescriptorsEndTheStartInOneLineOrGiveAWorkingWindow) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "running the program as a user of its own needs root";
    }
    std::filesystem::permissions(folder_, std::filesystem::perms(0777));
    std::filesystem::permissions(File(), std::filesystem::perms(0644));
    const std::string id = std::to_string(UnusedUserId());
    // The last leaves too few descriptors for shared-memory images, enough for the rest.
    for (const std::string limit :
         {"--nproc=1", "--nproc=2", "--nofile=8", "--nofile=9", "--nofile=24"}) {
        SCOPED_TRACE(limit);
        const std::filesystem::path output = folder_ / ("limited" + limit + ".log");
        client_->WatchTopLevels();
        Process program = Start({"prlimit", limit, "setpriv", "--reuid=" + id, "--regid=" + id,
                                 "--clear-groups", GRAYSIDE_PROGRAM},
                                output.string());
        // Whichever comes first: the end, or the window.
        std::optional<xcb_window_t> form;
        for (const auto deadline = Clock::now() + 5s; !form && Clock::now() < deadline;) {
            if (!program.Running()) {
                break;
            }
            form = client_->WaitForMap([&](xcb_window_t w) { return client_->Name(w) == "Form1"; },
                                       Clock::now() + 100ms);
        }
        if (!form) {
            ExpectOneLineAndExitOne(program, output);
            continue;
        }
        // It runs without what is short: the window answers, and a press
        // shows the colour picture.
        ASSERT_TRUE(client_->Ping(*form, Clock::now() + 5s)) << "the window does not answer";
        Focus(*form);
        PressKey("Return");
        EXPECT_TRUE(WaitForPixel(kImage1.x, kImage1.y, Packed(colour_.Pixel(0, 0)), 5s));
        client_->RequestClose(*form);
        EXPECT_EQ(program.WaitFor(10s), 0) << "output:\n" << AllOf(LinesOf(output));
    }
}

// Without a display the toolkit gives up; the program says so in one line
// with what to do, and exits with 1 rather than aborting.
TEST(NoDisplay, TheProgramSaysSoInOneLineAndExitsWithOne) {
    char pattern[] = "/tmp/grayside-nodisplay-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    struct Case {
        const char* what;
        std::vector<std::string> environment;
    };
    const Case cases[] = {
        {"X11 chosen, no DISPLAY", {"QT_QPA_PLATFORM=xcb"}},
        {"Wayland chosen, no compositor",
         {"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=" + (folder / "none").string(),
          "XDG_RUNTIME_DIR=" + folder.string()}},
        {"nothing chosen", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Process::Options options;
        options.argv = {GRAYSIDE_PROGRAM};
        options.environment = c.environment;
        options.unsetNames = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"};
        for (const std::string& set : c.environment) {
            std::erase(options.unsetNames, set.substr(0, set.find('=')));
        }
        options.workingDirectory = folder.string();
        options.outputFile = (folder / (std::string(c.what) + ".log")).string();
        Process program = Process::Start(options);
        ExpectOneLineAndExitOne(program, options.outputFile);
        const std::vector<std::string> lines = LinesOf(options.outputFile);
        if (!lines.empty()) {
            EXPECT_NE(lines[0].find("display"), std::string::npos) << lines[0];
        }
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace e2e
