#include "platform/bitmap/PixelMemory.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/bitmap/PixelSpares.h"

#if defined(__linux__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>
#endif

namespace {

// Plain data on purpose: a bitmap released while the program exits may still
// reach them, whatever the order in which static objects go; what is left here
// then goes back with the process. Pixel memory, like the bitmaps, is used from
// one thread.
constinit PixelSpares spares;

void Free(const SpareBuffer& buffer) noexcept {
    std::free(buffer.memory);
}

// Whether large buffers of this process can be backed by transparent huge
// pages: the system offers them (always, or on advice) and the process has not
// turned them off. Asked at each release, which costs microseconds, so that a
// change of the setting counts from the next picture on.
bool HugePagesOffered() noexcept {
#if defined(__linux__) && defined(PR_GET_THP_DISABLE)
    if (prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0) == 1) {
        return false;
    }
    const int fd = open("/sys/kernel/mm/transparent_hugepage/enabled", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char text[128] = {};
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    return got > 0 && std::strstr(text, "[never]") == nullptr;
#else
    return false;
#endif
}

void KeepAsSpare(std::uint8_t* memory, std::size_t capacity) noexcept {
#if defined(__linux__) && defined(MADV_FREE)
    // Free for the system to take back while it waits. The kernel learns of a
    // later write from the page's dirty bit, which the processor sets on the
    // first write to each page: once per 2 MiB on huge pages, but on 4 KiB
    // pages that doubles the cost of filling the buffer again.
    if (HugePagesOffered()) {
        (void)madvise(memory, capacity, MADV_FREE);
    }
#endif
    Free(spares.Keep(SpareBuffer{memory, capacity}));
}

// `reserve` once; when it fails, once more after the spares went back.
template <typename Reserve>
void* WithSparesGivenBackOnFailure(const Reserve& reserve) {
    void* memory = reserve();
    if (memory == nullptr) {
        for (const SpareBuffer& spare : spares.GiveUpForShortage()) {
            Free(spare);
        }
        memory = reserve();
    }
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    spares.MemoryAvailable();
    return memory;
}

std::uint8_t* MapLarge(std::size_t rounded) {
    void* memory = WithSparesGivenBackOnFailure(
        [rounded] { return std::aligned_alloc(kLargePixelMemoryAlignment, rounded); });
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only advice: without huge pages the buffer works the same.
    (void)madvise(memory, rounded, MADV_HUGEPAGE);
#endif
    return static_cast<std::uint8_t*>(memory);
}

bool IsLarge(std::size_t size) {
    return size >= kLargePixelMemoryThreshold && size <= SIZE_MAX - kLargePixelMemoryAlignment;
}

std::size_t RoundedToHugePages(std::size_t size) {
    return (size + kLargePixelMemoryAlignment - 1) / kLargePixelMemoryAlignment *
           kLargePixelMemoryAlignment;
}

// From the ordinary allocator, never kept as a spare.
PixelMemory AllocateSmall(std::size_t size, bool zeroFill) {
    void* memory = WithSparesGivenBackOnFailure(
        [size, zeroFill] { return zeroFill ? std::calloc(size, 1) : std::malloc(size); });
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
    SpareBuffer buffer = spares.Take(rounded);
    if (!buffer) {
        buffer = SpareBuffer{MapLarge(rounded), rounded};
    }
    PixelMemory memory(buffer.memory, PixelMemoryDeleter{true, buffer.capacity});
    if (zeroFill) {
        std::memset(memory.get(), 0, size);
    }
    return memory;
}
