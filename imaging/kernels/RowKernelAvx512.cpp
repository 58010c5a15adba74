// The vector row algorithm on AVX-512, 64 pixels per step; compiled with
// -mavx512f -mavx512bw -mavx512vbmi (the byte permutes across the register)
// and -mpopcnt.

#include "imaging/kernels/RowKernels.h"
#include "imaging/kernels/TargetX86.h"
#include "imaging/kernels/VectorRow.h"

namespace imaging::kernels {

void ConvertRowAvx512(std::uint8_t* row, std::int32_t width, const std::uint8_t* nextRow) {
    ConvertRowWith<X86Target<WholeRegisterLayout>>(row, width, nextRow);
}

}  // namespace imaging::kernels
