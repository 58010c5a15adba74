#include "tools/xharness/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {

std::string NameOf(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

// The inherited environment with the requested changes applied.
std::vector<std::string> ChildEnvironment(const Process::Options& options) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = NameOf(text);
        bool dropped = false;
        for (const std::string& unset : options.unsetNames) {
            dropped = dropped || unset == name;
        }
        for (const std::string& replacement : options.environment) {
            dropped = dropped || NameOf(replacement) == name;
        }
        if (!dropped) {
            result.push_back(text);
        }
    }
    result.insert(result.end(), options.environment.begin(), options.environment.end());
    return result;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// argv[0] as a path: itself if it has a slash (taken from this process's
// folder, not the child's), else the first match in PATH.
std::string ResolveProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        return std::filesystem::absolute(name).string();
    }
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t begin = 0;
    while (begin <= dirs.size()) {
        std::size_t end = dirs.find(':', begin);
        if (end == std::string::npos) {
            end = dirs.size();
        }
        const std::string candidate =
            (end == begin ? std::string(".") : dirs.substr(begin, end - begin)) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        begin = end + 1;
    }
    return name;
}

// Sends errno to the parent and ends the child that could not start.
[[noreturn]] void FailChild(int report) {
    const int error = errno;
    if (write(report, &error, sizeof error) < 0) {
        // nothing more can be done from here
    }
    _exit(127);
}

// Makes `target` a copy of `fd` that stays open across exec (dup2's copies
// do; a descriptor that is `target` already only loses its close-on-exec).
bool KeepOpenAt(int fd, int target) {
    if (fd == target) {
        return fcntl(fd, F_SETFD, 0) == 0;
    }
    return dup2(fd, target) >= 0;
}

// In the child between fork and exec: only async-signal-safe calls. Reports
// errno through `report` and ends if a step fails.
[[noreturn]] void ExecChild(const Process::Options& options, const std::string& program,
                            const std::string& output, char* const* argv, char* const* envp,
                            pid_t parent, int report) {
    // The child dies with its owner, even when the owner crashes.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) {
        FailChild(report);
    }
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (in < 0 || out < 0 || !KeepOpenAt(in, 0) || !KeepOpenAt(out, 1) || !KeepOpenAt(out, 2)) {
        FailChild(report);
    }
    for (const auto& [from, to] : options.keepFds) {
        if (!KeepOpenAt(from, to)) {
            FailChild(report);
        }
    }
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) {
        FailChild(report);
    }
    execve(program.c_str(), argv, envp);
    FailChild(report);
}

}  // namespace

Process Process::Start(const Options& options) {
    if (options.argv.empty()) {
        throw std::invalid_argument("Process::Start: no program");
    }
    const std::string program = ResolveProgram(options.argv[0]);
    const std::string output = options.outputFile.empty() ? "/dev/null" : options.outputFile;
    std::vector<std::string> argv = options.argv;
    std::vector<std::string> env = ChildEnvironment(options);
    std::vector<char*> argvPointers = Pointers(argv);
    std::vector<char*> envPointers = Pointers(env);

    // Closed on exec: the child writes errno into it only if it fails to start.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        ExecChild(options, program, output, argvPointers.data(), envPointers.data(), parent,
                  report[1]);
    }
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        throw std::runtime_error("fork failed");
    }
    int error = 0;
    ssize_t got;
    do {
        got = read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    Process process(pid, options.stopGrace);
    if (got == sizeof error) {
        process.WaitFor(std::chrono::milliseconds(1000));
        throw std::runtime_error("cannot start " + options.argv[0] + ": " + std::strerror(error));
    }
    return process;
}

Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      stopGrace_(other.stopGrace_),
      exitCode_(std::exchange(other.exitCode_, {})) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        Stop();
        pid_ = std::exchange(other.pid_, -1);
        stopGrace_ = other.stopGrace_;
        exitCode_ = std::exchange(other.exitCode_, {});
    }
    return *this;
}

Process::~Process() {
    Stop();
}

bool Process::Reap(int flags) {
    if (pid_ <= 0 || exitCode_) {
        return true;
    }
    int status = 0;
    pid_t result;
    do {
        result = waitpid(pid_, &status, flags);
    } while (result < 0 && errno == EINTR);
    if (result == 0) {
        return false;
    }
    if (result < 0) {
        exitCode_ = -1;  // not our child any more; nothing left to wait for
    } else if (WIFEXITED(status)) {
        exitCode_ = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        exitCode_ = 128 + WTERMSIG(status);
    } else {
        return false;
    }
    return true;
}

std::optional<int> Process::WaitFor(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!Reap(WNOHANG)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return exitCode_;
}

bool Process::Running() {
    return pid_ > 0 && !Reap(WNOHANG);
}

int Process::Stop() {
    if (Running()) {
        kill(pid_, SIGTERM);
        if (!WaitFor(stopGrace_)) {
            kill(pid_, SIGKILL);
            Reap(0);
        }
    }
    return exitCode_.value_or(-1);
}
