/*
 * Probes the processor once for the widest level it runs, then answers questions about other
 * levels by comparing them with that one, which relies on the order of the enumerators.
 */
#include "cpu/VectorLevel.h"

namespace grayside {
namespace {

VectorLevel Probe() {
#if defined(__x86_64__)
    // May run from a static initialiser, before the compiler's own probe.
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("ssse3") || !__builtin_cpu_supports("sse4.1")) {
        return VectorLevel::Scalar;
    }
    // One missing feature is enough to stop at the level below: AVX2 without FMA gives Sse41.
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma") ||
        !__builtin_cpu_supports("popcnt")) {
        return VectorLevel::Sse41;
    }
    if (!__builtin_cpu_supports("avx512f") || !__builtin_cpu_supports("avx512bw") ||
        !__builtin_cpu_supports("avx512vbmi")) {
        return VectorLevel::Avx2;
    }
    return VectorLevel::Avx512;
#elif defined(__aarch64__)
    return VectorLevel::Neon;
#else
    return VectorLevel::Scalar;
#endif
}

}  // namespace

const char* VectorLevelName(VectorLevel level) {
    switch (level) {
        case VectorLevel::Scalar:
            return "scalar";
        case VectorLevel::Sse41:
            return "sse4.1";
        case VectorLevel::Avx2:
            return "avx2";
        case VectorLevel::Avx512:
            return "avx512";
        case VectorLevel::Neon:
            return "neon";
    }
    return "?";
}

VectorLevel WidestVectorLevel() {
    // Set on the first call, so other static initialisers can ask too.
    static const VectorLevel widest = Probe();
    return widest;
}

bool RunsVectorLevel(VectorLevel level) {
    const VectorLevel widest = WidestVectorLevel();
    if (level == VectorLevel::Scalar) {
        return true;
    }
    // Neon comes last in the enumeration, so by order alone a Neon processor would claim Avx2;
    // across families only equality counts.
    if (level == VectorLevel::Neon || widest == VectorLevel::Neon) {
        return level == widest;
    }
    // With Avx2 the widest, Sse41 passes and Avx512 does not.
    return level <= widest;
}

}  // namespace grayside
