#pragma once

#include <cstdint>

// The row kernels: the scalar one, and the vector algorithm (VectorRow.h)
// instantiated once per instruction set, each in a file compiled for it and
// only called where the processor has it. The signature is GrayRowKernel's.
namespace imaging::kernels {

void ConvertRowScalar(std::uint8_t* row, std::int32_t width, const std::uint8_t* nextRow);
void ConvertRowSse41(std::uint8_t* row, std::int32_t width, const std::uint8_t* nextRow);
void ConvertRowAvx2(std::uint8_t* row, std::int32_t width, const std::uint8_t* nextRow);
void ConvertRowAvx512(std::uint8_t* row, std::int32_t width, const std::uint8_t* nextRow);
void ConvertRowNeon(std::uint8_t* row, std::int32_t width, const std::uint8_t* nextRow);

}  // namespace imaging::kernels
