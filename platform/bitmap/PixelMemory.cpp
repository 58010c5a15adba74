#include "platform/bitmap/PixelMemory.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this the ordinary allocator is as quick and wastes nothing.
constexpr std::size_t kHugePageThreshold = 4 * kHugePage;

struct Spare {
    std::uint8_t* memory = nullptr;
    std::size_t capacity = 0;
};

// The spares, newest first. Plain data on purpose: a bitmap released while
// the program exits may still reach them, whatever the order in which static
// objects go; what is left here then goes back with the process. Pixel
// memory, like the bitmaps, is used from one thread.
constinit Spare spares[2] = {};

// A spare fits when it holds `rounded` bytes and wastes no more than a quarter.
bool Fits(const Spare& spare, std::size_t rounded) {
    return spare.memory != nullptr && spare.capacity >= rounded &&
           spare.capacity - rounded <= rounded / 4;
}

Spare TakeSpare(std::size_t rounded) {
    for (Spare& spare : spares) {
        if (Fits(spare, rounded)) {
            return std::exchange(spare, Spare{});
        }
    }
    return {};
}

void KeepAsSpare(std::uint8_t* memory, std::size_t capacity) noexcept {
#if defined(__linux__) && defined(MADV_FREE)
    // Free for the system to take back while it waits.
    (void)madvise(memory, capacity, MADV_FREE);
#endif
    std::free(spares[1].memory);  // the oldest goes
    spares[1] = spares[0];
    spares[0] = Spare{memory, capacity};
}

std::uint8_t* MapLarge(std::size_t rounded) {
    void* memory = std::aligned_alloc(kHugePage, rounded);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (memory != nullptr) {
        // Only advice: without huge pages the buffer works the same.
        (void)madvise(memory, rounded, MADV_HUGEPAGE);
    }
#endif
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return static_cast<std::uint8_t*>(memory);
}

bool IsLarge(std::size_t size) {
    return size >= kHugePageThreshold && size <= SIZE_MAX - kHugePage;
}

std::size_t RoundedToHugePages(std::size_t size) {
    return (size + kHugePage - 1) / kHugePage * kHugePage;
}

// From the ordinary allocator, never kept as a spare.
PixelMemory AllocateSmall(std::size_t size, bool zeroFill) {
    void* memory = zeroFill ? std::calloc(size, 1) : std::malloc(size);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return PixelMemory(static_cast<std::uint8_t*>(memory), PixelMemoryDeleter{false, size});
}

}  // namespace

void PixelMemoryDeleter::operator()(std::uint8_t* bytes) const noexcept {
    if (keepAsSpare) {
        KeepAsSpare(bytes, capacity);
    } else {
        std::free(bytes);
    }
}

PixelMemory AllocatePixelMemory(std::size_t bytes, bool zeroFill) {
    const std::size_t size = bytes == 0 ? 1 : bytes;
    if (!IsLarge(size)) {
        return AllocateSmall(size, zeroFill);
    }
    const std::size_t rounded = RoundedToHugePages(size);
    Spare spare = TakeSpare(rounded);
    if (spare.memory == nullptr) {
        spare = Spare{MapLarge(rounded), rounded};
    }
    PixelMemory memory(spare.memory, PixelMemoryDeleter{true, spare.capacity});
    if (zeroFill) {
        std::memset(memory.get(), 0, size);
    }
    return memory;
}

PixelMemory AllocateFreshPixelMemory(std::size_t bytes) {
    const std::size_t size = bytes == 0 ? 1 : bytes;
    if (!IsLarge(size)) {
        return AllocateSmall(size, /*zeroFill=*/false);
    }
    const std::size_t rounded = RoundedToHugePages(size);
    return PixelMemory(MapLarge(rounded), PixelMemoryDeleter{false, rounded});
}
