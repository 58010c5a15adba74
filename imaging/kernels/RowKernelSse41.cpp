// The vector row algorithm on SSE4.1, 16 pixels per step; compiled with
// -mssse3 -msse4.1.

#include "imaging/kernels/RowKernels.h"
#include "imaging/kernels/TargetX86.h"
#include "imaging/kernels/VectorRow.h"

namespace imaging::kernels {

void ConvertRowSse41(std::uint8_t* row, std::int32_t width, const std::uint8_t* nextRow) {
    ConvertRowWith<X86Target<InLaneLayout<Lanes128>>>(row, width, nextRow);
}

}  // namespace imaging::kernels
