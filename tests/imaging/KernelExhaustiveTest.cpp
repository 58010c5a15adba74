// Every conversion path against the exact reference on all 2^24 colours, and
// each row kernel's handling of row ends.

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <memory>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "imaging/ExtendedReference.h"
#include "imaging/GrayRowKernel.h"

namespace imaging {
// Test names and messages show the level by name.
void PrintTo(GrayKernelLevel level, std::ostream* out) {
    *out << grayside::VectorLevelName(level);
}
}  // namespace imaging

namespace {

constexpr std::size_t kColours = std::size_t{1} << 24;

// Pixel i is the colour with red = i >> 16, green = (i >> 8) & 255, blue = i & 255.
std::vector<std::uint8_t> AllColours() {
    std::vector<std::uint8_t> bytes(3 * kColours);
    for (std::size_t i = 0; i < kColours; ++i) {
        bytes[3 * i] = static_cast<std::uint8_t>(i);
        bytes[3 * i + 1] = static_cast<std::uint8_t>(i >> 8);
        bytes[3 * i + 2] = static_cast<std::uint8_t>(i >> 16);
    }
    return bytes;
}

// The reference for every colour, index (R << 16) | (G << 8) | B. The same
// steps as ReferenceGray, with each channel's products computed once and the
// red + green sum once per (R, G), which keeps the sweep quick.
std::vector<std::uint8_t> ReferenceGrays() {
    imaging::Extended red[256], green[256], blue[256];
    for (int v = 0; v < 256; ++v) {
        const auto c = static_cast<std::uint8_t>(v);
        red[v] = imaging::ExtendedProduct(c, imaging::kRedWeight);
        green[v] = imaging::ExtendedProduct(c, imaging::kGreenWeight);
        blue[v] = imaging::ExtendedProduct(c, imaging::kBlueWeight);
    }
    std::vector<std::uint8_t> grays(kColours);
    std::size_t i = 0;
    for (int r = 0; r < 256; ++r) {
        for (int g = 0; g < 256; ++g) {
            const imaging::Extended redGreen = imaging::ExtendedSum(red[r], green[g]);
            for (int b = 0; b < 256; ++b) {
                grays[i++] = static_cast<std::uint8_t>(
                    imaging::TruncateToInteger(imaging::ExtendedSum(redGreen, blue[b])));
            }
        }
    }
    return grays;
}

std::uint8_t RedOf(std::size_t i) {
    return static_cast<std::uint8_t>(i >> 16);
}
std::uint8_t GreenOf(std::size_t i) {
    return static_cast<std::uint8_t>(i >> 8);
}
std::uint8_t BlueOf(std::size_t i) {
    return static_cast<std::uint8_t>(i);
}

// The sweep of the reference over all 2^24 colours against the reference
// itself, the q / 100 rule for the colours that do not depend on the rounding,
// and the hardware's extended arithmetic where long double is that format.
TEST(Exhaustive, ReferenceSweepAgreesOnAllColours) {
    const std::vector<std::uint8_t> grays = ReferenceGrays();

    std::mt19937 rng(99);
    for (int n = 0; n < 2000; ++n) {  // the sweep is the reference itself
        const std::size_t i = rng() % kColours;
        ASSERT_EQ(grays[i], imaging::ReferenceGray(RedOf(i), GreenOf(i), BlueOf(i))) << i;
    }

    std::size_t multiples = 0;
    for (std::size_t i = 0; i < kColours; ++i) {
        const std::uint32_t q = imaging::HundredfoldSum(RedOf(i), GreenOf(i), BlueOf(i));
        if (q % 100 == 0) {
            ++multiples;
        } else if (grays[i] != q / 100) {
            FAIL() << "colour " << i << ": " << int{grays[i]} << " instead of q / 100";
        }
    }
    EXPECT_EQ(multiples, 167832u);

#if LDBL_MANT_DIG == 64
    for (std::size_t i = 0; i < kColours; ++i) {
        // volatile: keep every step a separate, rounded extended operation.
        volatile long double s = static_cast<long double>(RedOf(i)) * 0.3L;
        s = s + static_cast<long double>(GreenOf(i)) * 0.59L;
        s = s + static_cast<long double>(BlueOf(i)) * 0.11L;
        if (static_cast<int>(s) != grays[i]) {
            FAIL() << "colour " << i << ": long double gives " << static_cast<int>(s);
        }
    }
#endif
}

// Every level there is: run where this build and processor have it, reported
// as skipped, with the reason, where not.
class KernelTest : public testing::TestWithParam<imaging::GrayKernelLevel> {
  protected:
    void SetUp() override {
        if (imaging::GrayRowKernelFor(GetParam()) != nullptr) {
            return;
        }
        [[maybe_unused]] const bool x86Level = GetParam() == imaging::GrayKernelLevel::Sse41 ||
                                               GetParam() == imaging::GrayKernelLevel::Avx2 ||
                                               GetParam() == imaging::GrayKernelLevel::Avx512;
#if defined(__x86_64__)
        const bool thisArchitecture = x86Level;
#elif defined(__aarch64__)
        const bool thisArchitecture = GetParam() == imaging::GrayKernelLevel::Neon;
#else
        const bool thisArchitecture = !x86Level && GetParam() != imaging::GrayKernelLevel::Neon;
#endif
        if (thisArchitecture) {
            GTEST_SKIP() << "this processor cannot run the "
                         << grayside::VectorLevelName(GetParam()) << " kernel";
        }
        GTEST_SKIP() << "the " << grayside::VectorLevelName(GetParam())
                     << " kernel is not built for this processor architecture";
    }
};

// Every kernel against the reference on all 2^24 colours, in one stream cut
// into rows of varying lengths, so that the row tails meet every kind of
// colour too.
TEST_P(KernelTest, AgreesWithTheReferenceOnAllColours) {
    const imaging::GrayRowKernel kernel = imaging::GrayRowKernelFor(GetParam());
    ASSERT_NE(kernel, nullptr);
    const std::vector<std::uint8_t> grays = ReferenceGrays();

    // In colour order the rounding-dependent colours lie at least 100 pixels
    // apart; packed together they also go through the kernels' code for
    // blocks with many of them.
    std::vector<std::uint8_t> packed;
    std::vector<std::uint8_t> packedGrays;
    for (std::size_t i = 0; i < kColours; ++i) {
        if (imaging::HundredfoldSum(RedOf(i), GreenOf(i), BlueOf(i)) % 100 == 0) {
            packed.insert(packed.end(), {BlueOf(i), GreenOf(i), RedOf(i)});
            packedGrays.push_back(grays[i]);
        }
    }

    std::vector<std::uint8_t> dense = packed;
    kernel(dense.data(), static_cast<std::int32_t>(packedGrays.size()), nullptr);
    for (std::size_t i = 0; i < packedGrays.size(); ++i) {
        const std::uint8_t* p = &dense[3 * i];
        if (p[0] != packedGrays[i] || p[1] != packedGrays[i] || p[2] != packedGrays[i]) {
            FAIL() << "rounding-dependent colour " << int{packed[3 * i + 2]} << ","
                   << int{packed[3 * i + 1]} << "," << int{packed[3 * i]} << ": " << int{p[0]}
                   << " instead of " << int{packedGrays[i]};
        }
    }

    std::vector<std::uint8_t> bytes = AllColours();
    std::size_t done = 0;
    for (std::size_t n = 0; done < kColours; ++n) {
        const std::size_t length = std::min<std::size_t>(4000 + (n * 7919) % 97, kColours - done);
        std::uint8_t* const row = bytes.data() + 3 * done;
        kernel(row, static_cast<std::int32_t>(length), row + 3 * length);
        done += length;
    }
    for (std::size_t i = 0; i < kColours; ++i) {
        const std::uint8_t* p = &bytes[3 * i];
        if (p[0] != grays[i] || p[1] != grays[i] || p[2] != grays[i]) {
            FAIL() << "colour " << i << ": " << int{p[0]} << "," << int{p[1]} << "," << int{p[2]}
                   << " instead of " << int{grays[i]};
        }
    }
}

// Each row in a heap block of exactly 3 * width bytes (so the sanitizer sees
// any access past it), mixing neutral grays, other rounding-dependent colours
// and random ones, for every width up to a few vector blocks, and for rows
// whose last chunk of blocks is shorter than the ones before (the kernels go
// through a row in chunks of 1024 or 2048 pixels).
TEST_P(KernelTest, RowsOfEveryShortWidth) {
    const imaging::GrayRowKernel kernel = imaging::GrayRowKernelFor(GetParam());
    ASSERT_NE(kernel, nullptr);
    std::mt19937 rng(1234);
    std::vector<std::int32_t> widths(200);
    std::iota(widths.begin(), widths.end(), 0);
    widths.insert(widths.end(), {512 + 40, 1024 + 69, 2048 + 600, 4096 + 1000});
    for (const std::int32_t width : widths) {
        for (int round = 0; round < 20; ++round) {
            const std::size_t size = 3 * static_cast<std::size_t>(width);
            auto row = std::make_unique<std::uint8_t[]>(size);
            for (std::size_t px = 0; px < size; px += 3) {
                const unsigned kind = rng() % 4;
                const auto v = static_cast<std::uint8_t>(rng());
                if (kind == 0) {  // neutral gray
                    row[px] = row[px + 1] = row[px + 2] = v;
                } else if (kind == 1) {  // (0, 10, 10)-like: q a multiple of 100
                    row[px + 2] = 0;
                    row[px + 1] = row[px] = static_cast<std::uint8_t>(10 * (v % 26));
                } else {
                    row[px] = static_cast<std::uint8_t>(rng());
                    row[px + 1] = static_cast<std::uint8_t>(rng());
                    row[px + 2] = v;
                }
            }
            std::vector<std::uint8_t> expected(row.get(), row.get() + size);
            for (std::size_t px = 0; px < size; px += 3) {
                const std::uint8_t g =
                    imaging::ReferenceGray(expected[px + 2], expected[px + 1], expected[px]);
                expected[px] = expected[px + 1] = expected[px + 2] = g;
            }
            kernel(row.get(), width, nullptr);
            ASSERT_EQ(std::vector<std::uint8_t>(row.get(), row.get() + size), expected)
                << "width " << width;
        }
    }
}

// Long runs of neutral grays (which the kernels may take as a run) broken by
// one other colour at every position of the row.
TEST_P(KernelTest, NeutralRunsBrokenAnywhere) {
    const imaging::GrayRowKernel kernel = imaging::GrayRowKernelFor(GetParam());
    ASSERT_NE(kernel, nullptr);
    std::mt19937 rng(77);
    const std::int32_t width = 6 * 32 + 7;
    for (std::int32_t odd = 0; odd < width; ++odd) {
        std::vector<std::uint8_t> row(3 * static_cast<std::size_t>(width));
        for (std::size_t x = 0; x < row.size(); x += 3) {
            const auto v = static_cast<std::uint8_t>(rng());
            row[x] = row[x + 1] = row[x + 2] = v;
        }
        std::uint8_t* other = &row[3 * static_cast<std::size_t>(odd)];
        if (odd % 2 == 0) {  // (0, 10 m, 10 m): depends on the rounding too
            const auto m = static_cast<std::uint8_t>(10 * (rng() % 26));
            other[0] = m;
            other[1] = m;
            other[2] = 0;
        } else {  // any colour but a neutral one
            other[0] = static_cast<std::uint8_t>(rng());
            other[1] = static_cast<std::uint8_t>(rng());
            other[2] = static_cast<std::uint8_t>(other[0] ^ 0x55);
        }
        std::vector<std::uint8_t> expected = row;
        for (std::size_t px = 0; px < expected.size(); px += 3) {
            const std::uint8_t g =
                imaging::ReferenceGray(expected[px + 2], expected[px + 1], expected[px]);
            expected[px] = expected[px + 1] = expected[px + 2] = g;
        }
        kernel(row.data(), width, nullptr);
        ASSERT_EQ(row, expected) << "other colour at pixel " << odd;
    }
}

// A row in the middle of a buffer filled with one colour that conversion
// changes in every byte, whichever way its bytes are read as a pixel: the row
// turns gray and nothing before or after it changes.
TEST_P(KernelTest, LeavesTheBytesAroundTheRow) {
    const imaging::GrayRowKernel kernel = imaging::GrayRowKernelFor(GetParam());
    ASSERT_NE(kernel, nullptr);
    constexpr std::uint8_t kCanary[3] = {0x10, 0x80, 0xF0};  // blue, green, red
    for (int shift = 0; shift < 3; ++shift) {
        const std::uint8_t b = kCanary[shift], g = kCanary[(shift + 1) % 3],
                           r = kCanary[(shift + 2) % 3];
        ASSERT_NE(imaging::ReferenceGray(r, g, b), b);
        ASSERT_NE(imaging::ReferenceGray(r, g, b), g);
        ASSERT_NE(imaging::ReferenceGray(r, g, b), r);
    }
    const std::uint8_t gray = imaging::ReferenceGray(kCanary[2], kCanary[1], kCanary[0]);
    constexpr std::size_t kBefore = 64;
    for (const std::int32_t width :
         {1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 127, 128, 129, 191, 192, 193}) {
        const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);
        std::vector<std::uint8_t> buffer(kBefore + rowBytes + 128);
        for (std::size_t i = 0; i < buffer.size(); ++i) {  // in step with the row's pixels
            buffer[i] = kCanary[(i + 3 - kBefore % 3) % 3];
        }
        const std::vector<std::uint8_t> before = buffer;
        // The next-row hint points at bytes that must stay as they are.
        kernel(buffer.data() + kBefore, width, buffer.data());
        for (std::size_t i = 0; i < buffer.size(); ++i) {
            const bool inRow = i >= kBefore && i < kBefore + rowBytes;
            ASSERT_EQ(buffer[i], inRow ? gray : before[i])
                << "width " << width << " byte " << i << (inRow ? " in row" : " outside row");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllLevels, KernelTest, testing::ValuesIn(imaging::kAllGrayKernelLevels),
                         [](const testing::TestParamInfo<imaging::GrayKernelLevel>& test) {
                             std::string name = grayside::VectorLevelName(test.param);
                             std::erase(name, '.');
                             return name;
                         });

TEST(Dispatch, ChoosesTheBestSupportedLevel) {
    const auto levels = imaging::SupportedGrayKernelLevels();
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.front(), imaging::GrayKernelLevel::Scalar);
    EXPECT_EQ(imaging::ChosenGrayKernelLevel(), levels.back());
    EXPECT_EQ(imaging::ChosenGrayRowKernel(), imaging::GrayRowKernelFor(levels.back()));
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi")) {
        EXPECT_EQ(imaging::ChosenGrayKernelLevel(), imaging::GrayKernelLevel::Avx512);
    } else if (__builtin_cpu_supports("avx2")) {
        EXPECT_EQ(imaging::ChosenGrayKernelLevel(), imaging::GrayKernelLevel::Avx2);
    }
    EXPECT_EQ(imaging::GrayRowKernelFor(imaging::GrayKernelLevel::Neon), nullptr);
#elif defined(__aarch64__)
    EXPECT_EQ(imaging::ChosenGrayKernelLevel(), imaging::GrayKernelLevel::Neon);
    EXPECT_EQ(imaging::GrayRowKernelFor(imaging::GrayKernelLevel::Avx2), nullptr);
#else
    EXPECT_EQ(imaging::GrayRowKernelFor(imaging::GrayKernelLevel::Avx2), nullptr);
    EXPECT_EQ(imaging::GrayRowKernelFor(imaging::GrayKernelLevel::Neon), nullptr);
#endif
}

}  // namespace
