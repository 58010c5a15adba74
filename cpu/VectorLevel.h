#pragma once

// The one question the program asks of the processor: which of the vector
// instruction levels that its code is built for it runs. Each level includes
// the ones before it on its processor family:
//   Sse41   SSSE3 and SSE4.1                          (x86-64)
//   Avx2    those, AVX2, FMA and POPCNT               (x86-64)
//   Avx512  those, AVX-512 F, BW and VBMI             (x86-64)
//   Neon    Advanced SIMD, part of every AArch64 processor
// A level counts only where the system also saves its registers, which the
// compiler's feature test checks for AVX and AVX-512.

namespace grayside {

enum class VectorLevel { Scalar, Sse41, Avx2, Avx512, Neon };

const char* VectorLevelName(VectorLevel level);

// The widest level this processor runs, asked once (also from static
// initialisers); Scalar on processors the program has no vector code for.
VectorLevel WidestVectorLevel();

// Whether this processor runs `level`: Scalar always, a level of its own
// family up to the widest, none of another family.
bool RunsVectorLevel(VectorLevel level);

}  // namespace grayside
