#pragma once

#include <cstdint>

// The program's policy for one picture: the most memory it may cost, the
// bitmap as loaded plus its 24-bit form. That is what a press of the change
// command holds at its peak (for a 24-bit file the gray copy stands in for
// the 24-bit form), and 512 MiB leave room for photos of 8000 x 8000 pixels
// of 24 bits (366 MiB). The program passes it to every load; the file access
// and the decoder take it as a parameter and set none of their own.
inline constexpr std::uint64_t kPictureBudgetBytes = std::uint64_t{512} << 20;
