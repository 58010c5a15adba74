// In-place gray conversion of an 8000 x 8000 24-bit picture, one thread,
// against a memcpy of the same bytes in the same run: random colours, then
// neutral grays only (every pixel one of the rounding-dependent colours).
// Medians over several repetitions; the picture is restored before each one.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "imaging/ConvertToGrayscale.h"
#include "imaging/ExtendedReference.h"
#include "imaging/GrayRowKernel.h"

namespace {

constexpr std::int32_t kSide = 8000;
constexpr int kRepetitions = 9;

// The simplest bitmap the conversion accepts: top-down rows, padded to 4 bytes.
struct PlainBitmap {
    std::uint8_t* bits;
    std::int32_t width, height;
    std::size_t stride;
    std::int32_t Width() const { return width; }
    std::int32_t Height() const { return height; }
    std::uint8_t* ScanLine(std::int32_t row) {
        return bits + stride * static_cast<std::size_t>(row);
    }
};

std::string CpuModel() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) == 0) {
            const auto colon = line.find(':');
            return colon == std::string::npos ? line : line.substr(colon + 2);
        }
    }
    return "unknown";
}

double Median(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

template <typename F>
double MedianMs(F&& run) {
    std::vector<double> ms;
    for (int i = 0; i < kRepetitions; ++i) {
        ms.push_back(run());
    }
    return Median(std::move(ms));
}

template <typename F>
double TimeMs(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

std::uint64_t Next(std::uint64_t& state) {  // xorshift64
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

struct Result {
    double memcpyMs, convertMs, ratio;
};

Result Measure(const char* name, const std::vector<std::uint8_t>& pristine,
               std::vector<std::uint8_t>& work, std::vector<std::uint8_t>& copy,
               std::size_t stride) {
    const std::size_t size = pristine.size();
    PlainBitmap bitmap{work.data(), kSide, kSide, stride};
    // memcpy and conversion alternate, so that both see the machine in the same state.
    std::vector<double> memcpyRuns, convertRuns;
    for (int i = 0; i < kRepetitions; ++i) {
        std::memcpy(work.data(), pristine.data(), size);
        memcpyRuns.push_back(TimeMs([&] { std::memcpy(copy.data(), work.data(), size); }));
        std::memcpy(work.data(), pristine.data(), size);
        convertRuns.push_back(TimeMs([&] { ConvertToGrayscale(bitmap); }));
    }
    const double memcpyMs = Median(memcpyRuns);
    const double convertMs = Median(convertRuns);
    // The machine's speed may drift during the run; each pair was timed back
    // to back, so the ratio is the median of the pairs' ratios.
    std::vector<double> ratios;
    for (int i = 0; i < kRepetitions; ++i) {
        ratios.push_back(convertRuns[i] / memcpyRuns[i]);
    }
    const double ratio = Median(ratios);
    // Each kernel on its own, for comparison.
    for (const imaging::GrayKernelLevel level : imaging::SupportedGrayKernelLevels()) {
        const imaging::GrayRowKernel kernel = imaging::GrayRowKernelFor(level);
        const double ms = MedianMs([&] {
            std::memcpy(work.data(), pristine.data(), size);
            return TimeMs([&] {
                for (std::int32_t r = 0; r < kSide; ++r) {
                    kernel(work.data() + stride * static_cast<std::size_t>(r), kSide, nullptr);
                }
            });
        });
        std::printf("  %-6s %-7s kernel %8.2f ms  %6.2f GB/s  (%.2f x memcpy)\n", name,
                    imaging::GrayKernelLevelName(level), ms, size / ms / 1e6, ms / memcpyMs);
    }
    // A last check that the chosen path gave the exact values.
    std::memcpy(work.data(), pristine.data(), size);
    ConvertToGrayscale(bitmap);
    std::uint64_t state = 12345;
    for (int i = 0; i < 100000; ++i) {
        const std::size_t px = 3 * (Next(state) % (size / 3));
        const std::uint8_t v =
            imaging::ReferenceGray(pristine[px + 2], pristine[px + 1], pristine[px]);
        if (work[px] != v || work[px + 1] != v || work[px + 2] != v) {
            std::printf("WRONG result at byte %zu\n", px);
            std::exit(1);
        }
    }
    std::printf("  %-6s memcpy  %8.2f ms  %6.2f GB/s\n", name, memcpyMs, size / memcpyMs / 1e6);
    std::printf("  %-6s convert %8.2f ms  %6.2f GB/s  (ConvertToGrayscale, %s)\n", name, convertMs,
                size / convertMs / 1e6,
                imaging::GrayKernelLevelName(imaging::ChosenGrayKernelLevel()));
    return {memcpyMs, convertMs, ratio};
}

}  // namespace

int main() {
    const std::size_t stride = (3 * static_cast<std::size_t>(kSide) + 3) / 4 * 4;
    const std::size_t size = stride * kSide;
    std::printf("gray conversion benchmark: %d x %d, 24 bits, %.1f MB, one thread, median of %d\n",
                kSide, kSide, size / 1e6, kRepetitions);
    std::printf("cpu: %s\n", CpuModel().c_str());
    std::printf("chosen kernel: %s\n",
                imaging::GrayKernelLevelName(imaging::ChosenGrayKernelLevel()));

    // All three buffers written once before timing, so every page is mapped.
    std::vector<std::uint8_t> pristine(size), work(size), copy(size);

    std::uint64_t state = 0x9E3779B97F4A7C15u;
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        const std::uint64_t v = Next(state);
        std::memcpy(&pristine[i], &v, 8);
    }
    const Result random = Measure("random", pristine, work, copy, stride);

    for (std::int32_t r = 0; r < kSide; ++r) {
        std::uint8_t* p = pristine.data() + stride * static_cast<std::size_t>(r);
        for (std::int32_t x = 0; x < kSide; ++x, p += 3) {
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(Next(state));
        }
    }
    const Result gray = Measure("gray", pristine, work, copy, stride);

    std::printf("ratio convert/memcpy random: %.3f\n", random.ratio);
    std::printf("ratio convert/memcpy gray: %.3f\n", gray.ratio);
    return 0;
}
