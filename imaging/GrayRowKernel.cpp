/*
 * Probes the processor once for the vector levels it runs and keeps the list in a function-local
 * static. Both the lookup by level and the default choice read that list, so a kernel that is
 * compiled in but not runnable here is never handed out. The default kernel is cached as well, so
 * repeated calls skip the search.
 */
#include "imaging/GrayRowKernel.h"

#include <array>
#include <cstddef>
#include <iterator>

#include "imaging/kernels/RowKernels.h"

namespace imaging {
namespace {

struct Supported {
    // Only the first count entries are meaningful; the rest are value-initialized filler.
    std::array<GrayKernelLevel, std::size(kAllGrayKernelLevels)> levels{};
    std::size_t count = 0;
};

// The levels built into this program that this processor runs.
Supported BuiltAndRunnable() {
    Supported s;
    // Scalar goes in unconditionally, so the list is never empty and back() on it is valid.
    s.levels[s.count++] = GrayKernelLevel::Scalar;
#if defined(GRAYSIDE_IMAGING_X86_KERNELS)
    // The byte permutes across the whole register (VBMI) are what make the
    // wider registers pay: the Avx512 level includes them.
    for (const GrayKernelLevel level :
         {GrayKernelLevel::Sse41, GrayKernelLevel::Avx2, GrayKernelLevel::Avx512}) {
        if (grayside::RunsVectorLevel(level)) {
            // Appending in ascending order matters, because the last entry becomes the default:
            // Scalar, Sse41, Avx2 gives count 3 and picks Avx2.
            s.levels[s.count++] = level;
        }
    }
#endif
#if defined(GRAYSIDE_IMAGING_NEON_KERNEL)
    if (grayside::RunsVectorLevel(GrayKernelLevel::Neon)) {
        s.levels[s.count++] = GrayKernelLevel::Neon;
    }
#endif
    return s;
}

const Supported& SupportedHere() {
    static const Supported supported = BuiltAndRunnable();
    return supported;
}

}  // namespace

std::span<const GrayKernelLevel> SupportedGrayKernelLevels() {
    const Supported& s = SupportedHere();
    // The span points into the static, so it stays valid after returning.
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
            default:
                return nullptr;
        }
    }
    return nullptr;
}

GrayKernelLevel ChosenGrayKernelLevel() {
    return SupportedGrayKernelLevels().back();
}

GrayRowKernel ChosenGrayRowKernel() {
    static const GrayRowKernel chosen = GrayRowKernelFor(ChosenGrayKernelLevel());
    return chosen;
}

}  // namespace imaging
