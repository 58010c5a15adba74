// The child processes the end-to-end test and the benchmarks rely on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempFolder.h"
#include "tools/xharness/Process.h"

namespace {

using namespace std::chrono_literals;

// Takes the options by value and replaces their argv, so a caller sets only the other fields.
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
        // The temporary Process lives until the comparison is done. A timeout gives an empty
        // optional, which equals no code, so it fails here too.
        EXPECT_EQ(Shell(c.script).WaitFor(10s), c.code) << c.script;
    }
}

TEST(Process, AppliesEnvironmentFolderAndOutput) {
    const TempFolder scratch("xharness-env");
    const std::filesystem::path& folder = scratch.Path();
    // Set in this process before Start, which builds the child's environment from the current one.
    setenv("XHARNESS_INHERITED", "yes", 1);
    setenv("XHARNESS_DROPPED", "yes", 1);
    Process::Options options;
    options.environment = {"XHARNESS_SET=a b", "XHARNESS_INHERITED=replaced"};
    options.unsetNames = {"XHARNESS_DROPPED"};
    options.workingDirectory = folder.string();
    options.outputFile = (folder / "out.log").string();
    // ${NAME-unset} prints "unset" only when the variable is missing, not when it is merely empty.
    // The read fails at once because stdin is /dev/null, and stderr lands in the same file as
    // stdout.
    Process child = Shell(
        "echo \"$PWD|$XHARNESS_SET|$XHARNESS_INHERITED|${XHARNESS_DROPPED-unset}\"; echo err >&2; "
        "read line || echo no-input",
        options);
    EXPECT_EQ(child.WaitFor(10s), 0);
    std::ifstream log(folder / "out.log");
    const std::string text(std::istreambuf_iterator<char>(log), {});
    EXPECT_EQ(text, folder.string() + "|a b|replaced|unset\nerr\nno-input\n");
}

// The child gets its three standard streams and what this process lets it
// inherit, and no other descriptor: none left over from making the streams.
TEST(Process, TheChildHoldsNoDescriptorBeyondWhatItInherits) {
    const TempFolder scratch("xharness-fds");
    const std::filesystem::path& folder = scratch.Path();
    Process::Options options;
    options.outputFile = (folder / "out.log").string();
    // Lists the shell's descriptors above 2. The -e test leaves out the one the shell opened to
    // read the folder itself, which is closed again by the time the loop runs.
    Process child = Shell(
        "for f in /proc/$$/fd/*; do n=${f##*/}; case $n in 0|1|2) ;; *) [ -e \"$f\" ] && echo $n;; "
        "esac; done; true",
        options);
    EXPECT_EQ(child.WaitFor(10s), 0);
    std::vector<int> childFds;
    {
        std::ifstream log(folder / "out.log");
        for (int fd = 0; log >> fd;) {
            childFds.push_back(fd);
        }
        // The loop ends on any failed read; only the end of the file means that each entry was a
        // number.
        ASSERT_TRUE(log.eof()) << "the child's list of descriptors could not be read";
    }  // closed before the numbers are looked up here
    for (const int fd : childFds) {
        // -1 means that this process has no such descriptor, and FD_CLOEXEC that it should have
        // been closed at exec; either way the child should not hold it. Were the log still open,
        // its own number could hide such a case.
        const int flags = fcntl(fd, F_GETFD);
        EXPECT_TRUE(flags >= 0 && (flags & FD_CLOEXEC) == 0)
            << "descriptor " << fd << " of the child is none that this process hands on";
    }
}

