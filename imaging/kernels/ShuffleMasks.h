#pragma once

// Byte-shuffle masks of the vector kernels. A block of 16 pixels is 48 bytes,
// three 16-byte chunks; the kernels regroup it into byte pairs for a
// multiply-add: (green, red) and (blue, 0) for pixels 0-7 (from chunks 0 and 1)
// and for pixels 8-15 (from chunks 1 and 2). After the arithmetic the 16 gray
// bytes are spread back into three chunks of blue, green, red.

#include <cstdint>

namespace imaging::kernels {

struct ByteMask {
    alignas(16) std::uint8_t bytes[16];
};

inline constexpr std::uint8_t kZeroByte = 0x80;  // a shuffle index that yields 0

// Source byte (0 to 47) of output byte i of a pair vector, or -1 for a zero.
constexpr int GreenRedSource(int half, int i) {
    return 3 * (half * 8 + i / 2) + 1 + i % 2;
}
constexpr int BlueSource(int half, int i) {
    return i % 2 != 0 ? -1 : 3 * (half * 8 + i / 2);
}

// The part of a pair vector that comes from one chunk.
template <typename Source>
constexpr ByteMask FromChunk(int chunk, int half, Source source) {
    ByteMask m{};
    for (int i = 0; i < 16; ++i) {
        const int s = source(half, i);
        m.bytes[i] = (s >= 0 && s / 16 == chunk) ? static_cast<std::uint8_t>(s % 16) : kZeroByte;
    }
    return m;
}

// Output chunk `chunk` of the spread: byte i repeats gray byte (16 chunk + i) / 3.
constexpr ByteMask Spread(int chunk) {
    ByteMask m{};
    for (int i = 0; i < 16; ++i) {
        m.bytes[i] = static_cast<std::uint8_t>((16 * chunk + i) / 3);
    }
    return m;
}

// 0xFF on the red bytes of chunk `chunk`, 0 elsewhere.
constexpr ByteMask RedBytes(int chunk) {
    ByteMask m{};
    for (int i = 0; i < 16; ++i) {
        m.bytes[i] = (16 * chunk + i) % 3 == 2 ? 0xFF : 0;
    }
    return m;
}

inline constexpr ByteMask kGreenRedLow0 = FromChunk(0, 0, GreenRedSource);
inline constexpr ByteMask kGreenRedLow1 = FromChunk(1, 0, GreenRedSource);
inline constexpr ByteMask kBlueLow0 = FromChunk(0, 0, BlueSource);
inline constexpr ByteMask kBlueLow1 = FromChunk(1, 0, BlueSource);
inline constexpr ByteMask kGreenRedHigh1 = FromChunk(1, 1, GreenRedSource);
inline constexpr ByteMask kGreenRedHigh2 = FromChunk(2, 1, GreenRedSource);
inline constexpr ByteMask kBlueHigh1 = FromChunk(1, 1, BlueSource);
inline constexpr ByteMask kBlueHigh2 = FromChunk(2, 1, BlueSource);
inline constexpr ByteMask kSpread0 = Spread(0);
inline constexpr ByteMask kSpread1 = Spread(1);
inline constexpr ByteMask kSpread2 = Spread(2);
inline constexpr ByteMask kRedBytes0 = RedBytes(0);
inline constexpr ByteMask kRedBytes1 = RedBytes(1);
inline constexpr ByteMask kRedBytes2 = RedBytes(2);

// Byte j gets bit (j % 8) of a 16-bit mask: which mask byte, and which bit.
inline constexpr ByteMask kBitByte = {{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}};
inline constexpr ByteMask kBitOfByte = {{1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128}};

// Weights as multiply-add byte pairs: (green, red) times (59, 30), (blue, 0) times (11, 0).
inline constexpr std::int16_t kGreenRedWeights = 59 | (30 << 8);
inline constexpr std::int16_t kBlueWeights = 11;

}  // namespace imaging::kernels
