// One change command on an 8000 x 8000 24-bit a07.BMP, in this process on the
// offscreen platform: the press (load, copy to the left picture, convert,
// copy to the right one) and the repaint that follows, against a plain read()
// of the same file into pixel memory from the bitmap's own allocator (which,
// as for the press, may reuse memory released before), and for comparison
// into memory of that kind freshly mapped, page faults and all; alternately,
// medians.
//
// Then the peak memory one press adds above the program's idle footprint, in
// a fresh child process per measurement: once the window is shown and idle,
// the peak resident size is reset (writing 5 to /proc/self/clear_refs), the
// press and repaint run, and VmHWM minus the idle VmRSS is what it added.
#include <QApplication>
#include <QEventLoop>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "imaging/ConvertToGrayscale.h"
#include "platform/bitmap/PixelMemory.h"
#include "platform/bitmap/TBitmap.h"
#include "platform/forms/TApplication.h"
#include "tests/support/FreshPixelMemory.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSide = 8000;
constexpr std::uint64_t kPixelBytes = std::uint64_t{kSide} * kSide * 3;  // rows need no filler
constexpr int kTimedRuns = 9;
constexpr int kMemoryRuns = 3;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void PutU16(std::vector<char>& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void PutU32(std::vector<char>& out, std::uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// Written row by row, so that making the file costs no memory of its own.
void WriteLargeBmp(const std::string& path) {
    std::vector<char> header;
    PutU16(header, 0x4D42);  // "BM"
    PutU32(header, static_cast<std::uint32_t>(54 + kPixelBytes));
    PutU32(header, 0);
    PutU32(header, 54);
    PutU32(header, 40);
    PutU32(header, kSide);
    PutU32(header, kSide);
    PutU16(header, 1);
    PutU16(header, 24);
    PutU32(header, 0);
    PutU32(header, static_cast<std::uint32_t>(kPixelBytes));
    PutU32(header, 2835);
    PutU32(header, 2835);
    PutU32(header, 0);
    PutU32(header, 0);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    std::vector<char> row(static_cast<std::size_t>(kSide) * 3);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            char* pixel = row.data() + 3 * static_cast<std::size_t>(x);
            pixel[0] = static_cast<char>(x * 7 + y);
            pixel[1] = static_cast<char>(x ^ y);
            pixel[2] = static_cast<char>(y * 3 - x);
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

// The yardstick: the file's bytes read into pixel memory of their own.
double TimePlainRead(const std::string& path, bool fresh) {
    const auto start = Clock::now();
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        throw std::runtime_error("cannot open " + path);
    }
    struct stat info {};
    fstat(fd, &info);
    const auto size = static_cast<std::size_t>(info.st_size);
    const PixelMemory buffer =
        fresh ? AllocateFreshPixelMemory(size) : AllocatePixelMemory(size, /*zeroFill=*/false);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = read(fd, buffer.get() + done, size - done);
        if (got <= 0) {
            close(fd);
            throw std::runtime_error("short read of " + path);
        }
        done += static_cast<std::size_t>(got);
    }
    close(fd);
    const auto end = Clock::now();
    if (buffer.get()[size - 1] == 0x5A && buffer.get()[0] == 0x5A) {
        std::printf(" ");  // keeps the read from being optimised away
    }
    return std::chrono::duration<double, std::milli>(end - start).count();
}

void ProcessEvents() {
    QApplication::sendPostedEvents();
    QApplication::processEvents(QEventLoop::AllEvents);
}

// The program's start as its entry runs it, up to an idle, shown window.
void StartProgram() {
    Application->Initialize();
    Application->CreateForm<TForm1>(Form1);
    Form1->Show();
    for (int i = 0; i < 3; ++i) {
        ProcessEvents();
    }
}

double TimeChange() {
    const auto start = Clock::now();
    Form1->Button2Click(Form1->Button2);
    ProcessEvents();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Where the time of a press goes: the command's steps on bitmaps alone.
struct Steps {
    std::vector<double> load, convert, release;
};

void TimeSteps(Steps& steps) {
    auto since = [](Clock::time_point t) {
        return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    };
    auto t = Clock::now();
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->LoadFromFile("a07.BMP");
    steps.load.push_back(since(t));
    const TBitmap shown = *bitmap;  // as the left picture holds it
    t = Clock::now();
    ConvertToGrayscale(*bitmap);  // its own pixels first, then gray
    steps.convert.push_back(since(t));
    t = Clock::now();
    bitmap.reset();
    steps.release.push_back(since(t));
}

long StatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return std::stol(line.substr(prefix.size()));
        }
    }
    throw std::runtime_error(std::string("no ") + field + " in /proc/self/status");
}

