#pragma once

// The one algorithm of every vector row kernel, written once over a thin
// layer of a processor's vector operations (a "target": TargetX86.h,
// TargetNeon.h). Per block of Target::kPixels pixels:
//
//   q = 30 R + 59 G + 11 B for each pixel (16-bit lanes), k = q / 100;
//   where q is a multiple of 100 (a "hit", about 1 pixel in 100) the exact
//   value may be k - 1: neutral grays in blocks with many hits from a
//   256-bit lookup, every other hit from the table. k goes back into all
//   three bytes of each pixel.
//
// Internal linkage on purpose, like everything the kernels share: each kernel
// file instantiates this for its own instruction set.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "imaging/kernels/PixelGray.h"

namespace imaging::kernels {
namespace {

// How far ahead of the block being converted the kernels ask for memory. The
// hardware prefetcher alone leaves the loop waiting, most of all at the start
// of each row when rows are visited bottom-up (the next row lies below in
// memory); so once the distance reaches past the row's end it goes on into
// the row the caller names as the next one. The distance covers the memory's
// latency at the speed of the fastest kernel, and carries memory through
// stretches of blocks that take longer than their bytes take to arrive, as the
// runs of hits in smooth pictures do (the figures behind it: docs/kernels.md).
inline constexpr std::size_t kPrefetchDistance = 20480;
inline constexpr std::size_t kCacheLine = 64;

// A row goes in chunks of blocks: about 6 KiB of pixels, small enough that a
// chunk is still in the first-level cache when its last pass writes it, and
// at most 64 blocks, whose blocks with hits are the bits of one word (other
// sizes measured: docs/kernels.md).
inline constexpr std::size_t kChunkBytes = 6144;
inline constexpr std::size_t kMostChunkBlocks = 64;

// A block with more hits than this corrects its neutral grays in the vector
// pass; fewer are left to the table. Colour pictures with many hits (a few in
// a hundred pixels) have blocks of four or five now and then, and as many
// branches the other way cost more than their look-ups.
inline constexpr int kFewHits = 5;

template <typename Bits>
inline bool ManyHits(Bits bits) {
    return std::popcount(bits) > kFewHits;
}

// Three passes per chunk:
//  1. the vector arithmetic for every block, into a small buffer of gray bytes
//     (blocks with many hits correct their neutral grays there too) and the
//     block's hits left as bits;
//  2. the blocks with hits left, found from a word with a bit per block that
//     pass 1 sets, and their hits one by one through the table, from the
//     pixels, which are still as they were;
//  3. the gray bytes spread back into the pixels.
// This keeps the table look-ups out of the vector loop's way: a hit is rare,
// and in the vector loop it would cost every block a long chain of dependent
// scalar work. (What pass 2 costs, and the other forms of it tried:
// docs/kernels.md.)
template <typename Target>
void ConvertRowWith(std::uint8_t* row, std::int32_t width, const std::uint8_t* nextRow) {
    constexpr std::int32_t kPixels = Target::kPixels;
    constexpr std::size_t kBlockBytes = 3 * std::size_t{kPixels};
    constexpr std::size_t kLinesPerBlock = (kBlockBytes + kCacheLine - 1) / kCacheLine;
    constexpr auto kChunkBlocks = static_cast<std::int32_t>(
        kChunkBytes / kBlockBytes < kMostChunkBlocks ? kChunkBytes / kBlockBytes
                                                     : kMostChunkBlocks);
    const Target t;
    // A bit per pixel of a block.
    using Bits = decltype(t.BitsOf(std::declval<typename Target::Bytes>()));
    static_assert(sizeof(Bits) * 8 >= std::size_t{kPixels});
    // Addresses only, never dereferenced: a wrong guess costs a wasted
    // prefetch, never a fault.
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);
    const std::uintptr_t rowEnd = reinterpret_cast<std::uintptr_t>(row) + rowBytes;
    // Never more than a row ahead: past the end of the next row lies memory
    // that is not next, and the start of the next row would never be asked
    // for (measured: 4000 x 4000 pictures bottom-up, 12000-byte rows, about a
    // tenth faster than with the full distance).
    const std::size_t prefetchDistance =
        rowBytes < kPrefetchDistance ? rowBytes : kPrefetchDistance;
    const std::uintptr_t next =
        reinterpret_cast<std::uintptr_t>(nextRow != nullptr ? nextRow : row);
    const auto ahead = [rowEnd, next](const std::uint8_t* block, std::size_t distance) {
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(block) + distance;
        return reinterpret_cast<const void*>(at < rowEnd ? at : next + (at - rowEnd));
    };

