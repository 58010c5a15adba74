// One change command on a 24-bit a07.BMP of 8000 x 8000 pixels (or the side
// given as the first argument), in this process on the offscreen platform,
// pressed as a user presses: `Button2->Click()`, through the application's
// dispatch, with both old pictures held until the handler has returned, and
// the repaint that follows.
//
// It is measured against its floor, in the same process and on the same pixel
// memory (the bitmap's own allocator, whose spares the press reuses too):
//   load+bestcopy+inplace-pass
//                           read() of the file into pixel memory, a copy of
//                           the pixels into a second buffer (the left
//                           picture's copy), and the in-place pass of
//                           InPlacePass.h over that copy in place, the three
//                           timed one after the other and summed; once for
//                           each way of copying there is (glibc's memcpy, rep
//                           movsb, the bitmap's non-temporal streaming
//                           stores) and each way of reading (the whole file
//                           from the buffer's start, which reads fastest and
//                           leaves the pixels 54 bytes in, where the loader
//                           puts them too, or the headers apart and the pixels
//                           to the buffer's start, which splits each line of
//                           the file over two of memory), and the fastest of
//                           these sums is the floor;
//   load+copy+inplace-pass  the same with memcpy alone, pixels read to the
//                           buffer's start (kept for one release);
//   read-same-memory        the read() alone;
//   read-fresh-memory       the read() into freshly mapped memory of the same
//                           kind, page faults and all (for comparison).
// The bitmap's own copy (CopyPixels) is timed in the same place as the others
// and divided by the fastest of them: copy/bestcopy.
// Press and yardsticks run alternately; medians.
//
// The file is written with a single write() and synced before anything is
// timed: the page cache then holds it as one write leaves it, in the largest
// pieces the kernel makes, which a read() copies from fastest (a file written
// in small pieces reads markedly slower), and no writeback runs meanwhile.
//
// Then the peak memory one press adds above the program's idle footprint, in
// a fresh child process per measurement: once the window is shown and idle,
// the peak resident size is reset (writing 5 to /proc/self/clear_refs), the
// press and repaint run, and VmHWM minus the idle VmRSS is what it added.
#include <QApplication>
#include <QEventLoop>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/Unit1.h"
#include "app/policy/PictureBudget.h"
#include "bench/support/FreshPixelMemory.h"
#include "bench/support/InPlacePass.h"
#include "bench/support/Median.h"
#include "bench/support/ProcessStatus.h"
#include "imaging/ConvertToGrayscale.h"
#include "platform/bitmap/PixelCopy.h"
#include "platform/bitmap/PixelMemory.h"
#include "platform/bitmap/TBitmap.h"
#include "platform/forms/TApplication.h"

