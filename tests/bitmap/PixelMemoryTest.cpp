// Large pixel buffers released are reused by the next large requests they fit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <sys/resource.h>

#include "platform/bitmap/PixelMemory.h"

namespace {

constexpr std::size_t kLarge = std::size_t{24} << 20;  // well above the huge-page threshold

// Page faults taken while writing every byte of `memory`.
long FaultsWhileFilling(const PixelMemory& memory, std::size_t bytes) {
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    std::memset(memory.get(), 0x5A, bytes);
    getrusage(RUSAGE_SELF, &after);
    return after.ru_minflt - before.ru_minflt + after.ru_majflt - before.ru_majflt;
}

// Reused memory is still mapped: filling it takes (next to) no page faults,
// where fresh memory takes one per page.
TEST(PixelMemory, AReleasedLargeBufferServesTheNextRequestOfItsSize) {
    PixelMemory first = AllocatePixelMemory(kLarge, /*zeroFill=*/false);
    std::memset(first.get(), 0, kLarge);
    const std::uint8_t* const address = first.get();
    first.reset();
    const PixelMemory second = AllocatePixelMemory(kLarge - 1000, /*zeroFill=*/false);
    EXPECT_EQ(second.get(), address);
    const long reusedFaults = FaultsWhileFilling(second, kLarge - 1000);
    const PixelMemory fresh = AllocateFreshPixelMemory(kLarge - 1000);
    const long freshFaults = FaultsWhileFilling(fresh, kLarge - 1000);
    EXPECT_LT(reusedFaults, freshFaults);
}

TEST(PixelMemory, TwoReleasedBuffersServeTwoRequests) {
    PixelMemory a = AllocatePixelMemory(kLarge, /*zeroFill=*/false);
    PixelMemory b = AllocatePixelMemory(kLarge, /*zeroFill=*/false);
    const std::uint8_t* const addresses[] = {a.get(), b.get()};
    a.reset();
    b.reset();
    const PixelMemory c = AllocatePixelMemory(kLarge, /*zeroFill=*/false);
    const PixelMemory d = AllocatePixelMemory(kLarge, /*zeroFill=*/false);
    EXPECT_NE(c.get(), d.get());
    for (const std::uint8_t* got : {c.get(), d.get()}) {
        EXPECT_TRUE(got == addresses[0] || got == addresses[1]);
    }
}

// A much smaller request does not tie up a big spare.
TEST(PixelMemory, ASpareFarTooLargeIsNotUsed) {
    PixelMemory big = AllocatePixelMemory(4 * kLarge, /*zeroFill=*/false);
    const std::uint8_t* const address = big.get();
    big.reset();
    const PixelMemory small = AllocatePixelMemory(kLarge, /*zeroFill=*/false);
    EXPECT_NE(small.get(), address);
}

TEST(PixelMemory, ReusedMemoryAskedZeroedIsZeroed) {
    PixelMemory first = AllocatePixelMemory(kLarge, /*zeroFill=*/false);
    std::memset(first.get(), 0xAB, kLarge);
    first.reset();
    const PixelMemory second = AllocatePixelMemory(kLarge, /*zeroFill=*/true);
    EXPECT_TRUE(
        std::all_of(second.get(), second.get() + kLarge, [](std::uint8_t b) { return b == 0; }));
}

// The yardstick's memory is never a spare, and never becomes one.
TEST(PixelMemory, FreshMemoryIsNeverShared) {
    AllocateFreshPixelMemory(kLarge).reset();
    PixelMemory spare = AllocatePixelMemory(kLarge, /*zeroFill=*/false);
    const std::uint8_t* const spareAddress = spare.get();
    spare.reset();
    const PixelMemory again = AllocateFreshPixelMemory(kLarge);
    EXPECT_NE(again.get(), spareAddress);
    const PixelMemory reused = AllocatePixelMemory(kLarge, /*zeroFill=*/false);
    EXPECT_EQ(reused.get(), spareAddress);
}

}  // namespace