// In a fresh process: what one press adds to the peak resident size, in bytes.
long long MeasurePeakInChild() {
    int channel[2];
    if (pipe(channel) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        long long added = -1;
        StartProgram();
        std::ofstream("/proc/self/clear_refs") << "5";  // peak := current
        const long idle = StatusKilobytes("VmRSS");
        if (StatusKilobytes("VmHWM") <= idle + 64) {
            Form1->Button2Click(Form1->Button2);
            ProcessEvents();
            added = (StatusKilobytes("VmHWM") - idle) * 1024LL;
        }
        if (write(channel[1], &added, sizeof added) != sizeof added) {
            _exit(1);
        }
        _exit(0);
    }
    close(channel[1]);
    long long added = -1;
    const bool got = read(channel[0], &added, sizeof added) == sizeof added;
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!got || added < 0) {
        throw std::runtime_error(
            "the memory measurement failed (is /proc/self/clear_refs writable?)");
    }
    return added;
}

}  // namespace

int main() {
    try {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                             ("grayside-change-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        std::filesystem::current_path(folder);         // the command reads a07.BMP from here
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);  // the toolkit wants one
        WriteLargeBmp("a07.BMP");

        // Memory first, from processes that start with no toolkit of ours yet.
        std::vector<double> peaks;
        for (int i = 0; i < kMemoryRuns; ++i) {
            peaks.push_back(static_cast<double>(MeasurePeakInChild()));
        }

        StartProgram();
        TimePlainRead("a07.BMP", /*fresh=*/true);  // the file into the page cache, once
        TimeChange();
        std::vector<double> reads, freshReads;
        std::vector<double> changes;
        Steps steps;
        for (int i = 0; i < kTimedRuns; ++i) {
            reads.push_back(TimePlainRead("a07.BMP", /*fresh=*/false));
            freshReads.push_back(TimePlainRead("a07.BMP", /*fresh=*/true));
            changes.push_back(TimeChange());
        }
        Application->Finalize();  // no pictures held while the steps are timed
        for (int i = 0; i < kTimedRuns; ++i) {
            TimeSteps(steps);
        }
        std::filesystem::current_path(folder.parent_path());
        std::filesystem::remove_all(folder);

        const double pixels = static_cast<double>(kPixelBytes);
        std::printf("\nfile: %d x %d pixels, 24 bits, %.1f MB of pixels\n", kSide, kSide,
                    pixels / 1e6);
        std::printf("read() into pixel memory:        median %.1f ms (%d runs)\n", Median(reads),
                    kTimedRuns);
        std::printf("read() into fresh pixel memory:  median %.1f ms (%d runs)\n",
                    Median(freshReads), kTimedRuns);
        std::printf("change command with repaint:    median %.1f ms (%d runs)\n", Median(changes),
                    kTimedRuns);
        std::printf(
            "  its steps alone: load %.1f ms, copy of the shared pixels + convert %.1f ms, "
            "release %.1f ms\n",
            Median(steps.load), Median(steps.convert), Median(steps.release));
        std::printf(
            "peak added by one press above idle: median %.1f MB (%d fresh processes, "
            "VmHWM after clear_refs 5)\n",
            Median(peaks) / 1e6, kMemoryRuns);
        std::printf("ratio change/read-same-memory: %.3f\n", Median(changes) / Median(reads));
        std::printf("ratio change/read-fresh-memory: %.3f\n", Median(changes) / Median(freshReads));
        std::printf("ratio change-peak/pixels: %.3f\n", Median(peaks) / pixels);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_change: %s\n", error.what());
        return 1;
    }
}
