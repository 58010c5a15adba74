#include "platform/bitmap/PixelCopy.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>

#include "cpu/VectorLevel.h"
#endif

namespace {

// The streaming copies this processor can run, widest first.
struct StreamingCopies {
    std::array<StreamingCopy, 2> copies{};
    std::size_t count = 0;
};

#if defined(__x86_64__)
// Each streaming copy aligns the destination to its register for the
// non-temporal stores and reads the source as it lies, four registers a step
// so that the loop's own counting stays out of the way; the bytes before and
// after go through memcpy. Non-temporal stores are weakly ordered: a fence
// finishes them before anything else may look at the bytes.
std::size_t BytesBeforeAligned(const std::uint8_t* to, std::size_t alignment, std::size_t size) {
    const std::size_t head =
        (alignment - reinterpret_cast<std::uintptr_t>(to) % alignment) % alignment;
    return head < size ? head : size;
}

__attribute__((target("avx2"))) void Stream256(std::uint8_t* to, const std::uint8_t* from,
                                               std::size_t size) noexcept {
    constexpr std::size_t kWidth = 32;
    std::size_t i = BytesBeforeAligned(to, kWidth, size);
    std::memcpy(to, from, i);
    for (; i + 4 * kWidth <= size; i += 4 * kWidth) {
        const auto* s = reinterpret_cast<const __m256i*>(from + i);
        auto* d = reinterpret_cast<__m256i*>(to + i);
        const __m256i v0 = _mm256_loadu_si256(s), v1 = _mm256_loadu_si256(s + 1);
        const __m256i v2 = _mm256_loadu_si256(s + 2), v3 = _mm256_loadu_si256(s + 3);
        _mm256_stream_si256(d, v0);
        _mm256_stream_si256(d + 1, v1);
        _mm256_stream_si256(d + 2, v2);
        _mm256_stream_si256(d + 3, v3);
    }
    for (; i + kWidth <= size; i += kWidth) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to + i),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i)));
    }
    _mm_sfence();
    std::memcpy(to + i, from + i, size - i);
}

void Stream128(std::uint8_t* to, const std::uint8_t* from, std::size_t size) noexcept {
    constexpr std::size_t kWidth = 16;
    std::size_t i = BytesBeforeAligned(to, kWidth, size);
    std::memcpy(to, from, i);
    for (; i + 4 * kWidth <= size; i += 4 * kWidth) {
        const auto* s = reinterpret_cast<const __m128i*>(from + i);
        auto* d = reinterpret_cast<__m128i*>(to + i);
        const __m128i v0 = _mm_loadu_si128(s), v1 = _mm_loadu_si128(s + 1);
        const __m128i v2 = _mm_loadu_si128(s + 2), v3 = _mm_loadu_si128(s + 3);
        _mm_stream_si128(d, v0);
        _mm_stream_si128(d + 1, v1);
        _mm_stream_si128(d + 2, v2);
        _mm_stream_si128(d + 3, v3);
    }
    for (; i + kWidth <= size; i += kWidth) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
    }
    _mm_sfence();
    std::memcpy(to + i, from + i, size - i);
}

// 256-bit stores where the processor has AVX2: 512-bit ones streamed no
// faster (192 MB: 6.74 ms against 6.72, Zen 5), the copy being bound by memory;
// 128-bit ones took about 5 % longer.
StreamingCopies ProbeStreamingCopies() noexcept {
    StreamingCopies found;
    if (grayside::RunsVectorLevel(grayside::VectorLevel::Avx2)) {
        found.copies[found.count++] = {"avx2", Stream256};
    }
    found.copies[found.count++] = {"sse2", Stream128};  // part of every x86-64 processor
    return found;
}
#else
void StreamWithMemcpy(std::uint8_t* to, const std::uint8_t* from, std::size_t size) noexcept {
    std::memcpy(to, from, size);
}

StreamingCopies ProbeStreamingCopies() noexcept {
    StreamingCopies found;
    found.copies[found.count++] = {"memcpy", StreamWithMemcpy};
    return found;
}
#endif

const StreamingCopies& StreamingCopiesFound() noexcept {
    static const StreamingCopies found = ProbeStreamingCopies();
    return found;
}

}  // namespace

std::span<const StreamingCopy> StreamingCopiesHere() noexcept {
    const StreamingCopies& found = StreamingCopiesFound();
    return {found.copies.data(), found.count};
}

void StreamPixels(std::uint8_t* to, const std::uint8_t* from, std::size_t size) noexcept {
    StreamingCopiesFound().copies[0].copy(to, from, size);
}

void CopyPixels(std::uint8_t* to, const std::uint8_t* from, std::size_t size) noexcept {
    if (size >= kStreamingCopyThreshold) {
        StreamPixels(to, from, size);
    } else {
        std::memcpy(to, from, size);
    }
}

const char* StreamingCopyWidth() noexcept {
    return StreamingCopiesFound().copies[0].width;
}
