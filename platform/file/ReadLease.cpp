#include "platform/file/ReadLease.h"

#include <fcntl.h>
#include <signal.h>

#include <cerrno>

namespace grayside {

namespace {

void IgnoreLeaseBreak(int) {}

bool SigioHasItsDefaultAction() {
    struct sigaction current {};
    return ::sigaction(SIGIO, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
           current.sa_handler == SIG_DFL;
}

}  // namespace

void MakeLeaseBreaksHarmless() {
    if (!SigioHasItsDefaultAction()) {
        return;  // a handler of the program's own, or one put in place before
    }
    struct sigaction harmless {};
    harmless.sa_handler = IgnoreLeaseBreak;
    harmless.sa_flags = SA_RESTART;
    sigemptyset(&harmless.sa_mask);
    ::sigaction(SIGIO, &harmless, nullptr);
}

ReadLease TakeReadLease(int descriptor) {
    if (SigioHasItsDefaultAction()) {
        return ReadLease::Unavailable;  // a writer's signal would end the process
    }
    if (::fcntl(descriptor, F_SETLEASE, F_RDLCK) == 0) {
        return ReadLease::Held;
    }
    // EAGAIN: open for writing somewhere (or under another's write lease).
    // EACCES, EINVAL, ENOLCK...: not the owner, no leases on this file system
    // or leases switched off.
    return errno == EAGAIN ? ReadLease::FileOpenForWriting : ReadLease::Unavailable;
}

}  // namespace grayside
