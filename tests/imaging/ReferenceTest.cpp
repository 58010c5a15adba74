// The exact reference on its own: the 128-bit helper, the weights it derives
// and the facts about which colours depend on the extended rounding.

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <random>

#include "imaging/ExtendedReference.h"
#include "imaging/GrayTables.h"
#include "imaging/UInt128.h"

namespace {

using imaging::Extended;
using imaging::UInt128;

#if defined(__SIZEOF_INT128__)
// The compiler's own 128-bit type, an extension of GCC and Clang.
__extension__ typedef unsigned __int128 Native128;

Native128 Wide(UInt128 v) {
    return (static_cast<Native128>(v.hi) << 64) | v.lo;
}

TEST(UInt128, AgreesWithTheCompilersType) {
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t a = rng() >> (rng() % 64), b = rng() >> (rng() % 64);
        const UInt128 x{rng() >> (rng() % 64), rng()};
        const UInt128 y{rng() >> (rng() % 64), rng()};
        const int n = static_cast<int>(rng() % 128);
        ASSERT_EQ(Wide(imaging::Multiply(a, b)), static_cast<Native128>(a) * b);
        ASSERT_EQ(Wide(imaging::Add(x, y)), Wide(x) + Wide(y));
        ASSERT_EQ(Wide(imaging::ShiftLeft(x, n)), Wide(x) << n);
        ASSERT_EQ(Wide(imaging::ShiftRight(x, n)), Wide(x) >> n);
        ASSERT_EQ(Wide(imaging::LowBits(x, n)), Wide(x) & ((static_cast<Native128>(1) << n) - 1));
        ASSERT_EQ(imaging::Less(x, y), Wide(x) < Wide(y));
        const auto divisor = static_cast<std::uint32_t>(rng() % 1000 + 1);
        const imaging::DivisionResult d = imaging::Divide(x, divisor);
        ASSERT_EQ(Wide(d.quotient), Wide(x) / divisor);
        ASSERT_EQ(d.remainder, static_cast<std::uint32_t>(Wide(x) % divisor));
    }
}
#endif

struct WeightCase {
    const char* name;
    Extended weight;
    std::uint32_t numerator, denominator;
    long double native;
};

const WeightCase kWeights[] = {
    {"red", imaging::kRedWeight, 3, 10, 0.3L},
    {"green", imaging::kGreenWeight, 59, 100, 0.59L},
    {"blue", imaging::kBlueWeight, 11, 100, 0.11L},
};

// |significand * denominator - numerator * 2^-exponent| <= denominator / 2,
// i.e. no other 64-bit significand lies closer to the decimal.
TEST(ExtendedWeights, AreTheNearestExtendedValues) {
    for (const WeightCase& c : kWeights) {
        SCOPED_TRACE(c.name);
        EXPECT_GE(c.weight.significand, std::uint64_t{1} << 63);
        const UInt128 scaled = imaging::Multiply(c.weight.significand, c.denominator);
        const UInt128 exact = imaging::ShiftLeft(UInt128{0, c.numerator}, -c.weight.exponent);
        const UInt128 diff = imaging::Less(scaled, exact) ? imaging::Subtract(exact, scaled)
                                                          : imaging::Subtract(scaled, exact);
        EXPECT_FALSE(imaging::Less(UInt128{0, c.denominator / 2}, diff));
    }
}

#if LDBL_MANT_DIG == 64
// Where long double is the extended format, the compiler's own rounding of the
// decimal literals must give the same weights.
TEST(ExtendedWeights, MatchTheNativeExtendedLiterals) {
    for (const WeightCase& c : kWeights) {
        SCOPED_TRACE(c.name);
        std::uint64_t significand = 0;
        std::uint16_t signAndExponent = 0;
        std::memcpy(&significand, &c.native, sizeof significand);
        std::memcpy(&signAndExponent, reinterpret_cast<const char*>(&c.native) + 8, 2);
        EXPECT_EQ(c.weight.significand, significand);
        EXPECT_EQ(c.weight.exponent, (signAndExponent & 0x7FFF) - 16383 - 63);
    }
}
#endif

