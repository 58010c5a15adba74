#include "bench/support/InPlacePass.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace bench {
namespace {

// Four vectors per step, so that the loop's own counting stays out of the way.
#if defined(__x86_64__)
__attribute__((target("avx512f,avx512bw"))) void PassAvx512(std::uint8_t* p, std::size_t size) {
    const __m512i one = _mm512_set1_epi8(1);
    std::size_t i = 0;
    for (; i + 256 <= size; i += 256) {
        auto* v = reinterpret_cast<__m512i*>(p + i);
        const __m512i a = _mm512_loadu_si512(v), b = _mm512_loadu_si512(v + 1);
        const __m512i c = _mm512_loadu_si512(v + 2), d = _mm512_loadu_si512(v + 3);
        _mm512_storeu_si512(v, _mm512_add_epi8(a, one));
        _mm512_storeu_si512(v + 1, _mm512_add_epi8(b, one));
        _mm512_storeu_si512(v + 2, _mm512_add_epi8(c, one));
        _mm512_storeu_si512(v + 3, _mm512_add_epi8(d, one));
    }
    for (; i < size; ++i) {
        ++p[i];
    }
}

__attribute__((target("avx2"))) void PassAvx2(std::uint8_t* p, std::size_t size) {
    const __m256i one = _mm256_set1_epi8(1);
    std::size_t i = 0;
    for (; i + 128 <= size; i += 128) {
        auto* v = reinterpret_cast<__m256i*>(p + i);
        const __m256i a = _mm256_loadu_si256(v), b = _mm256_loadu_si256(v + 1);
        const __m256i c = _mm256_loadu_si256(v + 2), d = _mm256_loadu_si256(v + 3);
        _mm256_storeu_si256(v, _mm256_add_epi8(a, one));
        _mm256_storeu_si256(v + 1, _mm256_add_epi8(b, one));
        _mm256_storeu_si256(v + 2, _mm256_add_epi8(c, one));
        _mm256_storeu_si256(v + 3, _mm256_add_epi8(d, one));
    }
    for (; i < size; ++i) {
        ++p[i];
    }
}

void PassSse2(std::uint8_t* p, std::size_t size) {
    const __m128i one = _mm_set1_epi8(1);
    std::size_t i = 0;
    for (; i + 64 <= size; i += 64) {
        auto* v = reinterpret_cast<__m128i*>(p + i);
        const __m128i a = _mm_loadu_si128(v), b = _mm_loadu_si128(v + 1);
        const __m128i c = _mm_loadu_si128(v + 2), d = _mm_loadu_si128(v + 3);
        _mm_storeu_si128(v, _mm_add_epi8(a, one));
        _mm_storeu_si128(v + 1, _mm_add_epi8(b, one));
        _mm_storeu_si128(v + 2, _mm_add_epi8(c, one));
        _mm_storeu_si128(v + 3, _mm_add_epi8(d, one));
    }
    for (; i < size; ++i) {
        ++p[i];
    }
}

bool HasAvx512() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}
#else
// Elsewhere the compiler's own vectors for the plain loop.
void PassPlain(std::uint8_t* p, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        ++p[i];
    }
}
#endif

}  // namespace

void InPlacePass(std::uint8_t* bytes, std::size_t size) {
#if defined(__x86_64__)
    if (HasAvx512()) {
        PassAvx512(bytes, size);
    } else if (__builtin_cpu_supports("avx2")) {
        PassAvx2(bytes, size);
    } else {
        PassSse2(bytes, size);
    }
#else
    PassPlain(bytes, size);
#endif
}

const char* InPlacePassWidth() {
#if defined(__x86_64__)
    return HasAvx512() ? "avx512" : __builtin_cpu_supports("avx2") ? "avx2" : "sse2";
#elif defined(__aarch64__)
    return "neon (compiler's)";
#else
    return "compiler's";
#endif
}

void FlushFromCaches(const std::uint8_t* bytes, std::size_t size) {
    constexpr std::size_t kLine = 64;
#if defined(__x86_64__)
    for (std::size_t i = 0; i < size; i += kLine) {
        _mm_clflush(bytes + i);
    }
    _mm_mfence();
#elif defined(__aarch64__)
    for (std::size_t i = 0; i < size; i += kLine) {
        asm volatile("dc civac, %0" : : "r"(bytes + i) : "memory");
    }
    asm volatile("dsb ish" : : : "memory");
#else
#error "no cache flush for this processor"
#endif
}

}  // namespace bench
