#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A child process that is always gone when its owner is: the destructor kills
// and reaps it if it still runs, and the system kills it if its owner dies
// without a chance to clean up.
class Process {
  public:
    struct Options {
        std::vector<std::string> argv;             // argv[0] is looked up in PATH
        std::vector<std::string> environment;      // NAME=VALUE, replacing inherited values
        std::vector<std::string> unsetNames;       // inherited variables to drop
        std::string workingDirectory;              // empty: the parent's
        std::string outputFile;                    // stdout and stderr; empty: /dev/null
        std::vector<std::pair<int, int>> keepFds;  // parent fd -> fd number in the child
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
    // after `grace`; returns its exit code.
    int Stop(std::chrono::milliseconds grace = std::chrono::milliseconds(2000));

  private:
    explicit Process(pid_t pid) : pid_(pid) {}
    bool Reap(int flags);

    pid_t pid_ = -1;
    std::optional<int> exitCode_;
};
