#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Memory for a bitmap's pixel bytes. Large pictures (a photo is easily
// hundreds of megabytes) get a mapping of their own, aligned to 2 MiB and advised for
// transparent huge pages where the system offers them: filling and releasing
// such a buffer then costs a few hundred page faults instead of tens of
// thousands.
//
// The last two large buffers released are kept as spares for the next large
// requests they fit (PixelSpares.h): the process's own, or a set the caller
// owns. Where huge pages back them, they are marked free for the system, which
// may take their pages back when it needs them; on 4 KiB pages that mark would
// make every later write to them cost twice a plain one, so there they stay as
// they are.
//
// When memory cannot be had, the spares go back to the system and the request
// is tried once more; until a request succeeds again, nothing released is
// kept, so that what a failed command took is free for the next one.
inline constexpr std::size_t kLargePixelMemoryAlignment = std::size_t{2} << 20;
// Below this the ordinary allocator is as quick and wastes nothing.
inline constexpr std::size_t kLargePixelMemoryThreshold = 4 * kLargePixelMemoryAlignment;

class PixelSpares;

struct PixelMemoryDeleter {
    bool mapped = false;            // mapped on its own (large), or from the C library's allocator
    PixelSpares* spares = nullptr;  // where a mapped buffer goes when released; none: unmapped
    std::size_t capacity = 0;       // bytes reserved
    void operator()(std::uint8_t* bytes) const noexcept;
};
using PixelMemory = std::unique_ptr<std::uint8_t, PixelMemoryDeleter>;

// Throws std::bad_alloc when the memory cannot be had. With zeroFill false the
// bytes are left as they come (from the system or from an earlier picture),
// for callers that overwrite them all. Large buffers come from and go back to
// the process's spares.
PixelMemory AllocatePixelMemory(std::size_t bytes, bool zeroFill);

// The same with the spares given: a large buffer is taken from `spares` where
// one fits and goes back to them when released; with nullptr it is always
// mapped afresh and unmapped when released (what a program without spares
// would get). `spares` must outlive the memory.
PixelMemory AllocatePixelMemory(std::size_t bytes, bool zeroFill, PixelSpares* spares);

// Unmaps every buffer kept in `spares` and keeps none from then until a
// request succeeds again: what a request that finds no memory does first.
void GiveBackSpares(PixelSpares& spares) noexcept;
