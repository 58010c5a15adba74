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
// requests they fit (PixelSpares.h). Where huge pages back them, they are
// marked free for the system, which may take their pages back when it needs
// them; on 4 KiB pages that mark would make every later write to them cost
// twice a plain one, so there they stay as they are.
//
// When memory cannot be had, the spares go back to the system and the request
// is tried once more; until a request succeeds again, nothing released is
// kept, so that what a failed command took is free for the next one.
inline constexpr std::size_t kLargePixelMemoryAlignment = std::size_t{2} << 20;
// Below this the ordinary allocator is as quick and wastes nothing.
inline constexpr std::size_t kLargePixelMemoryThreshold = 4 * kLargePixelMemoryAlignment;

struct PixelMemoryDeleter {
    bool mapped = false;  // mapped on its own (large), or from the C library's allocator
    bool keepAsSpare = false;
    std::size_t capacity = 0;  // bytes reserved
    void operator()(std::uint8_t* bytes) const noexcept;
};
using PixelMemory = std::unique_ptr<std::uint8_t, PixelMemoryDeleter>;

// Throws std::bad_alloc when the memory cannot be had. With zeroFill false the
// bytes are left as they come (from the system or from an earlier picture),
// for callers that overwrite them all.
PixelMemory AllocatePixelMemory(std::size_t bytes, bool zeroFill);
