// The child processes the end-to-end test and the benchmarks rely on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "tools/xharness/Process.h"

namespace {

using namespace std::chrono_literals;

Process Shell(const std::string& script, Process::Options options = {}) {
    options.argv = {"sh", "-c", script};
    return Process::Start(options);
}

TEST(Process, ReportsExitCodesAndSignals) {
    const struct {
        const char* script;
        int code;
    } cases[] = {
        {"exit 0", 0},
        {"exit 3", 3},
        {"kill -TERM $$", 128 + 15},
        {"kill -KILL $$", 128 + 9},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Shell(c.script).WaitFor(10s), c.code) << c.script;
    }
}

TEST(Process, AppliesEnvironmentFolderAndOutput) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("xharness-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    setenv("XHARNESS_INHERITED", "yes", 1);
    setenv("XHARNESS_DROPPED", "yes", 1);
    Process::Options options;
    options.environment = {"XHARNESS_SET=a b", "XHARNESS_INHERITED=replaced"};
    options.unsetNames = {"XHARNESS_DROPPED"};
    options.workingDirectory = folder.string();
    options.outputFile = (folder / "out.log").string();
    Process child = Shell(
        "echo \"$PWD|$XHARNESS_SET|$XHARNESS_INHERITED|${XHARNESS_DROPPED-unset}\"; echo err >&2; "
        "read line || echo no-input",
        options);
    EXPECT_EQ(child.WaitFor(10s), 0);
    std::ifstream log(folder / "out.log");
    const std::string text(std::istreambuf_iterator<char>(log), {});
    EXPECT_EQ(text, folder.string() + "|a b|replaced|unset\nerr\nno-input\n");
    std::filesystem::remove_all(folder);
}

TEST(Process, FindsRelativeProgramsFromTheCallersFolder) {
    // ./exit7 exists in the caller's folder, not in the child's.
    const std::filesystem::path before = std::filesystem::current_path();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("xharness-rel-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "child");
    std::ofstream(folder / "exit7") << "#!/bin/sh\nexit 7\n";
    std::filesystem::permissions(folder / "exit7", std::filesystem::perms::owner_all);
    std::filesystem::current_path(folder);
    Process::Options options;
    options.argv = {"./exit7"};
    options.workingDirectory = (folder / "child").string();
    std::optional<int> code;
    EXPECT_NO_THROW(code = Process::Start(options).WaitFor(10s));
    EXPECT_EQ(code, 7);
    std::filesystem::current_path(before);
    std::filesystem::remove_all(folder);
}

TEST(Process, FailsToStartAMissingProgram) {
    Process::Options options;
    options.argv = {"grayside-no-such-program"};
    EXPECT_THROW(Process::Start(options), std::runtime_error);
    options.argv = {"/bin/true"};
    options.workingDirectory = "/no/such/folder";
    EXPECT_THROW(Process::Start(options), std::runtime_error);
}

TEST(Process, TimesOutAndStopsWhatStillRuns) {
    Process child = Shell("sleep 30");
    EXPECT_FALSE(child.WaitFor(50ms));
    EXPECT_TRUE(child.Running());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(child.Stop(), 128 + 15);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_FALSE(child.Running());
}

TEST(Process, KillsItsChildWhenItGoes) {
    pid_t pid = 0;
    {
        Process child = Shell("exec sleep 30");
        pid = child.Pid();
        EXPECT_TRUE(child.Running());
    }
    EXPECT_NE(kill(pid, 0), 0) << "the child outlived its owner";
}

}  // namespace
