#include "imaging/kernels/PixelGray.h"
#include "imaging/kernels/RowKernels.h"

namespace imaging::kernels {

void ConvertRowScalar(std::uint8_t* row, std::int32_t width) {
    ConvertPixelsScalar(row, width);
}

}  // namespace imaging::kernels
