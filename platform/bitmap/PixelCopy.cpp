#include "platform/bitmap/PixelCopy.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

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

__attribute__((target("avx512f"))) void Stream512(std::uint8_t* to, const std::uint8_t* from,
                                                  std::size_t size) noexcept {
    constexpr std::size_t kWidth = 64;
    std::size_t i = BytesBeforeAligned(to, kWidth, size);
    std::memcpy(to, from, i);
    for (; i + 4 * kWidth <= size; i += 4 * kWidth) {
        const __m512i v0 = _mm512_loadu_si512(from + i);
        const __m512i v1 = _mm512_loadu_si512(from + i + kWidth);
        const __m512i v2 = _mm512_loadu_si512(from + i + 2 * kWidth);
        const __m512i v3 = _mm512_loadu_si512(from + i + 3 * kWidth);
        _mm512_stream_si512(reinterpret_cast<__m512i*>(to + i), v0);
        _mm512_stream_si512(reinterpret_cast<__m512i*>(to + i + kWidth), v1);
        _mm512_stream_si512(reinterpret_cast<__m512i*>(to + i + 2 * kWidth), v2);
        _mm512_stream_si512(reinterpret_cast<__m512i*>(to + i + 3 * kWidth), v3);
    }
    for (; i + kWidth <= size; i += kWidth) {
        _mm512_stream_si512(reinterpret_cast<__m512i*>(to + i), _mm512_loadu_si512(from + i));
    }
    _mm_sfence();
    std::memcpy(to + i, from + i, size - i);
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

struct StreamingCopy {
    void (*copy)(std::uint8_t*, const std::uint8_t*, std::size_t) noexcept;
    const char* width;
};

// The one look at the processor's features in the bitmap.
StreamingCopy ChooseStreamingCopy() noexcept {
    __builtin_cpu_init();  // may run before the compiler's own probe
    if (__builtin_cpu_supports("avx512f")) {
        return {Stream512, "avx512"};
    }
    if (__builtin_cpu_supports("avx2")) {
        return {Stream256, "avx2"};
    }
    return {Stream128, "sse2"};
}
#else
void StreamWithMemcpy(std::uint8_t* to, const std::uint8_t* from, std::size_t size) noexcept {
    std::memcpy(to, from, size);
}

struct StreamingCopy {
    void (*copy)(std::uint8_t*, const std::uint8_t*, std::size_t) noexcept;
    const char* width;
};

StreamingCopy ChooseStreamingCopy() noexcept {
    return {StreamWithMemcpy, "memcpy"};
}
#endif

const StreamingCopy& ChosenStreamingCopy() noexcept {
    static const StreamingCopy chosen = ChooseStreamingCopy();
    return chosen;
}

}  // namespace

void StreamPixels(std::uint8_t* to, const std::uint8_t* from, std::size_t size) noexcept {
    ChosenStreamingCopy().copy(to, from, size);
}

void CopyPixels(std::uint8_t* to, const std::uint8_t* from, std::size_t size) noexcept {
    if (size >= kStreamingCopyThreshold) {
        StreamPixels(to, from, size);
    } else {
        std::memcpy(to, from, size);
    }
}

const char* StreamingCopyWidth() noexcept {
    return ChosenStreamingCopy().width;
}
