#pragma once

// Pixel memory of the bitmap's own kind, but always freshly mapped and given
// back to the system when released: what a program without spares would get.
// A yardstick for the benchmarks.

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
        return PixelMemory(static_cast<std::uint8_t*>(memory), PixelMemoryDeleter{false, size});
    }
    const std::size_t rounded = (size + kLargePixelMemoryAlignment - 1) /
                                kLargePixelMemoryAlignment * kLargePixelMemoryAlignment;
    void* memory = std::aligned_alloc(kLargePixelMemoryAlignment, rounded);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    (void)::madvise(memory, rounded, MADV_HUGEPAGE);
    return PixelMemory(static_cast<std::uint8_t*>(memory), PixelMemoryDeleter{false, rounded});
}
