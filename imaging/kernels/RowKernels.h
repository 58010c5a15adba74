#pragma once

#include <cstdint>

// The row kernels, one source file each (the vector ones are compiled for
// their instruction sets and only called where the processor has them).
namespace imaging::kernels {

void ConvertRowScalar(std::uint8_t* row, std::int32_t width);
void ConvertRowSse41(std::uint8_t* row, std::int32_t width);
void ConvertRowAvx2(std::uint8_t* row, std::int32_t width);

}  // namespace imaging::kernels
