#include "platform/bitmap/PixelMemory.h"

#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this the ordinary allocator is as quick and wastes nothing.
constexpr std::size_t kHugePageThreshold = 4 * kHugePage;

}  // namespace

void PixelMemoryDeleter::operator()(std::uint8_t* bytes) const noexcept {
    std::free(bytes);
}

PixelMemory AllocatePixelMemory(std::size_t bytes, bool zeroFill) {
    const std::size_t size = bytes == 0 ? 1 : bytes;
    void* memory = nullptr;
    if (size >= kHugePageThreshold && size <= SIZE_MAX - kHugePage) {
        const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
        memory = std::aligned_alloc(kHugePage, rounded);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (memory != nullptr) {
            // Only advice: without huge pages the buffer works the same.
            (void)madvise(memory, rounded, MADV_HUGEPAGE);
        }
#endif
        if (memory != nullptr && zeroFill) {
            std::memset(memory, 0, size);
        }
    } else {
        memory = zeroFill ? std::calloc(size, 1) : std::malloc(size);
    }
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return PixelMemory(static_cast<std::uint8_t*>(memory));
}
