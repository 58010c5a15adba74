#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Memory for a bitmap's pixel bytes. Large pictures (a photo is easily
// hundreds of megabytes) get 2 MiB-aligned memory backed by transparent huge
// pages where the system offers them: filling and releasing such a buffer
// then costs a few hundred page faults instead of tens of thousands.
//
// The last two large buffers released are kept as spares for the next large
// requests they fit: a command that replaces pictures by pictures of their
// size (load one, copy it) then writes into memory that is already mapped
// instead of faulting in and zeroing fresh memory. The system may take a
// spare's pages back whenever it needs them (they are marked free for it);
// the reuse then only costs the faults it would have saved.
struct PixelMemoryDeleter {
    bool keepAsSpare = false;
    std::size_t capacity = 0;  // bytes reserved
    void operator()(std::uint8_t* bytes) const noexcept;
};
using PixelMemory = std::unique_ptr<std::uint8_t, PixelMemoryDeleter>;

// Throws std::bad_alloc when the memory cannot be had. With zeroFill false the
// bytes are left as they come (from the system or from an earlier picture),
// for callers that overwrite them all.
PixelMemory AllocatePixelMemory(std::size_t bytes, bool zeroFill);

// The same kind of memory, always freshly mapped and given back to the system
// when released: what a program without spares would get (a yardstick for
// benchmarks).
PixelMemory AllocateFreshPixelMemory(std::size_t bytes);