namespace {

using Clock = std::chrono::steady_clock;

// The picture's side; a multiple of 4, so that its rows need no filler.
int gSide = 8000;
std::uint64_t PixelBytes() {
    return std::uint64_t{static_cast<std::uint32_t>(gSide)} * static_cast<std::uint32_t>(gSide) * 3;
}
constexpr std::size_t kHeaderBytes = 54;  // file and information headers
constexpr int kTimedRuns = 9;
constexpr int kMemoryRuns = 3;

using bench::AllocateFreshPixelMemory;
using bench::Median;
using bench::StatusKilobytes;

void PutU16(std::vector<char>& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void PutU32(std::vector<char>& out, std::uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// The whole file built in memory and written with one write().
void WriteLargeBmp(const std::string& path) {
    std::vector<char> file;
    const std::uint64_t pixelBytes = PixelBytes();
    file.reserve(54 + pixelBytes);
    PutU16(file, 0x4D42);  // "BM"
    PutU32(file, static_cast<std::uint32_t>(54 + pixelBytes));
    PutU32(file, 0);
    PutU32(file, 54);
    PutU32(file, 40);
    PutU32(file, static_cast<std::uint32_t>(gSide));
    PutU32(file, static_cast<std::uint32_t>(gSide));
    PutU16(file, 1);
    PutU16(file, 24);
    PutU32(file, 0);
    PutU32(file, static_cast<std::uint32_t>(pixelBytes));
    PutU32(file, 2835);
    PutU32(file, 2835);
    PutU32(file, 0);
    PutU32(file, 0);
    for (int y = 0; y < gSide; ++y) {
        for (int x = 0; x < gSide; ++x) {
            file.push_back(static_cast<char>(x * 7 + y));
            file.push_back(static_cast<char>(x ^ y));
            file.push_back(static_cast<char>(y * 3 - x));
        }
    }
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool written = fd >= 0 &&
                         write(fd, file.data(), file.size()) == static_cast<ssize_t>(file.size()) &&
                         fdatasync(fd) == 0;
    if (fd >= 0) {
        close(fd);
    }
    if (!written) {
        throw std::runtime_error("cannot write " + path + " in one write()");
    }
}

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The file's bytes read into pixel memory of their own; with `headerBytes`,
// those first bytes are read apart and the rest from the buffer's start.
PixelMemory ReadIntoPixelMemory(const std::string& path, bool fresh, std::size_t headerBytes = 0) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw std::runtime_error("cannot open " + path);
    }
    struct stat info {};
    fstat(fd, &info);
    const auto size = static_cast<std::size_t>(info.st_size) - headerBytes;
    std::vector<std::uint8_t> header(headerBytes);
    PixelMemory buffer =
        fresh ? AllocateFreshPixelMemory(size) : AllocatePixelMemory(size, /*zeroFill=*/false);
    const auto readAll = [&](std::uint8_t* to, std::size_t bytes) {
        std::size_t done = 0;
        while (done < bytes) {
            const ssize_t got = read(fd, to + done, bytes - done);
            if (got <= 0) {
                close(fd);
                throw std::runtime_error("short read of " + path);
            }
            done += static_cast<std::size_t>(got);
        }
    };
    readAll(header.data(), headerBytes);
    readAll(buffer.get(), size);
    close(fd);
    return buffer;
}

double TimeRead(const std::string& path, bool fresh) {
    const auto start = Clock::now();
    const PixelMemory buffer = ReadIntoPixelMemory(path, fresh);
    return MillisecondsSince(start);
}

// The ways of copying the pixels a floor is measured with.
using CopyFunction = void (*)(std::uint8_t*, const std::uint8_t*, std::size_t);

void CopyWithMemcpy(std::uint8_t* to, const std::uint8_t* from, std::size_t size) {
    std::memcpy(to, from, size);
}

#if defined(__x86_64__)
void CopyWithRepMovsb(std::uint8_t* to, const std::uint8_t* from, std::size_t size) {
    asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(size) : : "memory");
}
#endif

void CopyStreaming(std::uint8_t* to, const std::uint8_t* from, std::size_t size) {
    StreamPixels(to, from, size);
}

void CopyAsTheBitmap(std::uint8_t* to, const std::uint8_t* from, std::size_t size) {
    CopyPixels(to, from, size);
}

struct CopyWay {
    std::string name;
    CopyFunction copy;
};

// The candidates for the strongest copy.
std::vector<CopyWay> CopyCandidates() {
    std::vector<CopyWay> ways{{"memcpy", CopyWithMemcpy}};
#if defined(__x86_64__)
    ways.push_back({"rep-movsb", CopyWithRepMovsb});
#endif
    ways.push_back({std::string("streaming-") + StreamingCopyWidth(), CopyStreaming});
    return ways;
}

// The press's floor: what its load, un-share copy and conversion cannot go
// below, in pixel memory from the bitmap's allocator. The two buffers are
// held together, as the loaded bitmap and its copy are.
struct Floor {
    std::vector<double> read, copy, pass, sum;
};

// How a floor reads the file: the pixels to the buffer's start after the
// headers read apart, or the whole file at once.
enum class FloorRead { PixelsApart, WholeFile };

