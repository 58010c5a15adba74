// Painting needs no thread of its own: the program, run as an unprivileged
// user who may start just one thread more than it has once its window is up,
// shows both pictures after a press, and presses leave it with the threads it
// had.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramOnX.h"

namespace e2e {
namespace {

constexpr uid_t kNobody = 65534;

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

// The tasks (threads) on the system whose real user is `uid`: what the
// kernel holds against RLIMIT_NPROC when a task of that user starts another.
int TasksOfUser(uid_t uid) {
    int tasks = 0;
    std::error_code error;
    for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
        std::error_code gone;
        for (const auto& task :
             std::filesystem::directory_iterator(process.path() / "task", gone)) {
            std::ifstream status(task.path() / "status");
            for (std::string line; std::getline(status, line);) {
                if (line.rfind("Uid:", 0) == 0) {
                    tasks += std::stoul(line.substr(4)) == uid ? 1 : 0;
                    break;
                }
            }
        }
    }
    return tasks;
}

using ThreadLimit = ProgramOnX;

TEST_F(ThreadLimit, APressShowsBothPicturesWithoutStartingAThread) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "running the program as another user needs root";
    }
    // The program runs as nobody, who must reach its folder and its file.
    std::filesystem::permissions(folder_, std::filesystem::perms(0755));
    std::filesystem::permissions(File(), std::filesystem::perms(0644));
    const std::vector<std::string> asNobody = {"setpriv", "--reuid=" + std::to_string(kNobody),
                                               "--regid=" + std::to_string(kNobody),
                                               "--clear-groups"};
    // A first run finds the threads the program has once its window is up.
    const auto first = StartProgram(asNobody);
    ASSERT_TRUE(first);
    const int threads = ThreadsOf(program_->Pid());
    ASSERT_GT(threads, 0);
    client_->RequestClose(*first);
    ASSERT_TRUE(program_->WaitFor(20s));

    // The second may start one thread more than that, with the tasks the user
    // has elsewhere counted as well. The limit is set before the switch of
    // user (lowering a limit needs no privilege), and stays through it.
    const int limit = TasksOfUser(kNobody) + threads + 1;
    std::vector<std::string> limited = {"prlimit", "--nproc=" + std::to_string(limit)};
    limited.insert(limited.end(), asNobody.begin(), asNobody.end());
    const auto form = StartProgram(limited);
    ASSERT_TRUE(form);
    const pid_t pid = program_->Pid();
    ASSERT_EQ(ThreadsOf(pid), threads);

    Focus(*form);
    PressKey("Return");
    ASSERT_TRUE(WaitForPixel(kImage2.x, kImage2.y, Packed(gray_.Pixel(0, 0))))
        << "the gray picture did not appear";
    ExpectPictures(Screenshot(), "after the press");
    for (int press = 0; press < 5; ++press) {
        PressKey("Return");
    }
    // Answered once the presses before it are done.
    ASSERT_TRUE(client_->Ping(*form, Clock::now() + 10s)) << "the program stopped answering";
    EXPECT_EQ(ThreadsOf(pid), threads) << "threads before the first press: " << threads;
}

}  // namespace
}  // namespace e2e
