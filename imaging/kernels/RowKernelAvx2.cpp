// The vector row algorithm on AVX2, 32 pixels per step; compiled with -mavx2
// -mpopcnt (every processor with AVX2 counts bits too).

#include "imaging/kernels/RowKernels.h"
#include "imaging/kernels/TargetX86.h"
#include "imaging/kernels/VectorRow.h"

namespace imaging::kernels {

void ConvertRowAvx2(std::uint8_t* row, std::int32_t width, const std::uint8_t* nextRow) {
    ConvertRowWith<X86Target<InLaneLayout<Lanes256>>>(row, width, nextRow);
}

}  // namespace imaging::kernels
