// Loading 8000 x 8000 BMP files that sit in the page cache, against a plain
// read() of the same file into a newly allocated buffer, medians of several
// runs in this process. Peak memory is measured in a fresh child process: its
// VmHWM after one load minus its VmRSS before, over the bitmap's pixel bytes.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap/TBitmap.h"
#include "tools/bmpgen/BmpWriter.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSize = 8000;
constexpr int kRuns = 7;

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// What any program would do to get the file's bytes into memory.
std::unique_ptr<std::uint8_t[]> PlainRead(const std::string& path, std::size_t& size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    size = static_cast<std::size_t>(::lseek(fd, 0, SEEK_END));
    auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, buffer.get() + done, size - done, static_cast<off_t>(done));
        if (got <= 0) {
            std::perror("read");
            std::exit(1);
        }
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return buffer;
}

long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
        }
    }
    return -1;
}

// Child side: one load, then print the extra peak and the pixel bytes.
int MeasurePeak(const std::string& path) {
    std::ofstream("/proc/self/clear_refs") << "5";  // peak := now, where the kernel allows it
    const long before = StatusKb("VmRSS");
    TBitmap bitmap;
    bitmap.LoadFromFile(path);
    const long peak = StatusKb("VmHWM");
    std::printf("%ld %zu\n", (peak - before) * 1024, bitmap.SizeInBytes());
    return 0;
}

double PeakRatio(const std::string& path) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string command = "'" + self + "' --peak '" + path + "'";
    FILE* child = ::popen(command.c_str(), "r");
    long long extra = 0;
    unsigned long long pixels = 0;
    const bool ok = child != nullptr && std::fscanf(child, "%lld %llu", &extra, &pixels) == 2;
    if (child != nullptr) {
        ::pclose(child);
    }
    if (!ok || pixels == 0) {
        std::fprintf(stderr, "peak measurement failed\n");
        std::exit(1);
    }
    std::printf("  peak while loading: %.1f MiB above the start, pixels %.1f MiB\n",
                static_cast<double>(extra) / (1 << 20), static_cast<double>(pixels) / (1 << 20));
    return static_cast<double>(extra) / static_cast<double>(pixels);
}

double LoadOverRead(const std::string& label, const std::string& path) {
    std::size_t size = 0;
    PlainRead(path, size);  // into the page cache
    std::vector<double> loads;
    std::vector<double> reads;
    for (int i = 0; i < kRuns; ++i) {
        std::unique_ptr<std::uint8_t[]> buffer;
        reads.push_back(Seconds([&] { buffer = PlainRead(path, size); }));
        buffer.reset();
        TBitmap bitmap;
        loads.push_back(Seconds([&] { bitmap.LoadFromFile(path); }));
    }
    const double load = Median(loads);
    const double read = Median(reads);
    std::printf("  %-18s file %7.1f MiB  load %7.2f ms  read %7.2f ms\n", label.c_str(),
                static_cast<double>(size) / (1 << 20), load * 1e3, read * 1e3);
    return load / read;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--peak") {
        return MeasurePeak(argv[2]);
    }
    std::string templ = (fs::temp_directory_path() / "grayside-bench-XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path dir = templ;

    std::printf("BMP loading, %d x %d, median of %d runs\n", kSize, kSize, kRuns);
    const std::string rgb24 = (dir / "rgb24.bmp").string();
    bmpgen::WriteRgb24(rgb24, kSize, kSize, [](int x, int y) {
        return bmpgen::Rgb{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                           static_cast<std::uint8_t>(x ^ y)};
    });

    // Bands of one index with stretches of different ones between them.
    const std::string rle8 = (dir / "rle8.bmp").string();
    {
        bmpgen::BmpFile file;
        file.width = kSize;
        file.height = kSize;
        file.bitsPerPixel = 8;
        file.compression = 1;
        for (int i = 0; i < 256; ++i) {
            file.palette.push_back({static_cast<std::uint8_t>(i),
                                    static_cast<std::uint8_t>(255 - i),
                                    static_cast<std::uint8_t>(i / 2)});
        }
        file.pixels = bmpgen::EncodeRle(kSize, kSize, 8, [](int x, int y) -> std::uint32_t {
            return x % 97 < 80 ? static_cast<std::uint32_t>(x / 97 + y / 8) % 256
                               : static_cast<std::uint32_t>(x * 7 + y) % 256;
        });
        bmpgen::Save(rle8, file.Encode());
    }

    const std::string rgb32 = (dir / "rgb32-bitfields.bmp").string();
    {
        bmpgen::BmpFile file;
        file.width = kSize;
        file.height = kSize;
        file.bitsPerPixel = 32;
        file.compression = 3;
        file.masks = bmpgen::Masks{0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000};
        file.pixels = bmpgen::PackRows(kSize, kSize, 32, [](int x, int y) {
            return static_cast<std::uint32_t>(x) * 2654435761u ^ static_cast<std::uint32_t>(y);
        });
        bmpgen::Save(rgb32, file.Encode());
    }

    const double ratioRgb24 = LoadOverRead("rgb24", rgb24);
    const double ratioRle8 = LoadOverRead("rle8", rle8);
    const double ratioRgb32 = LoadOverRead("rgb32-bitfields", rgb32);
    for (const auto& [label, path] :
         {std::pair{"rle8", rle8}, std::pair{"rgb32-bitfields", rgb32}}) {
        TBitmap bitmap;
        bitmap.LoadFromFile(path);
        std::vector<double> times;
        for (int i = 0; i < 3; ++i) {
            times.push_back(Seconds([&] { const TBitmap rgb = bitmap.ToRgb24(); }));
        }
        std::printf("  ToRgb24 of %-15s %7.2f ms\n", label, Median(times) * 1e3);
    }
    const double peak = PeakRatio(rgb24);
    fs::remove_all(dir);

    std::printf("ratio load/read rgb24: %.3f\n", ratioRgb24);
    std::printf("ratio load/read rle8: %.3f\n", ratioRle8);
    std::printf("ratio load/read rgb32-bitfields: %.3f\n", ratioRgb32);
    std::printf("ratio load-peak/pixels rgb24: %.3f\n", peak);
    return 0;
}
