// The program writes no file, in any environment: traced from its start to
// its end (a good press, a failed one, the error box, the close), with no
// runtime folder named, no home, and no session bus, it opens no file for
// writing and makes no folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "ProgramOnX.h"
#include "tools/xharness/UnusedUser.h"

namespace e2e {
namespace {

// The calls of an strace log (`strace -f -e trace=%file`) that write to the
// file system, or would where they were allowed: opens for writing or
// creating, and calls that make, remove or rename an entry. Paths under
// /dev are devices, no files (and the toolkit's temporary folder is pointed
// below /dev/null, where no folder can be made).
std::vector<std::string> WritingCalls(const std::filesystem::path& log) {
    static const std::regex open(
        R"re(\b(open|openat|openat2)\([^"]*"([^"]*)".*(O_WRONLY|O_RDWR|O_CREAT|O_TRUNC))re");
    static const std::regex change(
        R"re(\b(creat|mkdir|mkdirat|mknod|mknodat|rmdir|unlink|unlinkat|rename|renameat|renameat2|)re"
        R"re(link|linkat|symlink|symlinkat|truncate)\([^"]*"([^"]*)")re");
    std::vector<std::string> calls;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        std::smatch match;
        if ((std::regex_search(line, match, open) || std::regex_search(line, match, change)) &&
            match[2].str().rfind("/dev/", 0) != 0) {
            calls.push_back(line);
        }
    }
    return calls;
}

using NoWrite = ProgramOnX;

TEST_F(NoWrite, NoFileIsWrittenWithoutRuntimeFolderHomeOrSessionBus) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "running the program as a user of its own needs root";
    }
    std::filesystem::permissions(folder_, std::filesystem::perms(0755));
    std::filesystem::permissions(File(), std::filesystem::perms(0644));
    const std::string id = std::to_string(UnusedUserId());
    const std::filesystem::path trace = folder_ / "trace.log";

    Process::Options options;
    options.argv = {"strace",
                    "-f",
                    "-qq",
                    "-e",
                    "trace=%file",
                    "-o",
                    trace.string(),
                    "setpriv",
                    "--reuid=" + id,
                    "--regid=" + id,
                    "--clear-groups",
                    GRAYSIDE_PROGRAM};
    // A sanitized build's leak check cannot run under ptrace.
    options.environment = {"DISPLAY=" + server_->Display(), "QT_QPA_PLATFORM=xcb",
                           "ASAN_OPTIONS=detect_leaks=0"};
    // A user with no entry has no home either: the toolkit falls back to "/".
    options.unsetNames = {"XDG_RUNTIME_DIR",    "HOME",           "DBUS_SESSION_BUS_ADDRESS",
                          "XDG_CONFIG_HOME",    "XDG_CACHE_HOME", "XDG_DATA_HOME",
                          "AT_SPI_BUS_ADDRESS", "TMPDIR"};
    options.workingDirectory = folder_.string();
    options.outputFile = (folder_ / "grayside.log").string();
    client_->WatchTopLevels();
    program_ = std::make_unique<Process>(Process::Start(options));
    const auto form = client_->WaitForMap(
        [&](xcb_window_t w) { return client_->Name(w) == "Form1"; }, Clock::now() + 30s);
    ASSERT_TRUE(form) << "no window \"Form1\" appeared";

    Focus(*form);
    PressKey("Return");
    ASSERT_TRUE(WaitForPixel(kImage2.x, kImage2.y, Packed(gray_.Pixel(0, 0)), 20s))
        << "the gray picture did not appear";
    std::filesystem::remove(File());
    PressKey("Return");
    const auto box = WaitForErrorBox(20s);
    ASSERT_TRUE(box) << "no error box for the missing file";
    client_->RequestClose(*box);
    ASSERT_TRUE(client_->WaitForGone(*box, Clock::now() + 20s));
    client_->RequestClose(*form);
    ASSERT_EQ(program_->WaitFor(30s), 0);

    std::string calls;
    for (const std::string& call : WritingCalls(trace)) {
        calls += call + "\n";
    }
    EXPECT_EQ(calls, "");
    // The trace saw the program: it opened the picture.
    std::ifstream log(trace);
    const std::string all((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(all.find("a07.BMP"), std::string::npos);
}

}  // namespace
}  // namespace e2e
