// In-place gray conversion of 24-bit pictures, one thread, 4000 x 4000
// (48 MB) and 8000 x 8000 (192 MB) in both row orders, against the strongest
// plain in-place pass over the same bytes (InPlacePass.h): it loads every byte,
// does one cheap operation and stores it back, in memory order with the widest
// vectors there are. Both run on the bitmap's own pixel memory, restored and
// then flushed from the caches before every timed step, so that each starts
// from memory as a freshly loaded picture would; they alternate, and each
// ratio is the median of the pairs' ratios. Random colours, a smooth picture
// and neutral grays only (every pixel a rounding-dependent colour).
//
// A warm memcpy of the same bytes is shown beside them for context. Where
// glibc's memcpy turns to non-temporal stores depends on the machine's caches
// (the tunable glibc.cpu.x86_non_temporal_threshold, printed below): often a
// few hundred MiB, so both sizes here may well lie below it.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/support/InPlacePass.h"
#include "bench/support/Median.h"
#include "imaging/ConvertToGrayscale.h"
#include "imaging/ExtendedReference.h"
#include "imaging/GrayRowKernel.h"
#include "platform/bitmap/TBitmap.h"

namespace {

constexpr int kRepetitions = 9;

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

using bench::Median;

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

using Painter = std::function<void(TBitmap&)>;

void PaintRandom(TBitmap& bitmap) {
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    std::uint8_t* bits = bitmap.Bits();
    for (std::size_t i = 0; i + 8 <= bitmap.SizeInBytes(); i += 8) {
        const std::uint64_t v = Next(state);
        std::memcpy(bits + i, &v, 8);
    }
}

// Gradients, as in a photo's sky or a rendered background: neighbours share
// their colour or nearly, so rounding-dependent colours come in runs.
void PaintSmooth(TBitmap& bitmap) {
    const std::int32_t w = bitmap.Width(), h = bitmap.Height();
    for (std::int32_t y = 0; y < h; ++y) {
        std::uint8_t* p = bitmap.ScanLine(y);
        for (std::int32_t x = 0; x < w; ++x, p += 3) {
            p[0] = static_cast<std::uint8_t>(255 * x / w);
            p[1] = static_cast<std::uint8_t>(255 * y / h);
            p[2] = static_cast<std::uint8_t>(255 * (x + y) / (w + h));
        }
    }
}

void PaintGray(TBitmap& bitmap) {
    std::uint64_t state = 12345;
    const std::int32_t w = bitmap.Width(), h = bitmap.Height();
    for (std::int32_t y = 0; y < h; ++y) {
        std::uint8_t* p = bitmap.ScanLine(y);
        for (std::int32_t x = 0; x < w; ++x, p += 3) {
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(Next(state));
        }
    }
}

// A last check that the conversion gave the exact values.
void CheckSample(const TBitmap& pristine, const TBitmap& work) {
    std::uint64_t state = 777;
    const std::uint8_t* before = pristine.Bits();
    const std::uint8_t* after = work.Bits();
    for (int i = 0; i < 100000; ++i) {
        const std::size_t px = 3 * (Next(state) % (pristine.SizeInBytes() / 3));
        const std::uint8_t v = imaging::ReferenceGray(before[px + 2], before[px + 1], before[px]);
        if (after[px] != v || after[px + 1] != v || after[px + 2] != v) {
            std::printf("WRONG result at byte %zu\n", px);
            std::exit(1);
        }
    }
}

struct Case {
    std::int32_t side;
    TBitmap::RowOrder order;
    const char* picture;
};

std::string Label(const Case& c) {
    return std::string(c.order == TBitmap::RowOrder::TopDown ? "top-down" : "bottom-up") + " " +
           c.picture + " " + std::to_string(c.side) + "x" + std::to_string(c.side);
}

// Sets the work bitmap back to the original picture and drops it from the
// caches: the starting point of every timed step.
void Restore(const TBitmap& pristine, TBitmap& work) {
    std::memcpy(work.Bits(), pristine.Bits(), pristine.SizeInBytes());
    bench::FlushFromCaches(work.Bits(), work.SizeInBytes());
}

// Each row kernel the processor can run, through the rows as ConvertToGrayscale
// goes, against the same in-place pass, interleaved with it.
struct LevelRuns {
    imaging::GrayKernelLevel level;
    std::vector<double> ms, ratios;
};

double Measure(const Case& c, const Painter& paint, bool eachLevel) {
    TBitmap pristine = TBitmap::Create(c.side, c.side, 24, c.order, /*zeroFill=*/true);
    TBitmap work = TBitmap::Create(c.side, c.side, 24, c.order, /*zeroFill=*/true);
    TBitmap copy = TBitmap::Create(c.side, c.side, 24, c.order, /*zeroFill=*/true);
    paint(pristine);
    const std::size_t size = pristine.SizeInBytes();
    const auto bytes = static_cast<double>(size);
    std::uint8_t* workBits = work.Bits();
    std::uint8_t* copyBits = copy.Bits();

    std::vector<LevelRuns> levels;
    if (eachLevel) {
        for (const imaging::GrayKernelLevel level : imaging::SupportedGrayKernelLevels()) {
            levels.push_back({level, {}, {}});
        }
    }
    std::vector<double> passRuns, convertRuns, memcpyRuns, ratios;
    for (int i = 0; i < kRepetitions; ++i) {
        Restore(pristine, work);
        passRuns.push_back(TimeMs([&] { bench::InPlacePass(workBits, size); }));
        Restore(pristine, work);
        convertRuns.push_back(TimeMs([&] { ConvertToGrayscale(work); }));
        ratios.push_back(convertRuns.back() / passRuns.back());
        for (LevelRuns& runs : levels) {
            const imaging::GrayRowKernel kernel = imaging::GrayRowKernelFor(runs.level);
            Restore(pristine, work);
            runs.ms.push_back(TimeMs([&] {
                for (std::int32_t r = 0; r < c.side; ++r) {
                    kernel(work.ScanLine(r), c.side,
                           r + 1 < c.side ? work.ScanLine(r + 1) : nullptr);
                }
            }));
            runs.ratios.push_back(runs.ms.back() / passRuns.back());
        }
        // Context only: a memcpy into a destination written before, warm.
        std::memcpy(copyBits, workBits, size);
        memcpyRuns.push_back(TimeMs([&] { std::memcpy(copyBits, workBits, size); }));
    }
    Restore(pristine, work);
    ConvertToGrayscale(work);
    CheckSample(pristine, work);

    const std::string label = Label(c);
    const double passMs = Median(passRuns);
    const double convertMs = Median(convertRuns);
    const double memcpyMs = Median(memcpyRuns);
    std::printf("  %-30s inplace-pass    %7.2f ms  %6.2f GB/s\n", label.c_str(), passMs,
                bytes / passMs / 1e6);
    std::printf("  %-30s memcpy-warm     %7.2f ms  %6.2f GB/s\n", label.c_str(), memcpyMs,
                bytes / memcpyMs / 1e6);
    for (const LevelRuns& runs : levels) {
        const double ms = Median(runs.ms);
        std::printf("  %-30s %-7s kernel  %7.2f ms  %6.2f GB/s  %.3f x inplace-pass\n",
                    label.c_str(), grayside::VectorLevelName(runs.level), ms, bytes / ms / 1e6,
                    Median(runs.ratios));
    }
    std::printf("  %-30s convert         %7.2f ms  %6.2f GB/s  %.2f ns/pixel\n", label.c_str(),
                convertMs, bytes / convertMs / 1e6,
                convertMs * 1e6 / (static_cast<double>(c.side) * c.side));
    return Median(ratios);
}

// glibc's switch to non-temporal stores in memcpy, as its loader reports it.
std::string NonTemporalThreshold() {
    std::string value = "unknown";
    FILE* tunables = popen("ld.so --list-tunables 2>/dev/null", "r");
    if (tunables == nullptr) {
        return value;
    }
    char line[256];
    while (std::fgets(line, sizeof line, tunables) != nullptr) {
        const std::string text = line;
        const std::string name = "glibc.cpu.x86_non_temporal_threshold: ";
        if (text.rfind(name, 0) == 0) {
            const unsigned long long threshold =
                std::strtoull(text.c_str() + name.size(), nullptr, 0);
            value = std::to_string(threshold >> 20) + " MiB";
        }
    }
    pclose(tunables);
    return value;
}

}  // namespace

int main() {
    std::printf("gray conversion: 24 bits, one thread, medians of %d\n", kRepetitions);
    std::printf("cpu: %s\n", CpuModel().c_str());
    std::printf("chosen kernel: %s; in-place pass with %s vectors\n",
                grayside::VectorLevelName(imaging::ChosenGrayKernelLevel()),
                bench::InPlacePassWidth());
    std::printf("glibc memcpy non-temporal from: %s\n", NonTemporalThreshold().c_str());

    const std::pair<const char*, Painter> pictures[] = {
        {"random", PaintRandom}, {"smooth", PaintSmooth}, {"gray", PaintGray}};
    std::vector<std::pair<std::string, double>> ratios;
    for (const std::int32_t side : {4000, 8000}) {
        for (const auto order : {TBitmap::RowOrder::TopDown, TBitmap::RowOrder::BottomUp}) {
            for (const auto& [name, paint] : pictures) {
                const Case c{side, order, name};
                const bool eachLevel = side == 8000;
                ratios.emplace_back(Label(c), Measure(c, paint, eachLevel));
            }
        }
    }
    for (const auto& [label, ratio] : ratios) {
        std::printf("ratio convert/inplace-pass %s: %.3f\n", label.c_str(), ratio);
    }
    return 0;
}
