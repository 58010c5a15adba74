#pragma once

// The yardstick of an in-place pass over pixel memory, and the cache flush
// that puts the memory back where a timed step should find it.

#include <cstddef>
#include <cstdint>

namespace bench {

// The strongest plain in-place pass: loads every byte, adds 1 and stores it
// back where it was, with the widest vectors this processor has. Nothing done
// in place over these bytes can be faster by much.
void InPlacePass(std::uint8_t* bytes, std::size_t size);

// Which vectors InPlacePass uses here ("avx512", "avx2", "sse2", ...).
const char* InPlacePassWidth();

// Writes the bytes back to memory if they are dirty and drops them from every
// cache level, so that the next step reads them from memory.
void FlushFromCaches(const std::uint8_t* bytes, std::size_t size);

}  // namespace bench
