#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The copy a bitmap makes of pixels it shares before one of its rows is
// written. Past the size of the last-level cache an ordinary copy only slows
// the next step down: its stores first read every destination line into the
// cache and then evict what was there, and the conversion that follows starts
// from memory either way. There the copy streams, storing past the caches;
// below it, where the copy is still in the cache when the conversion reads it,
// the C library's memcpy stays.
//
// Measured on 24-bit pictures (AMD EPYC, Zen 5), copy and in-place pass
// together, source just written: streaming pays from about 24 MB on (48 MB:
// 2.69 ms against memcpy's 3.32; 192 MB: 12.0 against 14.5); below 16 MB,
// where memcpy's copy is still in the cache for the pass, it takes up to
// twice as long.
inline constexpr std::size_t kStreamingCopyThreshold = std::size_t{24} << 20;

// Copies `size` bytes from `from` to `to` (which do not overlap): streaming
// from kStreamingCopyThreshold on, memcpy below it.
void CopyPixels(std::uint8_t* to, const std::uint8_t* from, std::size_t size) noexcept;

// The streaming copy alone, for any size and alignment: non-temporal stores
// from 256-bit registers where the processor has AVX2, else 128-bit ones
// (x86), memcpy elsewhere.
void StreamPixels(std::uint8_t* to, const std::uint8_t* from, std::size_t size) noexcept;

// What StreamPixels uses here: "avx2", "sse2" or "memcpy".
const char* StreamingCopyWidth() noexcept;

// Every streaming copy this processor can run, the one StreamPixels uses
// first, so that the narrower ones can be checked here too.
struct StreamingCopy {
    const char* width;
    void (*copy)(std::uint8_t* to, const std::uint8_t* from, std::size_t size) noexcept;
};
std::span<const StreamingCopy> StreamingCopiesHere() noexcept;
