#pragma once

#include <bit>
#include <cstdint>

namespace imaging {

// Just enough unsigned 128-bit arithmetic for the exact extended-format
// emulation, in plain 64-bit operations so it behaves the same on every
// processor and compiler.
struct UInt128 {
    std::uint64_t hi = 0;
    std::uint64_t lo = 0;
    friend constexpr bool operator==(const UInt128&, const UInt128&) = default;
};

constexpr bool Less(UInt128 a, UInt128 b) {
    return a.hi < b.hi || (a.hi == b.hi && a.lo < b.lo);
}

constexpr UInt128 Add(UInt128 a, UInt128 b) {
    const std::uint64_t lo = a.lo + b.lo;
    return {a.hi + b.hi + (lo < a.lo ? 1u : 0u), lo};
}

// a - b for a >= b.
constexpr UInt128 Subtract(UInt128 a, UInt128 b) {
    return {a.hi - b.hi - (a.lo < b.lo ? 1u : 0u), a.lo - b.lo};
}

// Shifts by 0 to 127 bits.
constexpr UInt128 ShiftLeft(UInt128 a, int n) {
    if (n == 0) {
        return a;
    }
    if (n >= 64) {
        return {a.lo << (n - 64), 0};
    }
    return {(a.hi << n) | (a.lo >> (64 - n)), a.lo << n};
}

constexpr UInt128 ShiftRight(UInt128 a, int n) {
    if (n == 0) {
        return a;
    }
    if (n >= 64) {
        return {0, a.hi >> (n - 64)};
    }
    return {a.hi >> n, (a.lo >> n) | (a.hi << (64 - n))};
}

// The lowest n bits of a (n from 0 to 128).
constexpr UInt128 LowBits(UInt128 a, int n) {
    if (n >= 128) {
        return a;
    }
    if (n >= 64) {
        return {n == 64 ? 0 : a.hi & ((std::uint64_t{1} << (n - 64)) - 1), a.lo};
    }
    return {0, n == 0 ? 0 : a.lo & ((std::uint64_t{1} << n) - 1)};
}

constexpr int BitLength(std::uint64_t v) {
    return static_cast<int>(std::bit_width(v));
}

constexpr int BitLength(UInt128 a) {
    return a.hi != 0 ? 64 + BitLength(a.hi) : BitLength(a.lo);
}

// The full product of two 64-bit values, from 32-bit halves.
constexpr UInt128 Multiply(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t aLo = a & 0xFFFFFFFFu, aHi = a >> 32;
    const std::uint64_t bLo = b & 0xFFFFFFFFu, bHi = b >> 32;
    const std::uint64_t ll = aLo * bLo;
    const std::uint64_t lh = aLo * bHi;
    const std::uint64_t hl = aHi * bLo;
    const std::uint64_t hh = aHi * bHi;
    const std::uint64_t mid = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
    return {hh + (lh >> 32) + (hl >> 32) + (mid >> 32), (mid << 32) | (ll & 0xFFFFFFFFu)};
}

struct DivisionResult {
    UInt128 quotient;
    std::uint32_t remainder = 0;
};

// Long division by a divisor below 2^32, one 32-bit digit at a time.
constexpr DivisionResult Divide(UInt128 a, std::uint32_t divisor) {
    const std::uint64_t digits[4] = {a.hi >> 32, a.hi & 0xFFFFFFFFu, a.lo >> 32,
                                     a.lo & 0xFFFFFFFFu};
    std::uint64_t q[4] = {};
    std::uint64_t rem = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint64_t cur = (rem << 32) | digits[i];
        q[i] = cur / divisor;
        rem = cur % divisor;
    }
    return {{(q[0] << 32) | q[1], (q[2] << 32) | q[3]}, static_cast<std::uint32_t>(rem)};
}

}  // namespace imaging
