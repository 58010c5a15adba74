#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Memory for a bitmap's pixel bytes. Large pictures (a photo is easily
// hundreds of megabytes) get 2 MiB-aligned memory backed by transparent huge
// pages where the system offers them: filling and releasing such a buffer
// then costs a few hundred page faults instead of tens of thousands.
struct PixelMemoryDeleter {
    void operator()(std::uint8_t* bytes) const noexcept;
};
using PixelMemory = std::unique_ptr<std::uint8_t, PixelMemoryDeleter>;

// Throws std::bad_alloc when the memory cannot be had. With zeroFill false the
// bytes are left as the system gives them, for callers that overwrite them all.
PixelMemory AllocatePixelMemory(std::size_t bytes, bool zeroFill);
