// Painting needs no thread of its own: the program, run as a user of its own
// who may start no thread, or just one, beyond those it has once its window is
// up, shows both pictures after a press, also after its window was made small
// and large again, and presses leave it with the threads it had.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ProgramOnX.h"
#include "tools/xharness/UnusedUser.h"

namespace e2e {
namespace {

// The "Threads:" line of a process's status.
int ThreadsOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Threads:", 0) == 0) {
            return std::stoi(line.substr(8));
        }
    }
    return -1;
}

class ThreadLimit : public ProgramOnX {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "running the program as another user needs root";
        }
        ProgramOnX::SetUp();
        // The program's user must reach its folder and its file.
        std::filesystem::permissions(folder_, std::filesystem::perms(0755));
        std::filesystem::permissions(File(), std::filesystem::perms(0644));
        user_ = UnusedUserId();
        const std::string id = std::to_string(user_);
        asUser_ = {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"};
    }

    // A first run finds the threads the program has once its window is up;
    // the user's tasks are then the program's alone.
    int ThreadsOnceUp() {
        const auto first = StartProgram(asUser_);
        if (!first) {
            return -1;
        }
        const int threads = ThreadsOf(program_->Pid());
        client_->RequestClose(*first);
        EXPECT_TRUE(program_->WaitFor(20s));
        return threads;
    }

    // Starts the program as the user, who may have `tasks` tasks in all. The
    // limit is set before the switch of user (lowering a limit needs no
    // privilege), and stays through it.
    std::optional<xcb_window_t> StartLimited(int tasks) {
        std::vector<std::string> limited = {"prlimit", "--nproc=" + std::to_string(tasks)};
        limited.insert(limited.end(), asUser_.begin(), asUser_.end());
        return StartProgram(limited);
    }

    void ExpectPressShowsBothPictures(xcb_window_t form, int threads) {
        Focus(form);
        PressKey("Return");
        ASSERT_TRUE(WaitForPixel(kImage2.x, kImage2.y, Packed(gray_.Pixel(0, 0))))
            << "the gray picture did not appear";
        ExpectPictures(Screenshot(), "after the press");
        for (int press = 0; press < 5; ++press) {
            PressKey("Return");
        }
        // Answered once the presses before it are done.
        ASSERT_TRUE(client_->Ping(form, Clock::now() + 10s)) << "the program stopped answering";
        EXPECT_EQ(ThreadsOf(program_->Pid()), threads)
            << "threads before the first press: " << threads;
    }

    uid_t user_ = 0;
    std::vector<std::string> asUser_;
};

TEST_F(ThreadLimit, APressShowsBothPicturesWithoutStartingAThread) {
    const int threads = ThreadsOnceUp();
    ASSERT_GT(threads, 0);
    ASSERT_EQ(TasksOfUser(user_), 0) << "the first run has not ended";
    const auto form = StartLimited(threads + 1);
    ASSERT_TRUE(form);
    ASSERT_EQ(ThreadsOf(program_->Pid()), threads);
    ExpectPressShowsBothPictures(*form, threads);
}

// Large fills of a window made small and large again (the scroll bars'
// pattern, the background) are split into parts by the toolkit's raster
// engine; with no thread to run them on, they must still be painted.
TEST_F(ThreadLimit, AWindowMadeSmallAndLargeAgainIsPaintedWithNoThreadToSpare) {
    const int threads = ThreadsOnceUp();
    ASSERT_GT(threads, 0);
    const auto form = StartLimited(threads);
    ASSERT_TRUE(form);
    const std::string window = std::to_string(*form);
    for (const std::string& height : {std::string("100"), std::to_string(kWindow.height)}) {
        ASSERT_EQ(Tool({"xdotool", "windowsize", "--sync", window, std::to_string(kWindow.width),
                        height}),
                  0)
            << height;
        ASSERT_TRUE(client_->Ping(*form, Clock::now() + 10s))
            << "the program stopped answering at height " << height;
    }
    ExpectPressShowsBothPictures(*form, threads);
}

// Every kind of image work the toolkit splits across its thread pool (fills,
// conversions, scaling, colour transforms) finishes with no thread to start.
TEST_F(ThreadLimit, TheToolkitsLargeImageWorkFinishesWithNoThreadToStart) {
    const std::filesystem::path output = folder_ / "paint.log";
    // A sanitized build's leak check at the end needs a thread of its own.
    // The switch of user comes last: only its exec may still pass a folder
    // that the user may not enter (a build under /root).
    std::vector<std::string> limited = {"env", "ASAN_OPTIONS=detect_leaks=0", "prlimit",
                                        "--nproc=1"};
    limited.insert(limited.end(), asUser_.begin(), asUser_.end());
    limited.push_back(GRAYSIDE_PAINT_PROBE);
    Process probe = Start(limited, output.string());
    const auto code = probe.WaitFor(20s);
    std::ifstream log(output);
    const std::string printed((std::istreambuf_iterator<char>(log)), {});
    ASSERT_TRUE(code) << "still working after 20 s: " << printed;
    EXPECT_EQ(*code, 0) << printed;
    EXPECT_NE(printed.find("transformed"), std::string::npos) << printed;
}

}  // namespace
}  // namespace e2e
