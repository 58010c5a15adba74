#pragma once

// Pixel memory of the bitmap's own kind, mapped as the bitmap maps it, but
// always afresh and given back to the system when released: what a program
// without spares would get. A yardstick for the benchmarks.

#include <cstddef>

#include "platform/bitmap/PixelMemory.h"

namespace bench {

inline PixelMemory AllocateFreshPixelMemory(std::size_t bytes) {
    return AllocatePixelMemory(bytes, /*zeroFill=*/false, /*spares=*/nullptr);
}

}  // namespace bench
