#include "imaging/GrayRowKernel.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <utility>

#include "cpu/VectorLevel.h"
#include "imaging/kernels/RowKernels.h"

namespace imaging {
namespace {

struct Supported {
    std::array<GrayKernelLevel, std::size(kAllGrayKernelLevels)> levels{};
    std::size_t count = 0;
};

Supported Probe() {
    Supported s;
    s.levels[s.count++] = GrayKernelLevel::Scalar;
#if defined(GRAYSIDE_IMAGING_X86_KERNELS)
    // The byte permutes across the whole register (VBMI) are what make the
    // wider registers pay: the Avx512 level includes them.
    for (const auto& [level, vectors] :
         {std::pair{GrayKernelLevel::Sse41, grayside::VectorLevel::Sse41},
          std::pair{GrayKernelLevel::Avx2, grayside::VectorLevel::Avx2},
          std::pair{GrayKernelLevel::Avx512, grayside::VectorLevel::Avx512}}) {
        if (grayside::RunsVectorLevel(vectors)) {
            s.levels[s.count++] = level;
        }
    }
#endif
#if defined(GRAYSIDE_IMAGING_NEON_KERNEL)
    if (grayside::RunsVectorLevel(grayside::VectorLevel::Neon)) {
        s.levels[s.count++] = GrayKernelLevel::Neon;
    }
#endif
    return s;
}

const Supported& SupportedHere() {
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
