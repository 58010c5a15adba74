#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A child process that is always gone when its owner is: the destructor ends
// it gently (SIGTERM, then SIGKILL after a grace period, so that Xvfb, say,
// can remove its lock file and socket) and reaps it, and the system kills it
// if its owner dies without a chance to clean up.
class Process {
  public:
    struct Options {
        std::vector<std::string> argv;             // argv[0] is looked up in PATH
        std::vector<std::string> environment;      // NAME=VALUE, replacing inherited values
        std::vector<std::string> unsetNames;       // inherited variables to drop
        std::string workingDirectory;              // empty: the parent's
        std::string outputFile;                    // stdout and stderr; empty: /dev/null
        std::vector<std::pair<int, int>> keepFds;  // parent fd -> fd number in the child
        // How long it has to end after SIGTERM before SIGKILL.
        std::chrono::milliseconds stopGrace{2000};
    };

    // Throws std::runtime_error when the program cannot be started.
    static Process Start(const Options& options);

    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    pid_t Pid() const { return pid_; }

    // The exit code once the process has ended (128 + signal number if a
    // signal ended it), or nothing when it still runs after `timeout`.
    std::optional<int> WaitFor(std::chrono::milliseconds timeout);
    bool Running();

    // Asks it to stop (SIGTERM), then kills it (SIGKILL) if it has not stopped
    // within its grace period; returns its exit code.
    int Stop();

  private:
    Process(pid_t pid, std::chrono::milliseconds stopGrace) : pid_(pid), stopGrace_(stopGrace) {}
    bool Reap(int flags);

    pid_t pid_ = -1;
    std::chrono::milliseconds stopGrace_{0};
    std::optional<int> exitCode_;
};
