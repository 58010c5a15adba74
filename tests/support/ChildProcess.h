#pragma once

// Runs part of a test in a child process, optionally with its address space
// allowed to grow only a little beyond what it uses: the way to make memory
// run out at a chosen step without starving the machine.

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>

#if defined(__SANITIZE_ADDRESS__)
#define GRAYSIDE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GRAYSIDE_TEST_ASAN 1
#endif
#endif

// AddressSanitizer reserves terabytes of address space up front, so a limit
// on it cannot be used there.
#if defined(GRAYSIDE_TEST_ASAN)
inline constexpr bool kAddressLimitsWork = false;
#else
inline constexpr bool kAddressLimitsWork = true;
#endif

inline std::uint64_t AddressSpaceInUse() {
    std::uint64_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// From now on this process may map at most `room` bytes more than it has.
inline bool LimitAddressSpaceGrowth(std::uint64_t room) {
    const rlimit limit{AddressSpaceInUse() + room, AddressSpaceInUse() + room};
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

// Whether the limit really holds: a mapping of `bytes` more is refused. Not
// under qemu's user mode, which takes the limit without applying it.
inline bool AddressSpaceLimitRefuses(std::uint64_t bytes) {
    void* const probe = ::mmap(nullptr, static_cast<std::size_t>(bytes), PROT_NONE,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (probe == MAP_FAILED) {
        return true;
    }
    ::munmap(probe, static_cast<std::size_t>(bytes));
    return false;
}

// Runs `body` in a forked child and returns the code it exits with (whatever
// `body` returns; 99 for an exception that escapes it), or 128 + the signal
// that ended it. A child still running after two minutes is ended by SIGALRM,
// so that a fault that makes it hang fails the test instead of stalling it.
inline int RunInChild(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(120);
        int code = 99;
        try {
            code = body();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "child: %s\n", error.what());
        } catch (...) {
        }
        std::fflush(nullptr);
        ::_exit(code);
    }
    if (child < 0) {
        return -1;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
