#pragma once

// The row kernels behind ConvertToGrayscale and the choice among them. All of
// them give the same bytes; they differ only in which processor features they
// use. The choice is made once, from what the processor offers.

#include <cstdint>
#include <span>

#include "cpu/VectorLevel.h"

namespace imaging {

// Turns `width` pixels (3 bytes each: blue, green, red) starting at `row`
// gray in place; touches no byte past row + 3 * width. `nextRow` is where the
// caller goes next, only a hint for asking memory ahead: any address will do,
// or nullptr; it is never read or written.
using GrayRowKernel = void (*)(std::uint8_t* row, std::int32_t width, const std::uint8_t* nextRow);

// The kernels' levels are the processor's vector levels (cpu/VectorLevel.h).
using GrayKernelLevel = grayside::VectorLevel;

// Every level, plainest first, whether or not this build or processor has it.
inline constexpr GrayKernelLevel kAllGrayKernelLevels[] = {
    GrayKernelLevel::Scalar, GrayKernelLevel::Sse41, GrayKernelLevel::Avx2, GrayKernelLevel::Avx512,
    GrayKernelLevel::Neon};

// The levels built into this program that this processor can run, plainest first.
std::span<const GrayKernelLevel> SupportedGrayKernelLevels();

// The kernel of a level, or nullptr if it is not supported here.
GrayRowKernel GrayRowKernelFor(GrayKernelLevel level);

// The best supported level, and its kernel; picked on first use.
GrayKernelLevel ChosenGrayKernelLevel();
GrayRowKernel ChosenGrayRowKernel();

}  // namespace imaging
