#pragma once

// The one algorithm of every vector row kernel, written once over a thin
// layer of a processor's vector operations (a "target": TargetX86.h,
// TargetNeon.h). Per block of Target::kPixels pixels:
//
//   q = 30 R + 59 G + 11 B for each pixel (16-bit lanes), k = q / 100;
//   where q is a multiple of 100 (a "hit", about 1 pixel in 100) the exact
//   value may be k - 1: a lone hit is corrected without a branch; blocks with
//   several hits take neutral grays from a 256-bit lookup and others from the
//   table, one by one. k goes back into all three bytes of each pixel.
//
// Internal linkage on purpose, like everything the kernels share: each kernel
// file instantiates this for its own instruction set.

#include <cstddef>
#include <cstdint>

#include "imaging/kernels/PixelGray.h"

namespace imaging::kernels {
namespace {

// How far ahead of the block being converted the kernels ask for memory. The
// hardware prefetcher alone leaves the loop waiting, most of all at the start
// of each row when rows are visited bottom-up (the next row lies below in
// memory); so once the distance reaches past the row's end it goes on into
// the row the caller names as the next one.
inline constexpr std::size_t kPrefetchDistance = 2048;
inline constexpr std::size_t kCacheLine = 64;

class RowPrefetcher {
  public:
    RowPrefetcher(const std::uint8_t* row, std::size_t rowBytes, const std::uint8_t* nextRow)
        : row_(reinterpret_cast<std::uintptr_t>(row)),
          end_(row_ + rowBytes),
          // Addresses only, never dereferenced: a wrong guess costs a wasted
          // prefetch, never a fault.
          next_(nextRow != nullptr ? reinterpret_cast<std::uintptr_t>(nextRow) : row_) {}

    // Asks for the `lines` cache lines kPrefetchDistance bytes past `at`.
    void Ahead(const std::uint8_t* at, std::size_t lines) const {
        for (std::size_t i = 0; i < lines; ++i) {
            std::uintptr_t target =
                reinterpret_cast<std::uintptr_t>(at) + kPrefetchDistance + i * kCacheLine;
            target = target < end_ ? target : next_ + (target - end_);
            __builtin_prefetch(reinterpret_cast<const void*>(target), 1);
        }
    }

  private:
    std::uintptr_t row_;
    std::uintptr_t end_;
    std::uintptr_t next_;
};

// The corrections of a block with several hits, as -1 (0xFF) on the bytes of
// the pixels that come out one darker than k.
template <typename Target>
typename Target::Bytes SeveralHitsCorrection(const Target& t, const std::uint8_t* block,
                                             const typename Target::Pixels& pixels,
                                             typename Target::Bytes gray, std::uint32_t hits) {
    // Every neutral gray is a hit; whether it comes out darker depends on its
    // value alone.
    const typename Target::Bytes neutral = t.NeutralMask(pixels);
    const std::uint32_t neutralHits = t.BitsOf(neutral);
    typename Target::Bytes minusOne = t.Zero();
    if (neutralHits != 0) {
        minusOne = t.And(t.DarkerAsNeutral(gray), neutral);
    }
    const std::uint32_t others = hits & ~neutralHits;
    if (others != 0) {
        minusOne = t.Or(minusOne, t.MaskOfBits(ScalarCorrections(block, others)));
    }
    return minusOne;
}

template <typename Target>
void ConvertRowWith(std::uint8_t* row, std::int32_t width, const std::uint8_t* nextRow) {
    constexpr std::int32_t kPixels = Target::kPixels;
    constexpr std::size_t kBlockBytes = 3 * std::size_t{kPixels};
    constexpr std::size_t kLinesPerBlock = (kBlockBytes + kCacheLine - 1) / kCacheLine;
    const Target t;
    const RowPrefetcher prefetcher(row, 3 * static_cast<std::size_t>(width), nextRow);
    std::uint8_t* p = row;
    std::int32_t left = width;
    for (; left >= kPixels; left -= kPixels, p += kBlockBytes) {
        prefetcher.Ahead(p, kLinesPerBlock);
        const typename Target::Pixels pixels = t.Load(p);
        const typename Target::Words q = t.Hundredfold(pixels);
        const typename Target::Words k = t.DivideBy100(q);
        typename Target::Bytes gray = t.Narrow(k);
        const std::uint32_t hits = t.BitsOf(t.EqualWords(t.Times100(k), q));
        gray = t.Add(gray, t.MinusOneAt(LoneDarkerPixel(p, hits, kPixels - 1)));
        if ((hits & (hits - 1)) != 0) {
            gray = t.Add(gray, SeveralHitsCorrection(t, p, pixels, gray, hits));
        }
        t.Store(p, gray);
    }
    ConvertPixelsScalar(p, left);
}

}  // namespace
}  // namespace imaging::kernels
