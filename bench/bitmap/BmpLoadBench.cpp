// Loading BMP files that sit in the page cache, and ToRgb24, one thread,
// against the strongest plain yardsticks on the same memory: every yardstick
// writes into pixel memory from the bitmap's own allocator, which, like the
// bitmaps, reuses the buffer released the step before.
//   read-same-memory         read() of the file into pixel memory
//   mmap-memcpy-same-memory  the file mapped, then copied into pixel memory
//   read-fresh-memory        read() into memory of the same kind but freshly
//                            mapped, page faults and all (for comparison)
//   read-plus-write-out      (RLE) read() of the file plus writing every byte of
//                            the decoded bitmap into pixel memory
//   memcpy-out               (ToRgb24) a memcpy of the result's bytes into
//                            pixel memory
// Each side is timed alternately with its yardstick; a ratio is the median of
// the pairs' ratios. Peak memory is measured in a fresh child process: its VmHWM
// after one load minus its VmRSS before, over the bitmap's pixel bytes.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/policy/PictureBudget.h"
#include "bench/support/FreshPixelMemory.h"
#include "bench/support/Median.h"
#include "bench/support/ProcessStatus.h"
#include "platform/bitmap/PixelMemory.h"
#include "platform/bitmap/TBitmap.h"
#include "tests/support/TempFolder.h"
#include "tools/bmpgen/BmpWriter.h"

namespace {

namespace fs = std::filesystem;

// Odd, so that the median of the runs is the value of a real run and not a mean of two.
constexpr int kRuns = 7;

// Wall time of one call, in seconds. The steady clock never goes back, so setting the system's
// clock during a run cannot bend a result.
double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

using bench::AllocateFreshPixelMemory;
using bench::Median;
using bench::StatusKilobytes;

std::size_t FileSize(const std::string& path) {
    return static_cast<std::size_t>(fs::file_size(path));
}

// Same takes memory as the bitmaps do, so a released buffer can come back; Fresh bypasses that
// reuse.
enum class Memory { Same, Fresh };

// Neither kind is cleared, so a caller has to write each byte before reading it. The yardsticks
// below fill the whole buffer.
PixelMemory Allocate(std::size_t bytes, Memory memory) {
    return memory == Memory::Same ? AllocatePixelMemory(bytes, /*zeroFill=*/false)
                                  : AllocateFreshPixelMemory(bytes);
}

// The file's bytes read into pixel memory.
PixelMemory ReadIntoPixelMemory(const std::string& path, Memory memory = Memory::Same) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    const std::size_t size = FileSize(path);
    PixelMemory buffer = Allocate(size, memory);
    std::size_t done = 0;
    // One pread may return fewer bytes than asked for, so the loop goes on from where the last
    // call stopped, passing the offset itself each time.
    while (done < size) {
        const ssize_t got = ::pread(fd, buffer.get() + done, size - done, static_cast<off_t>(done));
        // Zero here means that the file ended before its reported size. It has to stop the program
        // like an error does, since `done` would no longer grow and the loop would never end.
        if (got <= 0) {
            std::perror("read");
            std::exit(1);
        }
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return buffer;
}

// The file mapped and copied into pixel memory.
PixelMemory MapAndCopy(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const std::size_t size = FileSize(path);
    // A failed open is turned into MAP_FAILED without calling mmap, so one check covers both
    // failures.
    void* mapped = fd < 0 ? MAP_FAILED : ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) {
        std::perror(path.c_str());
        std::exit(1);
    }
    PixelMemory buffer = Allocate(size, Memory::Same);
    // The mapping's pages are first touched here, so the cost of faulting them in is part of this
    // yardstick's time.
    std::memcpy(buffer.get(), mapped, size);
    ::munmap(mapped, size);
    ::close(fd);
    return buffer;
}

// Times `subject` and `yardstick` alternately; the median of the pairs' ratios.
struct Pairs {
    // The ratio is the median over the pairs, not subjectMs / yardstickMs. With pairs of 6/2, 8/8
    // and 10/4 ms the ratios are 3, 1 and 2.5, so the median is 2.5, while the medians 8 and 4
    // would give 2.
    double subjectMs, yardstickMs, ratio;
};

