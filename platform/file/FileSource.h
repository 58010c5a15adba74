#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/bmp/ByteSource.h"

namespace grayside {

// A regular file opened read-only, read with pread(). Owns the descriptor and
// closes it when destroyed. Other readers may read it meanwhile; writers are
// kept out by a read lease where one can be had (ReadLease.h).
class FileSource final : public ByteSource {
  public:
    // Nothing when the file is missing, cannot be opened for reading, is not
    // a regular file or is open for writing in some process.
    static std::optional<FileSource> Open(const std::string& fileName);

    FileSource(FileSource&& other) noexcept;
    FileSource& operator=(FileSource&& other) noexcept;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    ~FileSource() override;

    // As the system reports it. Files made as they are read (those of /proc)
    // report 0 whatever they hold: see ReadToEnd.h.
    std::uint64_t Size() const override { return size_; }
    bool Read(std::uint64_t offset, std::span<std::uint8_t> destination) const override;

    // One read of at most destination.size() bytes at `offset`: how many came
    // (0 at the end of the file), or nothing when the read failed.
    std::optional<std::size_t> ReadSome(std::uint64_t offset,
                                        std::span<std::uint8_t> destination) const;

  private:
    FileSource(int descriptor, std::uint64_t size) : descriptor_(descriptor), size_(size) {}

    int descriptor_ = -1;
    std::uint64_t size_ = 0;
};

}  // namespace grayside
