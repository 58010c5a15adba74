#pragma once

#include "tools/bmpgen/BmpWriter.h"

// The sample picture that ./run.sh puts beside the program as a07.BMP: smaller
// than a picture area, colourful, and with colours whose gray comes out one
// step below the exact weighted sum.
namespace sample {

inline constexpr int kWidth = 240;
inline constexpr int kHeight = 200;

// Colour of pixel (x, y), (0, 0) at the top left.
bmpgen::Rgb ColourAt(int x, int y);

}  // namespace sample
