#include "platform/bitmap/PixelMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/bitmap/PixelSpares.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace {

// The process's spares, behind AllocatePixelMemory(bytes, zeroFill). One set
// for the process, as the C library's heap is one: bitmaps are made in every
// layer (the decoder, the conversions, the copies) and none of them has a
// context to carry a set of its own. Plain data on purpose: a bitmap released
// while the program exits may still reach them, whatever the order in which
// static objects go; what is left here then goes back with the process. Pixel
// memory, like the bitmaps, is used from one thread.
constinit PixelSpares processSpares;

void Unmap(const SpareBuffer& buffer) noexcept {
    if (buffer) {
        (void)munmap(buffer.memory, buffer.capacity);
    }
}

#if defined(__linux__) && defined(PR_GET_THP_DISABLE)
enum class HugePageChoice { Offered, Never, Inherit, Unknown };

// The choice a transparent-huge-page setting holds: the word in brackets of
// "always [madvise] never"; always and madvise both offer them.
HugePageChoice ReadHugePageChoice(const char* path) noexcept {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return HugePageChoice::Unknown;
    }
    char text[128] = {};
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    if (got <= 0) {
        return HugePageChoice::Unknown;
    }
    if (std::strstr(text, "[always]") != nullptr || std::strstr(text, "[madvise]") != nullptr) {
        return HugePageChoice::Offered;
    }
    if (std::strstr(text, "[inherit]") != nullptr) {
        return HugePageChoice::Inherit;
    }
    return std::strstr(text, "[never]") != nullptr ? HugePageChoice::Never
                                                   : HugePageChoice::Unknown;
}
#endif

// Whether large buffers of this process can be backed by transparent huge
// pages: the system offers 2 MiB ones (always, or on advice) and the process
// has not turned them off. Asked at each release, which costs microseconds, so
// that a change of the setting counts from the next picture on.
bool HugePagesOffered() noexcept {
#if defined(__linux__) && defined(PR_GET_THP_DISABLE)
    if (prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0) == 1) {
        return false;
    }
    // Kernels that offer several sizes set each on its own, or leave it to the
    // system-wide setting.
    const HugePageChoice ofTheSize =
        ReadHugePageChoice("/sys/kernel/mm/transparent_hugepage/hugepages-2048kB/enabled");
    if (ofTheSize == HugePageChoice::Offered || ofTheSize == HugePageChoice::Never) {
        return ofTheSize == HugePageChoice::Offered;
    }
    return ReadHugePageChoice("/sys/kernel/mm/transparent_hugepage/enabled") ==
           HugePageChoice::Offered;
#else
    return false;
#endif
}

void KeepAsSpare(PixelSpares& spares, std::uint8_t* memory, std::size_t capacity) noexcept {
#if defined(MADV_FREE)
    // Free for the system to take back while it waits. The mark clears each
    // page's accessed and dirty bits, and the kernel learns of a later write
    // from the dirty bit, which the processor sets again on the first touch of
    // each page without a fault: once per 2 MiB on huge pages, but on 4 KiB
    // pages that doubles the cost of filling the buffer again.
    if (HugePagesOffered()) {
        (void)madvise(memory, capacity, MADV_FREE);
    }
#endif
    Unmap(spares.Keep(SpareBuffer{memory, capacity}));
}

// `reserve` once; when it fails, once more after the spares went back.
template <typename Reserve>
void* WithSparesGivenBackOnFailure(PixelSpares* spares, const Reserve& reserve) {
    void* memory = reserve();
    if (memory == nullptr && spares != nullptr) {
        GiveBackSpares(*spares);
        memory = reserve();
    }
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    if (spares != nullptr) {
        spares->MemoryAvailable();
    }
    return memory;
}

// Mapped directly rather than through the C library's aligned allocation: when
// that fails it tries again in a new arena, whose 64 MiB reservation would
// stay in the address space after every failed request.
void* MapAligned(std::size_t rounded) noexcept {
    if (rounded > SIZE_MAX - kLargePixelMemoryAlignment) {
        return nullptr;  // no room to align it in any address space
    }
    const std::size_t withSlack = rounded + kLargePixelMemoryAlignment;
    void* const mapped =
        mmap(nullptr, withSlack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        return nullptr;
    }
    const auto first = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned =
        (first + kLargePixelMemoryAlignment - 1) & ~std::uintptr_t{kLargePixelMemoryAlignment - 1};
    const std::size_t head = aligned - first;
    if (head > 0) {
        (void)munmap(mapped, head);
    }
    if (withSlack - head > rounded) {
        (void)munmap(reinterpret_cast<void*>(aligned + rounded), withSlack - head - rounded);
    }
    return reinterpret_cast<void*>(aligned);
}

std::uint8_t* MapLarge(std::size_t rounded, PixelSpares* spares) {
    void* memory = WithSparesGivenBackOnFailure(spares, [rounded] { return MapAligned(rounded); });
#if defined(MADV_HUGEPAGE)
    // Only advice: without huge pages the buffer works the same.
    (void)madvise(memory, rounded, MADV_HUGEPAGE);
#endif
    return static_cast<std::uint8_t*>(memory);
}

bool IsLarge(std::size_t size) {
    return size >= kLargePixelMemoryThreshold && size <= SIZE_MAX - kLargePixelMemoryAlignment;
}

std::size_t RoundedToHugePages(std::size_t size) {
    return (size + kLargePixelMemoryAlignment - 1) / kLargePixelMemoryAlignment *
           kLargePixelMemoryAlignment;
}

// From the ordinary allocator, never kept as a spare.
PixelMemory AllocateSmall(std::size_t size, bool zeroFill, PixelSpares* spares) {
    void* memory = WithSparesGivenBackOnFailure(
        spares, [size, zeroFill] { return zeroFill ? std::calloc(size, 1) : std::malloc(size); });
    return PixelMemory(static_cast<std::uint8_t*>(memory),
                       PixelMemoryDeleter{/*mapped=*/false, /*spares=*/nullptr, size});
}

}  // namespace

void PixelMemoryDeleter::operator()(std::uint8_t* bytes) const noexcept {
    if (!mapped) {
        std::free(bytes);
    } else if (spares != nullptr) {
        KeepAsSpare(*spares, bytes, capacity);
    } else {
        Unmap(SpareBuffer{bytes, capacity});
    }
}

PixelMemory AllocatePixelMemory(std::size_t bytes, bool zeroFill) {
    return AllocatePixelMemory(bytes, zeroFill, &processSpares);
}

PixelMemory AllocatePixelMemory(std::size_t bytes, bool zeroFill, PixelSpares* spares) {
    const std::size_t size = bytes == 0 ? 1 : bytes;
    if (!IsLarge(size)) {
        return AllocateSmall(size, zeroFill, spares);
    }
    const std::size_t rounded = RoundedToHugePages(size);
    SpareBuffer buffer = spares != nullptr ? spares->Take(rounded) : SpareBuffer{};
    if (!buffer) {
        buffer = SpareBuffer{MapLarge(rounded, spares), rounded};
    }
    PixelMemory memory(buffer.memory, PixelMemoryDeleter{/*mapped=*/true, spares, buffer.capacity});
    if (zeroFill) {
        std::memset(memory.get(), 0, size);
    }
    return memory;
}

void GiveBackSpares(PixelSpares& spares) noexcept {
    for (const SpareBuffer& spare : spares.GiveUpForShortage()) {
        Unmap(spare);
    }
}
