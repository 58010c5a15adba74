#include "bench/support/InPlacePass.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace bench {
namespace {

// Four 64-byte blocks a step, so that the loop's own counting stays out of the
// way. On x86 the compiler makes one copy per vector width and the loader picks
// the widest the processor has (a block is one AVX-512 register, two AVX2 or
// four SSE2 ones).
using Block = std::uint8_t __attribute__((vector_size(64), aligned(1)));

#if defined(__x86_64__)
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#endif
void AddOneInPlace(std::uint8_t* p, std::size_t size) {
    const Block one = Block{} + std::uint8_t{1};
    std::size_t i = 0;
    for (; i + 4 * sizeof(Block) <= size; i += 4 * sizeof(Block)) {
        auto* v = reinterpret_cast<Block*>(p + i);
        const Block a = v[0], b = v[1], c = v[2], d = v[3];
        v[0] = a + one;
        v[1] = b + one;
        v[2] = c + one;
        v[3] = d + one;
    }
    for (; i < size; ++i) {
        ++p[i];
    }
}

}  // namespace

void InPlacePass(std::uint8_t* bytes, std::size_t size) {
    AddOneInPlace(bytes, size);
}

const char* InPlacePassWidth() {
#if defined(__x86_64__)
    // What x86-64-v4 adds to AVX2, asked feature by feature (clang knows no level names here).
    const bool v4 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                    __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512dq") &&
                    __builtin_cpu_supports("avx512vl");
    return v4 ? "avx512" : __builtin_cpu_supports("avx2") ? "avx2" : "sse2";
#elif defined(__aarch64__)
    return "neon";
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