Pairs TimePairs(const std::function<void()>& subject, const std::function<void()>& yardstick) {
    std::vector<double> subjects, yardsticks, ratios;
    for (int i = 0; i < kRuns; ++i) {
        // The yardstick runs first in every pair and the subject right after it, so a slow drift
        // in the machine's speed touches both and mostly cancels in their ratio.
        yardsticks.push_back(Seconds(yardstick) * 1e3);
        subjects.push_back(Seconds(subject) * 1e3);
        ratios.push_back(subjects.back() / yardsticks.back());
    }
    return {Median(subjects), Median(yardsticks), Median(ratios)};
}

struct Ratio {
    std::string name;
    double value;
};

// Releasing the results is left out of every timing: both sides would pay the same.
void LoadAgainst(const std::string& label, const std::string& path, const char* yardstickName,
                 const std::function<PixelMemory()>& yardstick, std::vector<Ratio>& ratios) {
    // Both results live outside the timed steps, so each step ends with its result still held, and
    // the last ones are released only when the function returns.
    TBitmap bitmap;
    PixelMemory plain;
    const Pairs p = TimePairs(
        [&] {
            // The previous result is dropped before the load, as the yardstick drops its own, so
            // that the new pixels can take over that buffer instead of needing a second one.
            bitmap = TBitmap();
            TBitmap loaded;
            loaded.LoadFromFile(path, kPictureBudgetBytes);
            bitmap = std::move(loaded);
        },
        [&] {
            plain.reset();
            plain = yardstick();
        });
    std::printf("  %-16s file %7.1f MiB  load %7.2f ms  %-24s %7.2f ms\n", label.c_str(),
                static_cast<double>(FileSize(path)) / (1 << 20), p.subjectMs, yardstickName,
                p.yardstickMs);
    // Gives names such as "load/read-same-memory rgb24 4000x4000". A value of 1 means as fast as
    // the yardstick, 2 means twice its time.
    ratios.push_back({std::string("load/") + yardstickName + " " + label, p.ratio});
}

void LoadRleAgainst(const std::string& label, const std::string& path, std::vector<Ratio>& ratios) {
    TBitmap probe;
    // An untimed load, needed only to learn how many bytes the decoded picture has. The probe is
    // emptied before the timing starts so that it does not hold on to its buffer.
    probe.LoadFromFile(path, kPictureBudgetBytes);
    const std::size_t outBytes = probe.SizeInBytes();
    probe = TBitmap();
    TBitmap bitmap;
    PixelMemory plain, out;
    const Pairs p = TimePairs(
        [&] {
            bitmap = TBitmap();
            TBitmap loaded;
            loaded.LoadFromFile(path, kPictureBudgetBytes);
            bitmap = std::move(loaded);
        },
        [&] {
            plain.reset();
            out.reset();
            plain = ReadIntoPixelMemory(path);
            out = Allocate(outBytes, Memory::Same);
            // The fill byte is taken from the file just read, so the file must not be empty. Which
            // value it has is of no interest; only the number of bytes written counts.
            std::memset(out.get(), plain.get()[0], outBytes);
        });
    std::printf("  %-16s file %7.1f MiB  load %7.2f ms  read-plus-write-out %.1f MiB %7.2f ms\n",
                label.c_str(), static_cast<double>(FileSize(path)) / (1 << 20), p.subjectMs,
                static_cast<double>(outBytes) / (1 << 20), p.yardstickMs);
    ratios.push_back({"load/read-plus-write-out " + label, p.ratio});
}

