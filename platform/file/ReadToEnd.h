#pragma once

#include <cstdint>
#include <vector>

#include "platform/file/FileSource.h"

namespace grayside {

// Files that the kernel makes as they are read (those of /proc) report a size
// of 0 whatever they hold, and so does a file that really is empty. Such a file
// is read to its end into memory, so that what it holds is decoded as any
// other file's bytes.
struct WholeFile {
    enum class Outcome { Read, ReadFailed, LongerThanLimit };
    Outcome outcome = Outcome::Read;
    std::vector<std::uint8_t> bytes;  // all the file held, when Read
};

// Holds at most `limit` bytes: a file that goes on past them is read no further.
WholeFile ReadToEnd(const FileSource& file, std::uint64_t limit);

}  // namespace grayside
