// Large pixel buffers released are reused by the next large requests they fit,
// and given back when memory runs out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include <sys/prctl.h>

#include "platform/bitmap/PixelMemory.h"
#include "platform/bitmap/PixelSpares.h"
#include "tests/support/ChildProcess.h"

namespace {

// The bookkeeping alone, on three buffers that are never touched.
struct SpareStep {
    enum Kind { Keep, Take, Shortage, Available } kind;
    int buffer = 0;  // Keep: the buffer given back, 1 to 3
    // Keep: the buffer handed back to be freed; Take: the one taken (0: none);
    // Shortage: how many spares were handed back.
    int expected = 0;
};

struct SpareCase {
    const char* what;
    std::vector<SpareStep> steps;
};

const SpareCase kSpareCases[] = {
    {"two_released_serve_two_requests",
     {{SpareStep::Keep, 1, 0},
      {SpareStep::Keep, 2, 0},
      {SpareStep::Take, 0, 2},
      {SpareStep::Take, 0, 1},
      {SpareStep::Take, 0, 0}}},
    {"one_taken_and_given_back_leaves_both",
     {{SpareStep::Keep, 1, 0},
      {SpareStep::Keep, 2, 0},
      {SpareStep::Take, 0, 2},
      {SpareStep::Keep, 2, 0},
      {SpareStep::Take, 0, 2},
      {SpareStep::Take, 0, 1}}},
    {"a_third_pushes_out_the_oldest",
     {{SpareStep::Keep, 1, 0},
      {SpareStep::Keep, 2, 0},
      {SpareStep::Keep, 3, 1},
      {SpareStep::Take, 0, 3},
      {SpareStep::Take, 0, 2}}},
    {"nothing_is_kept_while_memory_is_short",
     {{SpareStep::Keep, 1, 0},
      {SpareStep::Keep, 2, 0},
      {SpareStep::Shortage, 0, 2},
      {SpareStep::Keep, 3, 3},
      {SpareStep::Take, 0, 0},
      {SpareStep::Available},
      {SpareStep::Keep, 3, 0},
      {SpareStep::Take, 0, 3}}},
};

void PrintTo(const SpareCase& c, std::ostream* out) {
    *out << c.what;
}

class SpareBookkeeping : public ::testing::TestWithParam<SpareCase> {};

TEST_P(SpareBookkeeping, HandsBackWhatItShould) {
    constexpr std::size_t kCapacity = 100;
    static std::uint8_t buffers[4];
    const auto name = [](const SpareBuffer& b) {
        return b ? static_cast<int>(b.memory - buffers) : 0;
    };
    PixelSpares spares;
    int index = 0;
    for (const SpareStep& step : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(index++));
        switch (step.kind) {
            case SpareStep::Keep:
                EXPECT_EQ(name(spares.Keep({buffers + step.buffer, kCapacity})), step.expected);
                break;
            case SpareStep::Take:
                EXPECT_EQ(name(spares.Take(kCapacity)), step.expected);
                break;
            case SpareStep::Shortage: {
                const auto handedBack = spares.GiveUpForShortage();
                EXPECT_EQ(std::count_if(handedBack.begin(), handedBack.end(),
                                        [](const SpareBuffer& b) { return bool(b); }),
                          step.expected);
                break;
            }
            case SpareStep::Available:
                spares.MemoryAvailable();
                break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, SpareBookkeeping, ::testing::ValuesIn(kSpareCases),
                         [](const auto& test) { return std::string(test.param.what); });

TEST(SpareBookkeeping, ASpareTooLargeOrTooSmallIsNotTaken) {
    static std::uint8_t buffer;
    for (const std::size_t wanted : {std::size_t{79}, std::size_t{101}}) {
        PixelSpares spares;
        EXPECT_FALSE(spares.Keep({&buffer, 100}));
        EXPECT_FALSE(spares.Take(wanted)) << wanted << " bytes";
        EXPECT_TRUE(spares.Take(80)) << "a quarter wasted is still taken";
    }
}

// Well above the huge-page threshold, and above the size from which the C
// library always maps memory of its own (so freeing it unmaps it).
constexpr std::size_t kLarge = std::size_t{40} << 20;

TEST(PixelMemory, AReleasedLargeBufferServesTheNextRequestOfItsSize) {
    PixelMemory first = AllocatePixelMemory(kLarge, /*zeroFill=*/false);
    std::memset(first.get(), 0, kLarge);
    const std::uint8_t* const address = first.get();
    first.reset();
    const PixelMemory second = AllocatePixelMemory(kLarge - 1000, /*zeroFill=*/false);
    EXPECT_EQ(second.get(), address);
}

// Spares of a test's own, given back at its end: no test finds the buffers
// of another. Declared before the memory taken from them.
struct OwnSpares {
    PixelSpares spares;
    ~OwnSpares() { GiveBackSpares(spares); }
    PixelMemory Allocate(std::size_t bytes, bool zeroFill) {
        return AllocatePixelMemory(bytes, zeroFill, &spares);
    }
};

TEST(PixelMemory, ReusedMemoryAskedZeroedIsZeroed) {
    OwnSpares own;
    PixelMemory first = own.Allocate(kLarge, /*zeroFill=*/false);
    std::memset(first.get(), 0xAB, kLarge);
    first.reset();
    const PixelMemory second = own.Allocate(kLarge, /*zeroFill=*/true);
    EXPECT_TRUE(
        std::all_of(second.get(), second.get() + kLarge, [](std::uint8_t b) { return b == 0; }));
}

// Memory asked without spares (the benchmarks' yardstick) is never a spare
// and never becomes one.
TEST(PixelMemory, MemoryWithoutSparesIsNeverShared) {
    OwnSpares own;
    AllocatePixelMemory(kLarge, /*zeroFill=*/false, /*spares=*/nullptr).reset();
    EXPECT_FALSE(own.spares.Take(kLarge));
    PixelMemory spare = own.Allocate(kLarge, /*zeroFill=*/false);
    const std::uint8_t* const spareAddress = spare.get();
    spare.reset();
    const PixelMemory again = AllocatePixelMemory(kLarge, /*zeroFill=*/false, /*spares=*/nullptr);
    EXPECT_NE(again.get(), spareAddress);
    const PixelMemory reused = own.Allocate(kLarge, /*zeroFill=*/false);
    EXPECT_EQ(reused.get(), spareAddress);
}

// Spares given back are unmapped: the next request maps afresh.
TEST(PixelMemory, GivenBackSparesServeNoRequest) {
    OwnSpares own;
    own.Allocate(kLarge, /*zeroFill=*/false).reset();
    GiveBackSpares(own.spares);
    EXPECT_FALSE(own.spares.Take(kLarge));
    PixelMemory next = own.Allocate(kLarge, /*zeroFill=*/false);
    std::memset(next.get(), 1, kLarge);  // mapped and writable
    next.reset();
    EXPECT_TRUE(own.spares.Take(kLarge)) << "kept again once memory could be had";
}

// Kilobytes of this process's memory marked free for the system and not yet
// taken back; -1 when /proc/self/smaps_rollup does not say.
long LazyFreeKilobytes() {
    std::ifstream rollup("/proc/self/smaps_rollup");
    std::string field;
    long kilobytes = -1;
    while (rollup >> field) {
        if (field == "LazyFree:") {
            rollup >> kilobytes;
        }
    }
    return kilobytes;
}

constexpr int kHugePagesStayOn = 97;

// On 4 KiB pages the free mark would make the next picture's writes cost
// twice as much: a spare there is kept as it is.
TEST(PixelMemory, WithoutHugePagesASpareIsNotMarkedFree) {
    const int code = RunInChild([] {
        if (prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0) {
            return kHugePagesStayOn;
        }
        OwnSpares own;
        PixelMemory spare = own.Allocate(kLarge, /*zeroFill=*/false);
        std::memset(spare.get(), 0x5A, kLarge);
        // Spares of the process's own set, kept by tests before and inherited
        // with the memory, may be marked.
        const long before = LazyFreeKilobytes();
        if (before < 0) {
            return 98;
        }
        spare.reset();
        EXPECT_LE(LazyFreeKilobytes(), before);
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    if (code == kHugePagesStayOn) {
        GTEST_SKIP() << "huge pages cannot be turned off for a process here (qemu's user mode)";
    }
    EXPECT_EQ(code, 0) << "98: /proc/self/smaps_rollup has no LazyFree";
}

// With the address space allowed to grow by less than a request needs, the
// request succeeds once the spares have gone back; a request that fails even
// then leaves nothing kept, so the memory released after it is free again.
constexpr int kLimitNotApplied = 96;

TEST(PixelMemory, WhenMemoryRunsOutTheSparesGoBack) {
    if (!kAddressLimitsWork) {
        GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: no limit applies";
    }
    const int code = RunInChild([] {
        AllocatePixelMemory(kLarge, false).reset();
        AllocatePixelMemory(kLarge + (4 << 20), false).reset();  // two spares: 84 MiB
        const std::uint64_t withSpares = AddressSpaceInUse();
        if (!LimitAddressSpaceGrowth(kLarge)) {
            return 98;
        }
        if (!AddressSpaceLimitRefuses(2 * kLarge)) {
            return kLimitNotApplied;
        }
        PixelMemory larger = AllocatePixelMemory(2 * kLarge, false);  // fits no spare
        EXPECT_LT(AddressSpaceInUse(), withSpares + kLarge);
        const std::uint8_t* const address = larger.get();
        larger.reset();  // memory could be had again: kept as a spare
        larger = AllocatePixelMemory(2 * kLarge, false);
        EXPECT_EQ(larger.get(), address);

        const std::uint64_t holding = AddressSpaceInUse();
        EXPECT_THROW(AllocatePixelMemory(4 * kLarge, false), std::bad_alloc);
        larger.reset();
        EXPECT_LT(AddressSpaceInUse(), holding - kLarge) << "the released buffer was kept";
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    if (code == kLimitNotApplied) {
        GTEST_SKIP() << "the address-space limit is taken but not applied here (qemu's user mode)";
    }
    EXPECT_EQ(code, 0) << "the child's failures are printed above";
}

}  // namespace