void ToRgb24Against(const std::string& label, const std::string& path, std::vector<Ratio>& ratios) {
    TBitmap bitmap;
    bitmap.LoadFromFile(path, kPictureBudgetBytes);
    // The size of the 24-bit result, worked out without converting. A row of 8000 pixels takes
    // 24000 bytes, already a multiple of four, so 8000 rows make 192,000,000 bytes.
    const std::size_t outBytes =
        TBitmap::StrideFor(bitmap.Width(), 24) * static_cast<std::size_t>(bitmap.Height());
    // Filled once, outside the timing, so that the memcpy below reads defined bytes.
    PixelMemory source = AllocatePixelMemory(outBytes, /*zeroFill=*/true);
    TBitmap rgb;
    PixelMemory copy;
    const Pairs p = TimePairs(
        [&] {
            rgb = TBitmap();
            rgb = bitmap.ToRgb24();
        },
        [&] {
            copy.reset();
            copy = Allocate(outBytes, Memory::Same);
            std::memcpy(copy.get(), source.get(), outBytes);
        });
    std::printf("  ToRgb24 of %-16s %7.2f ms  memcpy-out %.1f MiB %7.2f ms\n", label.c_str(),
                p.subjectMs, static_cast<double>(outBytes) / (1 << 20), p.yardstickMs);
    ratios.push_back({"torgb24/memcpy-out " + label, p.ratio});
}

// Child side: one load, then print the extra peak and the pixel bytes.
int MeasurePeak(const std::string& path) {
    std::ofstream("/proc/self/clear_refs") << "5";  // peak := now, where the kernel allows it
    // Taken before the bitmap exists, so that what the process already occupies is subtracted from
    // the peak.
    const long before = StatusKilobytes("VmRSS");
    TBitmap bitmap;
    bitmap.LoadFromFile(path, kPictureBudgetBytes);
    const long peak = StatusKilobytes("VmHWM");
    // Kilobytes become bytes here, so both numbers have the same unit. PeakRatio parses exactly
    // this pair, so the two formats must change together.
    std::printf("%ld %zu\n", (peak - before) * 1024, bitmap.SizeInBytes());
    return 0;
}

double PeakRatio(const std::string& path) {
    // The link is resolved here because inside the shell that popen starts, /proc/self/exe would
    // name the shell and not this program.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string command = "'" + self + "' --peak '" + path + "'";
    FILE* child = ::popen(command.c_str(), "r");
    long long extra = 0;
    unsigned long long pixels = 0;
    // A child that dies before printing leaves fewer than two numbers, which counts as a failed
    // measurement.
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
    // A result of 1 means that loading needed no memory beyond the pixels themselves; 2 means as
    // much again.
    return static_cast<double>(extra) / static_cast<double>(pixels);
}

std::string WriteRgb24(const fs::path& dir, int side) {
    const std::string path = (dir / ("rgb24-" + std::to_string(side) + ".bmp")).string();
    bmpgen::WriteRgb24(path, side, side, [](int x, int y) {
        return bmpgen::Rgb{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                           static_cast<std::uint8_t>(x ^ y)};
    });
    return path;
}

// Bands of one index with stretches of different ones between them.
std::string WriteRle8(const fs::path& dir, int side) {
    const std::string path = (dir / "rle8.bmp").string();
    bmpgen::BmpFile file;
    file.width = side;
    file.height = side;
    file.bitsPerPixel = 8;
    file.compression = 1;
    for (int i = 0; i < 256; ++i) {
        file.palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                static_cast<std::uint8_t>(i / 2)});
    }
    file.pixels = bmpgen::EncodeRle(side, side, 8, [](int x, int y) -> std::uint32_t {
        // Of every 97 columns the first 80 share one index and the other 17 step by 7, so no two
        // neighbours there are equal. In row 0, columns 0 to 79 hold 0, column 80 holds 560 % 256
        // = 48, column 81 holds 55, and column 97 starts the next run with 1.
        return x % 97 < 80 ? static_cast<std::uint32_t>(x / 97 + y / 8) % 256
                           : static_cast<std::uint32_t>(x * 7 + y) % 256;
    });
    bmpgen::Save(path, file.Encode());
    return path;
}

std::string WriteIndexed8(const fs::path& dir, int side) {
    const std::string path = (dir / "rgb8.bmp").string();
    bmpgen::BmpFile file;
    file.width = side;
    file.height = side;
    file.bitsPerPixel = 8;
    for (int i = 0; i < 256; ++i) {
        file.palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 3),
                                static_cast<std::uint8_t>(255 - i)});
    }
    file.pixels = bmpgen::PackRows(side, side, 8, [](int x, int y) {
        // The factor 31 is odd, so a row passes through all 256 indices before it repeats, and the
        // whole palette is used.
        return static_cast<std::uint32_t>(x * 31 + y * 7) % 256;
    });
    bmpgen::Save(path, file.Encode());
    return path;
}

