#include "tools/xharness/UnusedUser.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// Above the ids Debian hands out (system, ordinary, and subordinate ranges for
// containers) and below (uid_t)-1; process ids stay below 2^22.
constexpr uid_t kFirstCandidate = 0x60000000;
constexpr uid_t kCandidateStride = 1u << 22;
constexpr int kCandidates = 64;

// Whether any task has `id` among its user or group ids ("Uid:"/"Gid:" lines:
// real, effective, saved, file system); counts the tasks whose real user it is.
struct IdUse {
    bool used = false;
    int realUserTasks = 0;
};

IdUse UseOf(uid_t id) {
    IdUse use;
    std::error_code error;
    for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
        std::error_code gone;
        for (const auto& task :
             std::filesystem::directory_iterator(process.path() / "task", gone)) {
            std::ifstream status(task.path() / "status");
            for (std::string line; std::getline(status, line);) {
                const bool uidLine = line.rfind("Uid:", 0) == 0;
                if (!uidLine && line.rfind("Gid:", 0) != 0) {
                    continue;
                }
                std::istringstream ids(line.substr(4));
                unsigned long value = 0;
                for (int field = 0; ids >> value; ++field) {
                    if (value == id) {
                        use.used = true;
                        use.realUserTasks += uidLine && field == 0 ? 1 : 0;
                    }
                }
            }
        }
    }
    return use;
}

}  // namespace

uid_t UnusedUserId() {
    const auto own = static_cast<uid_t>(::getpid());
    for (int candidate = 0; candidate < kCandidates; ++candidate) {
        const uid_t id = kFirstCandidate + own + static_cast<uid_t>(candidate) * kCandidateStride;
        if (::getpwuid(id) == nullptr && ::getgrgid(id) == nullptr && !UseOf(id).used) {
            return id;
        }
    }
    throw std::runtime_error("no unused user id found");
}

int TasksOfUser(uid_t uid) {
    return UseOf(uid).realUserTasks;
}
