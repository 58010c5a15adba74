// The un-share copy gives the same bytes as a byte-by-byte copy for every size
// and alignment, and writes nothing outside the destination.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bitmap/PixelCopy.h"

namespace {

using CopyFunction = void (*)(std::uint8_t*, const std::uint8_t*, std::size_t) noexcept;

constexpr std::size_t kGuard = 256;  // bytes watched on each side of the destination
constexpr std::uint8_t kGuardByte = 0xA5;

struct CopyCase {
    std::size_t size;
    std::size_t fromOffset;  // from a 64-byte boundary
    std::size_t toOffset;
};

// Sizes around each register width and its four-register step, so that the
// head, the main loop, the single-register loop and the tail each get their
// edge cases; offsets that put source and destination off their alignment by
// different amounts.
std::vector<CopyCase> StreamCases() {
    const std::size_t sizes[] = {0,   1,   15,   16,   17,   31,   32,        33,  63,
                                 64,  65,  127,  128,  129,  255,  256,       257, 511,
                                 512, 513, 1000, 4095, 4096, 4097, 65536 + 77};
    const std::size_t offsets[][2] = {{0, 0}, {1, 0}, {0, 1}, {3, 13}, {17, 5}, {63, 63}, {32, 48}};
    std::vector<CopyCase> cases;
    for (const std::size_t size : sizes) {
        for (const auto& offset : offsets) {
            cases.push_back({size, offset[0], offset[1]});
        }
    }
    return cases;
}

std::uint8_t PatternByte(std::size_t i) {
    return static_cast<std::uint8_t>((i * 131 + (i >> 8) * 7 + 1) & 0xFF);
}

// Copies one case with `copy` and compares with a plain loop's copy of the same
// bytes, guard bytes included; the first difference found, or "".
std::string CheckCopy(CopyFunction copy, const CopyCase& c) {
    constexpr std::size_t kLine = 64;
    std::vector<std::uint8_t> fromStore(c.size + c.fromOffset + 2 * kLine);
    std::vector<std::uint8_t> toStore(c.size + c.toOffset + 2 * kGuard + 2 * kLine, kGuardByte);
    const auto alignUp = [](std::uint8_t* p) {
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        return p + (kLine - at % kLine) % kLine;
    };
    std::uint8_t* from = alignUp(fromStore.data()) + c.fromOffset;
    std::uint8_t* to = alignUp(toStore.data() + kGuard) + c.toOffset;
    for (std::size_t i = 0; i < c.size; ++i) {
        from[i] = PatternByte(i);
    }
    std::vector<std::uint8_t> expected(toStore);
    std::uint8_t* expectedTo = expected.data() + (to - toStore.data());
    for (std::size_t i = 0; i < c.size; ++i) {
        expectedTo[i] = from[i];
    }

    copy(to, from, c.size);

    for (std::size_t i = 0; i < toStore.size(); ++i) {
        if (toStore[i] != expected[i]) {
            const auto at = static_cast<long long>(i) - (to - toStore.data());
            return "byte " + std::to_string(at) + " of the destination is " +
                   std::to_string(toStore[i]) + ", expected " + std::to_string(expected[i]);
        }
    }
    return "";
}

std::string Describe(const CopyCase& c) {
    return std::to_string(c.size) + " bytes, source +" + std::to_string(c.fromOffset) +
           ", destination +" + std::to_string(c.toOffset);
}

// Every register width this processor has, not only the one the bitmap uses.
TEST(PixelCopy, StreamingCopiesMatchAPlainCopyForEverySizeAndAlignment) {
    ASSERT_FALSE(StreamingCopiesHere().empty());
    EXPECT_STREQ(StreamingCopiesHere().front().width, StreamingCopyWidth());
    for (const StreamingCopy& streaming : StreamingCopiesHere()) {
        SCOPED_TRACE(std::string("streaming with ") + streaming.width);
        for (const CopyCase& c : StreamCases()) {
            EXPECT_EQ(CheckCopy(streaming.copy, c), "") << Describe(c);
        }
    }
    for (const CopyCase& c : StreamCases()) {
        EXPECT_EQ(CheckCopy(StreamPixels, c), "") << Describe(c);
    }
}

// Either side of the switch to streaming, off alignment.
TEST(PixelCopy, CopyMatchesAPlainCopyEitherSideOfTheStreamingThreshold) {
    const CopyCase cases[] = {
        {kStreamingCopyThreshold - 1, 0, 0},
        {kStreamingCopyThreshold, 5, 0},
        {kStreamingCopyThreshold + 67, 1, 37},
    };
    for (const CopyCase& c : cases) {
        EXPECT_EQ(CheckCopy(CopyPixels, c), "") << Describe(c);
    }
}

}  // namespace