    alignas(64) std::uint8_t grays[static_cast<std::size_t>(kChunkBlocks * kPixels)];
    Bits hitsLeft[static_cast<std::size_t>(kChunkBlocks)];
    std::uint8_t* p = row;
    std::int32_t left = width;
    while (left >= kPixels) {
        const std::int32_t blocks = left / kPixels < kChunkBlocks ? left / kPixels : kChunkBlocks;
        // Bit b set when block b has hits left: kept in a register, so that
        // pass 2 needs no second look at the blocks' words (a vector load of
        // words just stored one by one waits for them to reach the cache) and
        // no branch in pass 1 depends on whether a block has any.
        std::uint64_t blocksWithHits = 0;
        // Unrolled: the loops' own counting and branching are a good share of
        // the work per block (measured: a few per cent faster).
#pragma GCC unroll 8
        for (std::int32_t b = 0; b < blocks; ++b) {
            const std::uint8_t* block = p + static_cast<std::size_t>(b) * kBlockBytes;
            // The prefetches stay in the loops themselves: in a function of its
            // own the compiler may take one for a call without effect and drop
            // it. A block's first line is asked for here, any further ones in
            // pass 3, so that memory keeps getting requests while pass 3 runs
            // (measured: random pictures far larger than the cache about 4 %
            // faster than with all of them here).
            __builtin_prefetch(ahead(block, prefetchDistance));
            const typename Target::Pixels pixels = t.Load(block);
            const typename Target::Words q = t.Hundredfold(pixels);
            const typename Target::Words k = t.DivideBy100(q);
            typename Target::Bytes gray = t.Narrow(k);
            Bits hits = t.EqualWordBits(t.Times100(k), q);
            if (ManyHits(hits)) {
                // Many hits, as in a gray picture: every neutral gray is one,
                // and whether it comes out darker depends on its value alone.
                const typename Target::Bytes neutral = t.NeutralMask(pixels);
                gray = t.Add(gray, t.And(t.DarkerAsNeutral(gray), neutral));
                hits &= ~t.BitsOf(neutral);
            }
            t.StoreGrays(grays + b * kPixels, gray);
            hitsLeft[b] = hits;
            blocksWithHits |= std::uint64_t{hits != 0} << b;
        }
        for (std::uint64_t withHits = blocksWithHits; withHits != 0; withHits &= withHits - 1) {
            const int b = std::countr_zero(withHits);
            const std::uint8_t* block = p + static_cast<std::size_t>(b) * kBlockBytes;
            std::uint8_t* blockGrays = grays + b * kPixels;
            // A block is here because it has a hit: the first needs no test
            // (measured: a few per cent faster on random pictures).
            Bits hits = hitsLeft[b];
            do {
                const int i = std::countr_zero(hits);
                blockGrays[i] = static_cast<std::uint8_t>(blockGrays[i] -
                                                          CorrectionBit(ReadPixel(block + 3 * i)));
                hits &= hits - 1;
            } while (hits != 0);
        }
#pragma GCC unroll 8
        for (std::int32_t b = 0; b < blocks; ++b) {
            std::uint8_t* block = p + static_cast<std::size_t>(b) * kBlockBytes;
            for (std::size_t line = 1; line < kLinesPerBlock; ++line) {
                __builtin_prefetch(ahead(block, prefetchDistance + line * kCacheLine));
            }
            t.Store(block, t.LoadGrays(grays + b * kPixels));
        }
        p += static_cast<std::size_t>(blocks) * kBlockBytes;
        left -= blocks * kPixels;
    }
    ConvertPixelsScalar(p, left);
}

}  // namespace
}  // namespace imaging::kernels
