#pragma once

namespace grayside {

// A read lease (Linux) keeps writers out of a file while it is being read:
// another process's open() for writing, or a truncation, waits until the lease
// is released by closing the descriptor (or until the kernel's lease-break
// time, /proc/sys/fs/lease-break-time, has passed).
enum class ReadLease {
    Held,
    FileOpenForWriting,  // some process has the file open for writing
    Unavailable,  // none to be had here: the file is someone else's, the file system has none...
};

// Once, at the start of the process: a writer that comes while a lease is
// held sends this process SIGIO, whose default action would end it. Unless
// the program handles SIGIO itself, a handler that does nothing is put in
// place.
void MakeLeaseBreaksHarmless();

// Takes a read lease on a descriptor opened read-only. Changes nothing in the
// process: while SIGIO still has its default action (MakeLeaseBreaksHarmless
// was not called), no lease is taken and the answer is Unavailable.
ReadLease TakeReadLease(int descriptor);

}  // namespace grayside
