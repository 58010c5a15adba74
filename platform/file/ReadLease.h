#pragma once

// A read lease (Linux) keeps writers out of a file while it is being read:
// another process's open() for writing, or a truncation, waits until the lease
// is released by closing the descriptor (or until the kernel's lease-break
// time, /proc/sys/fs/lease-break-time, has passed).
enum class ReadLease {
    Held,
    FileOpenForWriting,  // some process has the file open for writing
    Unavailable,  // none to be had here: the file is someone else's, the file system has none...
};

// Takes a read lease on a descriptor opened read-only. A writer that comes
// while it is held sends this process SIGIO, whose default action would end
// it: unless the program handles SIGIO itself, a handler that does nothing is
// put in place first.
ReadLease TakeReadLease(int descriptor);
