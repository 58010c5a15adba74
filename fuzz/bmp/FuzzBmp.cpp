#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/bitmap/TBitmap.h"
#include "platform/bmp/BmpDecoder.h"
#include "platform/bmp/BmpError.h"

namespace {

// Smaller than the loader's own cap so that run-length files that blow up
// into huge zero-filled pictures do not slow the search down; the checks are
// the same code whatever the cap.
constexpr std::uint64_t kFuzzMaxPixels = std::uint64_t{1} << 20;

// Reads the result the way the program does: every pixel for small pictures,
// the corners for large ones.
void Use(const TBitmap& bitmap) {
    if (bitmap.Empty()) {
        return;
    }
    const std::int32_t w = bitmap.Width();
    const std::int32_t h = bitmap.Height();
    volatile std::uint8_t sink = 0;
    if (static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) <= 4096) {
        const TBitmap rgb = bitmap.ToRgb24();
        for (std::int32_t y = 0; y < h; ++y) {
            const std::uint8_t* row = rgb.ScanLine(y);
            for (std::size_t i = 0; i < rgb.Stride(); ++i) {
                sink = sink ^ row[i];
            }
        }
    }
    for (const auto& [x, y] :
         {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1}, std::pair{w - 1, h - 1}}) {
        sink = sink ^ bitmap.Pixel(x, y).red;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const TBitmap bitmap =
            DecodeBmp(SpanSource(std::span(data, size)), BmpLimits{kFuzzMaxPixels});
        Use(bitmap);
    } catch (const BmpError&) {
        // A refused file is a correct answer.
    }
    return 0;
}