TEST(ExtendedArithmetic, RoundsToNearestWithTiesToEven) {
    constexpr std::uint64_t top = std::uint64_t{1} << 63;
    // 65-bit values: one bit to drop.
    EXPECT_EQ(imaging::RoundToExtended({1, 1}, 0), (Extended{top, 1}));      // tie, stays even
    EXPECT_EQ(imaging::RoundToExtended({1, 3}, 0), (Extended{top | 2, 1}));  // tie, up to even
    EXPECT_EQ(imaging::RoundToExtended({1, 2}, 0), (Extended{top | 1, 1}));  // exact
    EXPECT_EQ(imaging::RoundToExtended({1, ~std::uint64_t{0}}, 0), (Extended{top, 2}));  // carry
    EXPECT_EQ(imaging::RoundToExtended({0, 5}, 3), (Extended{std::uint64_t{5} << 61, -58}));
    EXPECT_EQ(imaging::RoundToExtended({}, 3), Extended{});

    const Extended one{top, -63};
    const Extended halfUlp{top, -127};           // 2^-64, half a unit of 1's last place
    const Extended aboveHalfUlp{top | 1, -127};  // 2^-64 + 2^-127
    const Extended oneAndUlp{top | 1, -63};
    EXPECT_EQ(imaging::ExtendedSum(one, halfUlp), one);                             // tie, even
    EXPECT_EQ(imaging::ExtendedSum(oneAndUlp, halfUlp), (Extended{top | 2, -63}));  // tie, up
    // Only the far-away last bit of the addend breaks the tie.
    EXPECT_EQ(imaging::ExtendedSum(one, aboveHalfUlp), oneAndUlp);
    EXPECT_EQ(imaging::ExtendedSum(Extended{top, -200}, one), one);
    EXPECT_EQ(imaging::ExtendedSum(Extended{}, one), one);
}

struct ColourCase {
    std::uint8_t red, green, blue, gray;
};

// The cases that pin the arithmetic down (ConvertToGrayscale's test runs the
// first six through the conversion).
const ColourCase kColours[] = {
    {255, 255, 255, 255}, {0, 0, 0, 0},   {255, 0, 0, 76},  {0, 255, 0, 150},
    {0, 0, 255, 28},      {0, 10, 10, 6}, {10, 10, 10, 10}, {7, 7, 7, 6},
};

TEST(ReferenceGray, KnownColours) {
    for (const ColourCase& c : kColours) {
        EXPECT_EQ(imaging::ReferenceGray(c.red, c.green, c.blue), c.gray)
            << int{c.red} << "," << int{c.green} << "," << int{c.blue};
    }
}

// Only multiples of 100 depend on the rounding: 167,832 colours, 27,809 of
// them one step darker than q / 100. (That every other colour gives q / 100
// is checked by the exhaustive test.)
TEST(ReferenceGray, CountsOfTheRoundingDependentColours) {
    int multiples = 0, darker = 0, tableBits = 0;
    for (int r = 0; r < 256; ++r) {
        for (int g = 0; g < 256; ++g) {
            for (int b = 0; b < 256; ++b) {
                const auto R = static_cast<std::uint8_t>(r), G = static_cast<std::uint8_t>(g),
                           B = static_cast<std::uint8_t>(b);
                const std::uint32_t q = imaging::HundredfoldSum(R, G, B);
                if (q % 100 != 0) {
                    continue;
                }
                ++multiples;
                const std::uint32_t v = imaging::ReferenceGray(R, G, B);
                darker += v + 1 == q / 100 ? 1 : 0;
                ASSERT_TRUE(v == q / 100 || v + 1 == q / 100) << r << "," << g << "," << b;
            }
        }
    }
    for (const std::uint8_t bits : imaging::kGrayCorrectionBits) {
        tableBits += std::popcount(bits);
    }
    EXPECT_EQ(multiples, 167832);
    EXPECT_EQ(darker, 27809);
    EXPECT_EQ(tableBits, 27809);
}

}  // namespace
