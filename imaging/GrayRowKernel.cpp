/*
 * Finds out once which gray kernels this build and processor can run, and hands out their row
 * functions. Probe lists the levels from plainest to widest, and SupportedHere keeps that list for
 * the rest of the program. Both the lookup by level and the default choice go through the list, so
 * a kernel is returned only if its level passed the probe.
 */
#include "imaging/GrayRowKernel.h"

#include <array>
#include <cstddef>
#include <iterator>

#include "imaging/kernels/RowKernels.h"

namespace imaging {
namespace {

struct Supported {
    // Only the first count entries are meaningful; the rest are zero, which reads as Scalar.
    std::array<GrayKernelLevel, std::size(kAllGrayKernelLevels)> levels{};
    std::size_t count = 0;
};

Supported Probe() {
    Supported s;
    // Needs no processor feature, so the list is never empty and back() on it is valid.
    s.levels[s.count++] = GrayKernelLevel::Scalar;
#if defined(GRAYSIDE_IMAGING_X86_KERNELS)
    // May run from a static initialiser, before the compiler's own probe.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1")) {
        s.levels[s.count++] = GrayKernelLevel::Sse41;
    }
    // Each test must cover the instruction sets its kernel's file is compiled for, or a call could
    // hit an illegal instruction.
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt")) {
        s.levels[s.count++] = GrayKernelLevel::Avx2;
    }
    // The byte permutes across the whole register (VBMI) are what make the
    // wider registers pay; the probe also checks that the system saves them.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("popcnt")) {
        s.levels[s.count++] = GrayKernelLevel::Avx512;
    }
#endif
#if defined(GRAYSIDE_IMAGING_NEON_KERNEL)
    s.levels[s.count++] = GrayKernelLevel::Neon;  // part of every AArch64 processor
#endif
    return s;
}

const Supported& SupportedHere() {
    // Static storage keeps the spans handed out valid; initialisation is thread-safe.
    static const Supported supported = Probe();
    return supported;
}

}  // namespace

const char* GrayKernelLevelName(GrayKernelLevel level) {
    switch (level) {
        case GrayKernelLevel::Scalar:
            return "scalar";
        case GrayKernelLevel::Sse41:
            return "sse4.1";
        case GrayKernelLevel::Avx2:
            return "avx2";
        case GrayKernelLevel::Avx512:
            return "avx512";
        case GrayKernelLevel::Neon:
            return "neon";
    }
    return "?";
}

std::span<const GrayKernelLevel> SupportedGrayKernelLevels() {
    const Supported& s = SupportedHere();
    return {s.levels.data(), s.count};
}

GrayRowKernel GrayRowKernelFor(GrayKernelLevel level) {
    for (const GrayKernelLevel supported : SupportedGrayKernelLevels()) {
        if (supported != level) {
            continue;
        }
        switch (level) {
            case GrayKernelLevel::Scalar:
                return kernels::ConvertRowScalar;
#if defined(GRAYSIDE_IMAGING_X86_KERNELS)
            case GrayKernelLevel::Sse41:
                return kernels::ConvertRowSse41;
            case GrayKernelLevel::Avx2:
                return kernels::ConvertRowAvx2;
            case GrayKernelLevel::Avx512:
                return kernels::ConvertRowAvx512;
#endif
#if defined(GRAYSIDE_IMAGING_NEON_KERNEL)
            case GrayKernelLevel::Neon:
                return kernels::ConvertRowNeon;
#endif
            // Levels whose case is compiled out would land here.
            default:
                return nullptr;
        }
    }
    return nullptr;
}

GrayKernelLevel ChosenGrayKernelLevel() {
    // Relies on Probe's order: with AVX2 but no AVX-512 the list is Scalar, Sse41, Avx2, and Avx2
    // is chosen.
    return SupportedGrayKernelLevels().back();
}

GrayRowKernel ChosenGrayRowKernel() {
    static const GrayRowKernel chosen = GrayRowKernelFor(ChosenGrayKernelLevel());
    return chosen;
}

}  // namespace imaging
