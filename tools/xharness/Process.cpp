#include "tools/xharness/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

// Owns the spawn file actions for the length of one start.
class FileActions {
  public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* Get() { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
};

}  // namespace

Process Process::Start(const Options& options) {
    if (options.argv.empty()) {
        throw std::invalid_argument("Process::Start: no program");
    }
    std::vector<std::string> argv = options.argv;
    std::vector<std::string> env = ChildEnvironment(options);
    std::vector<char*> argvPointers = Pointers(argv);
    std::vector<char*> envPointers = Pointers(env);

    FileActions actions;
    const std::string output = options.outputFile.empty() ? "/dev/null" : options.outputFile;
    posix_spawn_file_actions_addopen(actions.Get(), 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(actions.Get(), 1, output.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(actions.Get(), 1, 2);
    for (const auto& [from, to] : options.keepFds) {
        posix_spawn_file_actions_adddup2(actions.Get(), from, to);
    }
    if (!options.workingDirectory.empty()) {
        posix_spawn_file_actions_addchdir_np(actions.Get(), options.workingDirectory.c_str());
    }

    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0].c_str(), actions.Get(), nullptr,
                                   argvPointers.data(), envPointers.data());
    if (error != 0) {
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error));
    }
    return Process(pid);
}

Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), exitCode_(std::exchange(other.exitCode_, {})) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        if (Running()) {
            Stop(std::chrono::milliseconds(0));
        }
        pid_ = std::exchange(other.pid_, -1);
        exitCode_ = std::exchange(other.exitCode_, {});
    }
    return *this;
}

Process::~Process() {
    if (Running()) {
        Stop(std::chrono::milliseconds(0));
    }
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

int Process::Stop(std::chrono::milliseconds grace) {
    if (Running()) {
        kill(pid_, SIGTERM);
        if (!WaitFor(grace)) {
            kill(pid_, SIGKILL);
            Reap(0);
        }
    }
    return exitCode_.value_or(-1);
}
