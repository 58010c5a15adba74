/*
 * Converts a row pixel by pixel through the shared tables, ignoring the next-row hint.
 */
#include "imaging/kernels/PixelGray.h"
#include "imaging/kernels/RowKernels.h"

namespace imaging::kernels {

void ConvertRowScalar(std::uint8_t* row, std::int32_t width, const std::uint8_t* /*nextRow*/) {
    ConvertPixelsScalar(row, width);
}

}  // namespace imaging::kernels
