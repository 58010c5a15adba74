// Decoding run-length pictures of 16384 x 16384 pixels made of nothing but
// runs, from memory: the 24-bit form (three bytes a pixel) against the 8-bit
// form of the same picture, and against filling a new 24-bit bitmap of that
// size with memset (memory speed), medians of several runs in this process.
// The pictures are larger than the program's budget allows, so the decoder is
// given a budget of its own here.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "bench/support/Median.h"
#include "platform/bmp/BmpDecoder.h"
#include "tools/bmpgen/BmpWriter.h"

namespace {

constexpr int kSize = 16384;
constexpr int kRuns = 7;

// Every row: runs of 255 pixels and one of the rest, then the end-of-line code.
bmpgen::Bytes AllRuns(int bits) {
    bmpgen::BmpFile file = bmpgen::BlackRle(kSize, kSize, bits);
    bmpgen::Bytes codes;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; x += 255) {
            const auto count = static_cast<std::uint8_t>(std::min(255, kSize - x));
            const auto value = static_cast<std::uint8_t>(y + x / 255);
            codes.push_back(count);
            codes.push_back(value);
            if (bits == 24) {
                codes.push_back(static_cast<std::uint8_t>(value + 1));
                codes.push_back(static_cast<std::uint8_t>(value + 2));
            }
        }
        codes.push_back(0);
        codes.push_back(0);
    }
    codes.push_back(0);
    codes.push_back(1);
    file.pixels = std::move(codes);
    return file.Encode();
}

template <typename Work>
double MedianSeconds(Work work) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const TBitmap bitmap = work();
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (bitmap.Width() != kSize) {
            std::fprintf(stderr, "made a wrong size\n");
        }
    }
    return bench::Median(std::move(times));
}

double DecodeSeconds(const bmpgen::Bytes& bytes) {
    const BmpLimits limits{std::uint64_t{4} << 30};
    return MedianSeconds([&] { return DecodeBmp(SpanSource(bytes), limits); });
}

}  // namespace

int main() {
    const bmpgen::Bytes rle8 = AllRuns(8);
    const bmpgen::Bytes rle24 = AllRuns(24);
    const double seconds8 = DecodeSeconds(rle8);
    const double seconds24 = DecodeSeconds(rle24);
    const double fill = MedianSeconds([] {
        TBitmap bitmap = TBitmap::Create(kSize, kSize, 24, TBitmap::RowOrder::BottomUp, false);
        std::memset(bitmap.Bits(), 0x5A, bitmap.SizeInBytes());
        return bitmap;
    });
    std::printf("rle8  %d x %d all runs: %zu bytes, %.3f s\n", kSize, kSize, rle8.size(), seconds8);
    std::printf("rle24 %d x %d all runs: %zu bytes, %.3f s\n", kSize, kSize, rle24.size(),
                seconds24);
    std::printf("fill  %d x %d 24-bit bitmap: %.3f s\n", kSize, kSize, fill);
    std::printf("ratio decode rle24/rle8 all-runs: %.3f\n", seconds24 / seconds8);
    std::printf("ratio decode rle24/fill-24-bit all-runs: %.3f\n", seconds24 / fill);
    return 0;
}