std::string WriteBitFields(const fs::path& dir, int side, int bits, const bmpgen::Masks& masks,
                           const char* name) {
    const std::string path = (dir / (std::string(name) + ".bmp")).string();
    bmpgen::BmpFile file;
    file.width = side;
    file.height = side;
    file.bitsPerPixel = static_cast<std::uint16_t>(bits);
    file.compression = 3;
    file.masks = masks;
    // Expects 16 or 32 bits. The product wraps at 32 bits, and a 16-bit pixel keeps the low half:
    // x = 1, y = 1 gives 0x9E3779B0, stored as 0x79B0.
    const std::uint32_t keep = bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    file.pixels = bmpgen::PackRows(side, side, bits, [keep](int x, int y) {
        return (static_cast<std::uint32_t>(x) * 2654435761u ^ static_cast<std::uint32_t>(y)) & keep;
    });
    bmpgen::Save(path, file.Encode());
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    // Checked before anything else, so the child that PeakRatio starts does its one load and
    // leaves without making a folder or running the benchmarks again.
    if (argc == 3 && std::string(argv[1]) == "--peak") {
        return MeasurePeak(argv[2]);
    }
    const TempFolder folder("bench");
    const fs::path& dir = folder.Path();
    constexpr int kSide = 8000;

    std::printf("BMP loading and ToRgb24, one thread, medians of %d alternating pairs\n", kRuns);
    std::vector<Ratio> ratios;
    for (const int side : {4000, kSide}) {
        const std::string rgb24 = WriteRgb24(dir, side);
        const std::string label = "rgb24 " + std::to_string(side) + "x" + std::to_string(side);
        ReadIntoPixelMemory(rgb24);  // into the page cache
        LoadAgainst(
            label, rgb24, "read-same-memory", [&] { return ReadIntoPixelMemory(rgb24); }, ratios);
        LoadAgainst(
            label, rgb24, "mmap-memcpy-same-memory", [&] { return MapAndCopy(rgb24); }, ratios);
        LoadAgainst(
            label, rgb24, "read-fresh-memory",
            [&] { return ReadIntoPixelMemory(rgb24, Memory::Fresh); }, ratios);
        // Measured for the larger picture only, and before the file is removed below, since the
        // child opens it by its path.
        if (side == kSide) {
            const double peak = PeakRatio(rgb24);
            ratios.push_back({"load-peak/pixels rgb24", peak});
        }
        fs::remove(rgb24);
    }

    const std::string rle8 = WriteRle8(dir, kSide);
    LoadRleAgainst("rle8", rle8, ratios);
    fs::remove(rle8);

    const std::string rgb8 = WriteIndexed8(dir, kSide);
    const std::string rgb16 =
        WriteBitFields(dir, kSide, 16, bmpgen::Masks{0xF800, 0x07E0, 0x001F, 0}, "rgb16-565");
    // Ten bits per colour and two for the fourth mask, together all 32 bits. At 8000 x 8000 the
    // file's pixels take 244 MiB and their 24-bit form 183 MiB, 427 MiB in all, which stays within
    // the 512 MiB budget.
    const std::string rgb32 = WriteBitFields(
        dir, kSide, 32, bmpgen::Masks{0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000},
        "rgb32-bitfields");
    LoadAgainst(
        "rgb32-bitfields", rgb32, "read-same-memory", [&] { return ReadIntoPixelMemory(rgb32); },
        ratios);
    ToRgb24Against("rgb8", rgb8, ratios);
    ToRgb24Against("rgb16-565", rgb16, ratios);
    ToRgb24Against("rgb32-bitfields", rgb32, ratios);

    for (const Ratio& r : ratios) {
        std::printf("ratio %s: %.3f\n", r.name.c_str(), r.value);
    }
    return 0;
}
