#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "app/policy/PictureBudget.h"
#include "platform/bitmap/TBitmap.h"
#include "platform/bmp/BmpDecoder.h"
#include "platform/bmp/BmpError.h"

namespace {

// By default a budget far below the loader's own, so that run-length files
// that blow up into huge zero-filled pictures do not slow the short search
// down; the checks are the same code whatever the budget. With
// GRAYSIDE_FUZZ_LIMITS=program the target runs with the program's own budget.
constexpr std::uint64_t kShortRunBudget = std::uint64_t{8} << 20;

BmpLimits limits{kShortRunBudget};

// Costs what a press of the change command costs: the bitmap, its 24-bit form
// (a writable copy when the bitmap is 24-bit already, as the gray copy is),
// and reads the result: every byte of small pictures, the corners of large ones.
void Use(const TBitmap& bitmap) {
    if (bitmap.Empty()) {
        return;
    }
    TBitmap rgb = bitmap.ToRgb24();
    std::uint8_t* const bits = rgb.Bits();
    const std::int32_t w = bitmap.Width();
    const std::int32_t h = bitmap.Height();
    volatile std::uint8_t sink = bits[0];
    if (static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) <= 4096) {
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

// libFuzzer reads its flags after this call, from the arguments as left here.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const char* mode = std::getenv("GRAYSIDE_FUZZ_LIMITS");
    if (mode == nullptr || std::strcmp(mode, "program") != 0) {
        return 0;
    }
    limits = BmpLimits{kPictureBudgetBytes};
    // No single allocation may exceed the budget either: the flag goes first,
    // so that one given on the command line still wins.
    static std::string mallocLimit =
        "-malloc_limit_mb=" + std::to_string(kPictureBudgetBytes >> 20);
    static std::vector<char*> arguments;
    arguments.assign(*argv, *argv + *argc);
    arguments.insert(arguments.begin() + 1, mallocLimit.data());
    arguments.push_back(nullptr);
    *argc += 1;
    *argv = arguments.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const TBitmap bitmap = DecodeBmp(SpanSource(std::span(data, size)), limits);
        Use(bitmap);
    } catch (const BmpError&) {
        // A refused file is a correct answer.
    }
    return 0;
}
