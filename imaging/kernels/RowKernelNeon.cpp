// The vector row algorithm on NEON (AArch64's Advanced SIMD, present on every
// 64-bit ARM processor), 16 pixels per step.

#include "imaging/kernels/RowKernels.h"
#include "imaging/kernels/TargetNeon.h"
#include "imaging/kernels/VectorRow.h"

namespace imaging::kernels {

void ConvertRowNeon(std::uint8_t* row, std::int32_t width, const std::uint8_t* nextRow) {
    ConvertRowWith<NeonTarget>(row, width, nextRow);
}

}  // namespace imaging::kernels
