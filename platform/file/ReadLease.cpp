#include "platform/file/ReadLease.h"

#include <fcntl.h>
#include <signal.h>

#include <cerrno>

namespace {

void IgnoreLeaseBreak(int) {}

// Checked before every lease: a handler of the program's own is left alone.
void KeepLeaseBreaksHarmless() {
    struct sigaction current {};
    if (::sigaction(SIGIO, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
        current.sa_handler != SIG_DFL) {
        return;
    }
    struct sigaction harmless {};
    harmless.sa_handler = IgnoreLeaseBreak;
    harmless.sa_flags = SA_RESTART;
    sigemptyset(&harmless.sa_mask);
    ::sigaction(SIGIO, &harmless, nullptr);
}

}  // namespace

ReadLease TakeReadLease(int descriptor) {
    KeepLeaseBreaksHarmless();
    if (::fcntl(descriptor, F_SETLEASE, F_RDLCK) == 0) {
        return ReadLease::Held;
    }
    // EAGAIN: open for writing somewhere (or under another's write lease).
    // EACCES, EINVAL, ENOLCK...: not the owner, no leases on this file system
    // or leases switched off.
    return errno == EAGAIN ? ReadLease::FileOpenForWriting : ReadLease::Unavailable;
}