TEST(Process, FindsRelativeProgramsFromTheCallersFolder) {
    // ./exit7 exists in the caller's folder, not in the child's.
    const std::filesystem::path before = std::filesystem::current_path();
    const TempFolder scratch("xharness-rel");
    const std::filesystem::path& folder = scratch.Path();
    std::filesystem::create_directories(folder / "child");
    // The temporary stream closes at the end of the statement. A file still open for writing could
    // not be executed.
    std::ofstream(folder / "exit7") << "#!/bin/sh\nexit 7\n";
    std::filesystem::permissions(folder / "exit7", std::filesystem::perms::owner_all);
    std::filesystem::current_path(folder);
    Process::Options options;
    options.argv = {"./exit7"};
    options.workingDirectory = (folder / "child").string();
    std::optional<int> code;
    // EXPECT and not ASSERT, so that a failure still reaches the line that restores the current
    // folder, which belongs to the whole process.
    EXPECT_NO_THROW(code = Process::Start(options).WaitFor(10s));
    EXPECT_EQ(code, 7);
    std::filesystem::current_path(before);
}

TEST(Process, FailsToStartAMissingProgram) {
    Process::Options options;
    // Found nowhere in PATH, the name is passed on as it is and execve fails in the child.
    options.argv = {"grayside-no-such-program"};
    EXPECT_THROW(Process::Start(options), std::runtime_error);
    // Here the program exists and the chdir before exec fails; both errors come back through the
    // same pipe.
    options.argv = {"/bin/true"};
    options.workingDirectory = "/no/such/folder";
    EXPECT_THROW(Process::Start(options), std::runtime_error);
}

TEST(Process, TimesOutAndStopsWhatStillRuns) {
    Process child = Shell("sleep 30");
    EXPECT_FALSE(child.WaitFor(50ms));
    EXPECT_TRUE(child.Running());
    const auto start = std::chrono::steady_clock::now();
    // The shell sets no trap, so SIGTERM ends it and gives 143. A code of 137 would mean that
    // SIGKILL was needed.
    EXPECT_EQ(child.Stop(), 128 + 15);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    // Stop has stored the exit code, so this answer needs no further waitpid.
    EXPECT_FALSE(child.Running());
}

// Waits up to 10 s for the child to say that its signal handling is set up.
bool WaitForFile(const std::filesystem::path& file) {
    for (int i = 0; i < 1000 && !std::filesystem::exists(file); ++i) {
        std::this_thread::sleep_for(10ms);
    }
    return std::filesystem::exists(file);
}

// Going, it first asks (SIGTERM), so the child can clean up after itself.
TEST(Process, AsksItsChildToEndWhenItGoes) {
    const TempFolder folder("xharness-term");
    pid_t pid = 0;
    {
        Process::Options options;
        options.workingDirectory = folder.Path().string();
        // A shell runs its trap only after the current command ends, so the sleeps are short: the
        // clean-up starts within about 10 ms, well inside the 2000 ms grace period.
        Process child = Shell(
            "trap 'echo cleaned > cleaned; exit 0' TERM; echo > ready; while :; do sleep 0.01; "
            "done",
            options);
        // Copied because the Process is gone when the pid is checked after the block.
        pid = child.Pid();
        // Without this wait SIGTERM could arrive before the trap is set and end the shell with no
        // clean-up.
        ASSERT_TRUE(WaitForFile(folder / "ready"));
    }
    // Signal 0 only asks whether the pid exists. An ended child that was not reaped still counts,
    // so this checks the reaping as well.
    EXPECT_NE(kill(pid, 0), 0) << "the child outlived its owner";
    EXPECT_TRUE(std::filesystem::exists(folder / "cleaned"))
        << "the child had no chance to clean up";
}

// A child that ignores the request is killed once its grace period is over.
TEST(Process, KillsAChildThatWillNotEnd) {
    const TempFolder folder("xharness-kill");
    pid_t pid = 0;
    {
        Process::Options options;
        options.workingDirectory = folder.Path().string();
        options.stopGrace = 200ms;
        // An ignored signal stays ignored across exec, so sleep inherits that and keeps the
        // shell's pid. Without exec, SIGKILL would hit the shell and leave sleep running.
        Process child = Shell("trap '' TERM; echo > ready; exec sleep 30", options);
        pid = child.Pid();
        ASSERT_TRUE(WaitForFile(folder / "ready"));
    }
    EXPECT_NE(kill(pid, 0), 0) << "the child outlived its owner";
}

}  // namespace
