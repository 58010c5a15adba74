#pragma once

// The sample picture (tools/sample) as the program should show it: its colours
// as the test writer made them, and their gray from the exact reference.
// Neither comes from the loader or the kernel that the program runs, so a
// fault in either shows on the screen and not in the expectation.

#include <cstdint>

#include "imaging/ExtendedReference.h"
#include "tools/sample/SamplePicture.h"

namespace grayside {

// One of the two pictures, pixel by pixel.
class ExpectedSample {
  public:
    enum class Kind { Colour, Gray };

    explicit ExpectedSample(Kind kind) : kind_(kind) {}

    int Width() const { return sample::kWidth; }
    int Height() const { return sample::kHeight; }

    bmpgen::Rgb Pixel(int x, int y) const {
        const bmpgen::Rgb c = sample::ColourAt(x, y);
        if (kind_ == Kind::Colour) {
            return c;
        }
        const std::uint8_t gray = imaging::ReferenceGray(c.red, c.green, c.blue);
        return bmpgen::Rgb{gray, gray, gray};
    }

  private:
    Kind kind_;
};

}  // namespace grayside
