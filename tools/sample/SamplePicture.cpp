#include "tools/sample/SamplePicture.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sample {

namespace {

constexpr int kSceneHeight = 150;  // three colour discs over a rainbow
constexpr int kRampHeight = 25;    // then the neutral grays 0 to 239, one per column
// Then a row of patches, kWidth / size of this table wide each: colours whose
// gray is one less than the exact sum, as the extended arithmetic rounds it
// (the neutral grays 7, 14, 15 and 224 among them), and (0, 10, 10), which
// comes out 6 where the sum is 7.
constexpr std::array<bmpgen::Rgb, 8> kPatches = {{
    {0, 10, 10},
    {7, 7, 7},
    {14, 14, 14},
    {15, 15, 15},
    {7, 210, 0},
    {8, 240, 0},
    {53, 232, 102},
    {224, 224, 224},
}};

std::uint8_t Channel(double value) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// A fully saturated hue, 0 to 1 round the colour circle.
bmpgen::Rgb Hue(double h, double brightness) {
    const double r = std::clamp(std::abs(h * 6 - 3) - 1, 0.0, 1.0);
    const double g = std::clamp(2 - std::abs(h * 6 - 2), 0.0, 1.0);
    const double b = std::clamp(2 - std::abs(h * 6 - 4), 0.0, 1.0);
    return {Channel(r * brightness * 255), Channel(g * brightness * 255),
            Channel(b * brightness * 255)};
}

bool InDisc(int x, int y, int cx, int cy, int radius) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

bmpgen::Rgb Scene(int x, int y) {
    // Red, green and blue light mixing where the discs overlap.
    const bool red = InDisc(x, y, 98, 58, 42);
    const bool green = InDisc(x, y, 142, 58, 42);
    const bool blue = InDisc(x, y, 120, 96, 42);
    if (red || green || blue) {
        return {static_cast<std::uint8_t>(red ? 255 : 0),
                static_cast<std::uint8_t>(green ? 255 : 0),
                static_cast<std::uint8_t>(blue ? 255 : 0)};
    }
    return Hue(static_cast<double>(x) / kWidth, 1.0 - 0.6 * y / kSceneHeight);
}

}  // namespace

bmpgen::Rgb ColourAt(int x, int y) {
    if (y < kSceneHeight) {
        return Scene(x, y);
    }
    if (y < kSceneHeight + kRampHeight) {
        const auto k = static_cast<std::uint8_t>(x);
        return {k, k, k};
    }
    return kPatches[static_cast<std::size_t>(x) * kPatches.size() / kWidth];
}

}  // namespace sample
