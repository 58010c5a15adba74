// The private X server comes up on a display of its own and, when it goes,
// leaves nothing behind that would block that display for the next one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "tools/xharness/XvfbServer.h"

namespace {

// Tests run side by side, so once our server is gone another one may take
// its display number at once: a file at the same path afterwards is only
// ours if it is the very same file. Inode numbers are reused at once, so the
// file's change time (to the nanosecond) tells the two apart.
struct FileIdentity {
    ino_t inode;
    long long changedNs;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileIdentity{st.st_ino, static_cast<long long>(st.st_ctim.tv_sec) * 1'000'000'000LL +
                                       st.st_ctim.tv_nsec};
}

std::optional<std::string> TextOf(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(XvfbServer, LeavesNoSocketOrLockFile) {
    std::string socket, lock;
    std::optional<FileIdentity> socketWhileUp;
    std::optional<std::string> lockWhileUp;
    {
        XvfbServer server;
        ASSERT_EQ(server.Display().rfind(':', 0), 0u) << server.Display();
        const std::string number = server.Display().substr(1);
        socket = "/tmp/.X11-unix/X" + number;
        lock = "/tmp/.X" + number + "-lock";
        socketWhileUp = IdentityOf(socket);
        lockWhileUp = TextOf(lock);  // Xvfb with -displayfd may write none
        ASSERT_TRUE(socketWhileUp.has_value()) << socket << " missing while the server runs";
    }
    const auto socketAfter = IdentityOf(socket);
    EXPECT_TRUE(!socketAfter || *socketAfter != *socketWhileUp) << socket << " left behind";
    const auto lockAfter = TextOf(lock);
    EXPECT_TRUE(!lockAfter || !lockWhileUp || *lockAfter != *lockWhileUp) << lock << " left behind";
}

}  // namespace
