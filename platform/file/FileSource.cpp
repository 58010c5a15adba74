#include "platform/file/FileSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>

#include "platform/file/ReadLease.h"

namespace grayside {

std::optional<FileSource> FileSource::Open(const std::string& fileName) {
    // Non-blocking so that a pipe with no writer is refused instead of waited for.
    const int descriptor = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        return std::nullopt;
    }
    FileSource file(descriptor, 0);  // owns the descriptor from here on
    // No writer while it is read, from before its size is taken; a file that
    // is being written is not read at all.
    if (TakeReadLease(descriptor) == ReadLease::FileOpenForWriting) {
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
        return std::nullopt;
    }
    file.size_ = static_cast<std::uint64_t>(status.st_size);
    return file;
}

FileSource::FileSource(FileSource&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), size_(std::exchange(other.size_, 0)) {}

FileSource& FileSource::operator=(FileSource&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
        descriptor_ = std::exchange(other.descriptor_, -1);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

FileSource::~FileSource() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

std::optional<std::size_t> FileSource::ReadSome(std::uint64_t offset,
                                                std::span<std::uint8_t> destination) const {
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
        return std::nullopt;
    }
    // Large reads go in pieces: Linux moves at most about 2 GiB per call.
    const std::size_t most = std::min(destination.size(), std::size_t{1} << 30);
    for (;;) {
        const ssize_t got =
            ::pread(descriptor_, destination.data(), most, static_cast<off_t>(offset));
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            return std::nullopt;
        }
    }
}

bool FileSource::Read(std::uint64_t offset, std::span<std::uint8_t> destination) const {
    while (!destination.empty()) {
        const std::optional<std::size_t> got = ReadSome(offset, destination);
        if (!got || *got == 0) {
            return false;  // error, or the file ended early (it shrank since Open)
        }
        destination = destination.subspan(*got);
        offset += *got;
    }
    return true;
}

}  // namespace grayside