void TimeFloor(const std::string& path, FloorRead way, CopyFunction copyPixels, Floor& floor) {
    const bool apart = way == FloorRead::PixelsApart;
    auto start = Clock::now();
    const PixelMemory loaded = ReadIntoPixelMemory(path, /*fresh=*/false, apart ? kHeaderBytes : 0);
    const double read = MillisecondsSince(start);
    const auto size = static_cast<std::size_t>(std::filesystem::file_size(path)) - kHeaderBytes;
    start = Clock::now();
    const PixelMemory copy = AllocatePixelMemory(size, /*zeroFill=*/false);
    copyPixels(copy.get(), loaded.get() + (apart ? 0 : kHeaderBytes), size);
    const double copied = MillisecondsSince(start);
    start = Clock::now();
    bench::InPlacePass(copy.get(), size);
    const double passed = MillisecondsSince(start);
    floor.read.push_back(read);
    floor.copy.push_back(copied);
    floor.pass.push_back(passed);
    floor.sum.push_back(read + copied + passed);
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

long PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// A press as a click makes it: through the button and the application's
// dispatch, then the repaint. Adds the page faults the press took to `faults`.
double TimeChange(long& faults) {
    const long before = PageFaults();
    const auto start = Clock::now();
    Form1->Button2->Click();
    ProcessEvents();
    const double elapsed = MillisecondsSince(start);
    faults += PageFaults() - before;
    return elapsed;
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
    bitmap->LoadFromFile("a07.BMP", kPictureBudgetBytes);
    steps.load.push_back(since(t));
    const TBitmap shown = *bitmap;  // as the left picture holds it
    t = Clock::now();
    ConvertToGrayscale(*bitmap);  // its own pixels first, then gray
    steps.convert.push_back(since(t));
    t = Clock::now();
    bitmap.reset();
    steps.release.push_back(since(t));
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
            Form1->Button2->Click();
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

int main(int argc, char** argv) {
    if (argc > 1) {
        gSide = std::atoi(argv[1]);
        if (gSide <= 0 || gSide % 4 != 0 || gSide > 16000) {
            std::fprintf(stderr, "bench_change: the side must be a multiple of 4 up to 16000\n");
            return 2;
        }
    }
    TApplication application;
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
        TimeRead("a07.BMP", /*fresh=*/true);  // read once, untimed
        long faultsInPresses = 0;
        TimeChange(faultsInPresses);
        TimeChange(faultsInPresses);  // the old pictures' memory now serves as spares, as in use
        faultsInPresses = 0;
        std::vector<double> reads, freshReads, changes;
        const std::vector<CopyWay> candidates = CopyCandidates();
        std::vector<Floor> floors(candidates.size());       // pixels read apart
        std::vector<Floor> wholeFloors(candidates.size());  // the whole file read
        Floor bitmapFloor;  // with the bitmap's own copy, pixels read apart
        Steps steps;
        for (int i = 0; i < kTimedRuns; ++i) {
            // Each way of copying takes each place in the round in turn, so
            // that none gains from what the one before it left in the caches.
            const std::size_t ways = 2 * candidates.size() + 1;
            for (std::size_t k = 0; k < ways; ++k) {
                const std::size_t c = (k + static_cast<std::size_t>(i)) % ways;
                if (c < candidates.size()) {
                    TimeFloor("a07.BMP", FloorRead::PixelsApart, candidates[c].copy, floors[c]);
                } else if (c < 2 * candidates.size()) {
                    const std::size_t w = c - candidates.size();
                    TimeFloor("a07.BMP", FloorRead::WholeFile, candidates[w].copy, wholeFloors[w]);
                } else {
                    TimeFloor("a07.BMP", FloorRead::PixelsApart, CopyAsTheBitmap, bitmapFloor);
                }
            }
            changes.push_back(TimeChange(faultsInPresses));
            reads.push_back(TimeRead("a07.BMP", /*fresh=*/false));
            freshReads.push_back(TimeRead("a07.BMP", /*fresh=*/true));
        }
        Application->Finalize();  // no pictures held while the steps are timed
        for (int i = 0; i < kTimedRuns; ++i) {
            TimeSteps(steps);
        }
        std::filesystem::current_path(folder.parent_path());
        std::filesystem::remove_all(folder);

        const double pixels = static_cast<double>(PixelBytes());
        const Floor& memcpyFloor = floors.front();
        std::size_t best = 0;  // the fastest copy, from pixels read to the buffer's start
        const Floor* bestFloor = &floors.front();  // the fastest floor of all
        std::string bestFloorName = candidates.front().name + ", pixels read apart";
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            if (Median(floors[c].copy) < Median(floors[best].copy)) {
                best = c;
            }
            if (Median(floors[c].sum) < Median(bestFloor->sum)) {
                bestFloor = &floors[c];
                bestFloorName = candidates[c].name + ", pixels read apart";
            }
            if (Median(wholeFloors[c].sum) < Median(bestFloor->sum)) {
                bestFloor = &wholeFloors[c];
                bestFloorName = candidates[c].name + ", whole file read";
            }
        }
        std::printf("\nfile: %d x %d pixels, 24 bits, %.1f MB of pixels\n", gSide, gSide,
                    pixels / 1e6);
        std::printf("read() into pixel memory:        median %.2f ms (%d runs)\n", Median(reads),
                    kTimedRuns);
        for (const auto& [name, floorsRead] : {std::pair{"pixels read apart", &floors},
                                               std::pair{"whole file read", &wholeFloors}}) {
            std::printf("floors, %s:\n", name);
            for (std::size_t c = 0; c < candidates.size(); ++c) {
                const Floor& floor = (*floorsRead)[c];
                std::printf(
                    "  read + %-14s + in-place pass: median %.2f ms (read %.2f, copy %.2f, pass "
                    "%.2f)\n",
                    candidates[c].name.c_str(), Median(floor.sum), Median(floor.read),
                    Median(floor.copy), Median(floor.pass));
            }
        }
        std::printf(
            "read + the bitmap's copy + pass: median %.2f ms (read %.2f, copy %.2f, pass %.2f; "
            "%s)\n",
            Median(bitmapFloor.sum), Median(bitmapFloor.read), Median(bitmapFloor.copy),
            Median(bitmapFloor.pass),
            PixelBytes() >= kStreamingCopyThreshold ? "streaming" : "memcpy");
        std::printf("  best copy: %s; fastest floor: %s\n", candidates[best].name.c_str(),
                    bestFloorName.c_str());
        std::printf("read() into fresh pixel memory:  median %.2f ms (%d runs)\n",
                    Median(freshReads), kTimedRuns);
        std::printf("change command with repaint:    median %.2f ms (%d runs)\n", Median(changes),
                    kTimedRuns);
        std::printf("  page faults per press: %.1f (the pixel memory reused from spares)\n",
                    static_cast<double>(faultsInPresses) / kTimedRuns);
        std::printf(
            "  its steps alone: load %.2f ms, copy of the shared pixels + convert %.2f ms, "
            "release %.2f ms\n",
            Median(steps.load), Median(steps.convert), Median(steps.release));
        std::printf(
            "peak added by one press above idle: median %.1f MB (%d fresh processes, "
            "VmHWM after clear_refs 5)\n",
            Median(peaks) / 1e6, kMemoryRuns);
        std::printf("ratio change/load+bestcopy+inplace-pass: %.3f\n",
                    Median(changes) / Median(bestFloor->sum));
        std::printf("ratio change/load+copy+inplace-pass: %.3f\n",
                    Median(changes) / Median(memcpyFloor.sum));
        std::printf("ratio copy/bestcopy: %.3f\n",
                    Median(bitmapFloor.copy) / Median(floors[best].copy));
        std::printf("ratio change/read-same-memory: %.3f\n", Median(changes) / Median(reads));
        std::printf("ratio change/read-fresh-memory: %.3f\n", Median(changes) / Median(freshReads));
        std::printf("ratio change-peak/pixels: %.3f\n", Median(peaks) / pixels);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_change: %s\n", error.what());
        return 1;
    }
}
