#pragma once

// Pixel memory of the bitmap's own kind, but always freshly mapped and given
// back to the system when released: what a program without spares would get.
// A yardstick for the benchmarks.

#include <cstdint>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

#include "platform/bitmap/PixelMemory.h"

inline PixelMemory AllocateFreshPixelMemory(std::size_t bytes) {
    const std::size_t size = bytes == 0 ? 1 : bytes;
    if (size < kLargePixelMemoryThreshold) {
        void* memory = std::malloc(size);
        if (memory == nullptr) {
            throw std::bad_alloc();
        }
        return PixelMemory(static_cast<std::uint8_t*>(memory),
                           PixelMemoryDeleter{false, false, size});
    }
    constexpr std::size_t kAlignment = kLargePixelMemoryAlignment;
    const std::size_t rounded = (size + kAlignment - 1) / kAlignment * kAlignment;
    // Mapped with room to align, the parts outside the aligned buffer unmapped.
    void* const mapped = ::mmap(nullptr, rounded + kAlignment, PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto first = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (first + kAlignment - 1) & ~std::uintptr_t{kAlignment - 1};
    if (aligned > first) {
        ::munmap(mapped, aligned - first);
    }
    if (aligned - first < kAlignment) {
        ::munmap(reinterpret_cast<void*>(aligned + rounded), kAlignment - (aligned - first));
    }
    (void)::madvise(reinterpret_cast<void*>(aligned), rounded, MADV_HUGEPAGE);
    return PixelMemory(reinterpret_cast<std::uint8_t*>(aligned),
                       PixelMemoryDeleter{/*mapped=*/true, /*keepAsSpare=*/false, rounded});
}
