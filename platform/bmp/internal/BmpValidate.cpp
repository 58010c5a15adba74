/*
 * Decides whether a picture can be decoded and works out where its parts lie, before any pixel
 * memory is allocated. PlanLayout passes one BmpLayout through a chain of steps, each filling in
 * fields that later ones rely on: the path and depth lead to the byte counts, and the pixel offset
 * bounds the colour table. The first failed check throws, so the order of the steps also settles
 * which reason is reported for a file with several faults. Limits are tested before the
 * subtractions that depend on them, which keeps the unsigned arithmetic from wrapping.
 */
#include "platform/bmp/internal/BmpValidate.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "platform/bmp/BmpError.h"

namespace {

[[noreturn]] void Refuse(BmpReason reason) {
    throw BmpError(reason);
}

bool IsIndexedDepth(int bits) {
    return bits == 1 || bits == 2 || bits == 4 || bits == 8;
}

bool IsUncompressedDepth(int bits) {
    return IsIndexedDepth(bits) || bits == 16 || bits == 24 || bits == 32;
}

// The same code can mean different things under different headers, so the header size is tested
// before the depth. Code 4 with 24 bits gives Rle24 under the 64-byte header, but under the
// 40-byte one it is refused for its compression, whatever the depth. Headers of 12 and 16 bytes
// carry no code and arrive here as uncompressed.
PixelPath ChoosePath(const BmpInfoHeader& info) {
    const int bits = info.bitCount;
    const bool os2 = info.size == kOs2HeaderSize;
    switch (info.compression) {
        case kCompressionNone:
            if (!IsUncompressedDepth(bits)) {
                Refuse(BmpReason::BitCount);
            }
            return PixelPath::Uncompressed;
        case kCompressionRle8:
            if (bits != 8) {
                Refuse(BmpReason::DepthForCompression);
            }
            return PixelPath::Rle8;
        case kCompressionRle4:
            if (bits != 4) {
                Refuse(BmpReason::DepthForCompression);
            }
            return PixelPath::Rle4;
        case kCompressionBitFields:
            if (os2) {
                Refuse(BmpReason::Compression);  // under the 64-byte header this is Huffman coding
            }
            if (bits != 16 && bits != 32) {
                Refuse(BmpReason::DepthForCompression);
            }
            return PixelPath::BitFields;
        case kCompressionRle24:
            if (!os2) {
                Refuse(BmpReason::Compression);  // otherwise JPEG data
            }
            if (bits != 24) {
                Refuse(BmpReason::DepthForCompression);
            }
            return PixelPath::Rle24;
        case kCompressionAlphaBitFields:
            if (os2) {
                Refuse(BmpReason::Compression);
            }
            if (bits != 16 && bits != 32) {
                Refuse(BmpReason::DepthForCompression);
            }
            return PixelPath::BitFields;
        default:
            Refuse(BmpReason::Compression);
    }
}

// True when the set bits of `mask` form one run (and there is at least one).
bool IsContiguousMask(std::uint32_t mask) {
    // Zero has to leave early: countr_zero would give 32, and shifting a 32-bit value by 32 is
    // undefined.
    if (mask == 0) {
        return false;
    }
    // With the trailing zeros gone, a single run is all ones, and adding one clears every bit of
    // it. 0x07E0 becomes 0x3F, and 0x3F & 0x40 is 0; 0x0A becomes 5, and 5 & 6 is 4, so it fails.
    // A full 32-bit mask wraps to 0 and passes.
    const std::uint32_t shifted = mask >> std::countr_zero(mask);
    return (shifted & (shifted + 1)) == 0;
}

// Red, green and blue must each be present, while an alpha mask of zero is accepted as no alpha.
// No two masks may share a bit, and at 16 bits per pixel none may reach above bit 15.
void CheckMasks(const TChannelMasks& masks, int bits) {
    const std::uint32_t colour[] = {masks.red, masks.green, masks.blue};
    std::uint32_t seen = 0;
    for (const std::uint32_t mask : colour) {
        if (!IsContiguousMask(mask) || (mask & seen) != 0) {
            Refuse(BmpReason::Masks);
        }
        seen |= mask;
    }
    if (masks.alpha != 0 && (!IsContiguousMask(masks.alpha) || (masks.alpha & seen) != 0)) {
        Refuse(BmpReason::Masks);
    }
    seen |= masks.alpha;
    if (bits == 16 && (seen & 0xFFFF0000u) != 0) {
        Refuse(BmpReason::Masks);
    }
}

}  // namespace

void CheckFileHeader(const BmpFileHeader& header) {
    if (header.signature[0] != 'B' || header.signature[1] != 'M') {
        Refuse(BmpReason::Signature);
    }
}

namespace {

bool IsRle(PixelPath path) {
    return path == PixelPath::Rle8 || path == PixelPath::Rle4 || path == PixelPath::Rle24;
}

// Size, depth and path.
void PlanPicture(const BmpInfoHeader& info, BmpLayout& layout) {
    if (info.planes != 1) {
        Refuse(BmpReason::Planes);
    }
    if (info.width <= 0 || info.width > std::numeric_limits<std::int32_t>::max()) {
        Refuse(BmpReason::Width);
    }
    // The lowest 32-bit value is refused along with zero because its magnitude, 2147483648, does
    // not fit the positive int32 height stored below.
    if (info.height == 0 || info.height <= std::numeric_limits<std::int32_t>::min()) {
        Refuse(BmpReason::Height);
    }
    // This also vets the depth, so PlanBudget computes row sizes only for depths that some path
    // accepts.
    layout.path = ChoosePath(info);
    layout.bitsPerPixel = info.bitCount;
    layout.width = static_cast<std::int32_t>(info.width);
    layout.topDown = info.height < 0;
    layout.height = static_cast<std::int32_t>(layout.topDown ? -info.height : info.height);
    // The run-length walk counts rows from the bottom and its bitmap is created bottom-up, so it
    // has no way to honour a top-down height.
    if (IsRle(layout.path) && layout.topDown) {
        Refuse(BmpReason::TopDownRle);
    }
}

// What the picture will cost, checked before anything is allocated. Both
// products fit in 64 bits (under 2^33 bytes a row, under 2^31 rows); their sum
// may not, hence the check in two steps.
void PlanBudget(std::uint64_t maxBytes, BmpLayout& layout) {
    const auto rows = static_cast<std::uint64_t>(layout.height);
    layout.bitmapBytes = TBitmap::StrideFor(layout.width, layout.bitsPerPixel) * rows;
    layout.rgb24Bytes = TBitmap::StrideFor(layout.width, 24) * rows;
    // Where size_t is 32 bits wide, a larger maxBytes is lowered to what one size can express.
    const std::uint64_t allowed =
        std::min<std::uint64_t>(maxBytes, std::numeric_limits<std::size_t>::max());
    // The subtraction is reached only when the bitmap alone fits, so it cannot wrap. With 1000
    // allowed, a bitmap of 600 leaves 400, and a 24-bit form of 500 is refused with 1100 as the
    // amount needed.
    if (layout.bitmapBytes > allowed || layout.rgb24Bytes > allowed - layout.bitmapBytes) {
        const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
        // The reported need stops at the largest 64-bit value instead of wrapping round to a
        // small, misleading number.
        const std::uint64_t needed = layout.rgb24Bytes > most - layout.bitmapBytes
                                         ? most
                                         : layout.bitmapBytes + layout.rgb24Bytes;
        throw BmpError(needed, allowed);
    }
}

void PlanMasks(const BmpInfoHeader& info, BmpLayout& layout) {
    if (layout.bitsPerPixel != 16 && layout.bitsPerPixel != 32) {
        return;
    }
    // Masks that a larger header states are ignored unless the compression code calls for them;
    // plain 16 and 32-bit pixels get the defaults.
    if (layout.path != PixelPath::BitFields) {
        layout.masks = DefaultChannelMasks(layout.bitsPerPixel);
        return;
    }
    if (info.masksCut) {
        return;  // none to check: the file is refused as cut after the other values
    }
    if (!info.masks) {
        Refuse(BmpReason::Masks);
    }
    layout.masks = *info.masks;
    CheckMasks(layout.masks, layout.bitsPerPixel);
}

// The colour table lies between the headers and the pixels; entries that
// would reach into the pixels are not part of it.
void PlanPalette(const BmpInfoHeader& info, std::uint64_t sourceSize, BmpLayout& layout) {
    if (!IsIndexedDepth(layout.bitsPerPixel)) {
        return;
    }
    const std::uint32_t full = std::uint32_t{1} << layout.bitsPerPixel;
    // A stated count of zero, or one above the depth's range, means the full table: at 8 bits both
    // 0 and 300 give 256.
    std::uint32_t entries = info.colorsUsed != 0 && info.colorsUsed < full ? info.colorsUsed : full;
    layout.paletteEntrySize = info.size == kCoreHeaderSize ? 3 : 4;
    layout.paletteOffset = info.end;
    // PlanLayout has already made sure that the pixel offset is not below info.end. For 4-byte
    // entries from 54, pixels at 1078 leave room for 256, and pixels at 1000 for 236, the partial
    // entry being dropped.
    const std::uint64_t room = (layout.pixelOffset - info.end) / layout.paletteEntrySize;
    if (room < entries) {
        entries = static_cast<std::uint32_t>(room);
    }
    layout.paletteEntries = entries;
    // The table now ends at or before the pixel offset, but that offset has not yet been compared
    // with the source's length, so the table needs its own test.
    if (layout.paletteOffset + std::uint64_t{entries} * layout.paletteEntrySize > sourceSize) {
        Refuse(BmpReason::ColourTableCut);
    }
}

void PlanPixels(std::uint64_t sourceSize, BmpLayout& layout) {
    // This comes first because both uses of sourceSize - pixelOffset below would wrap otherwise.
    // An offset equal to the size passes and leaves zero bytes, which run-length data may have.
    if (layout.pixelOffset > sourceSize) {
        Refuse(BmpReason::PixelOffsetPastEnd);
    }
    if (IsRle(layout.path)) {
        layout.pixelBytes = sourceSize - layout.pixelOffset;  // the codes say where they end
        return;
    }
    // Uncompressed rows are stored just as the bitmap holds them, so the section's length is the
    // size PlanBudget computed. Bytes beyond it are ignored.
    layout.pixelBytes = layout.bitmapBytes;
    if (layout.pixelBytes > sourceSize - layout.pixelOffset) {
        Refuse(BmpReason::PixelsCut);
    }
}

}  // namespace

BmpLayout PlanLayout(const BmpFileHeader& file, const BmpInfoHeader& info, std::uint64_t sourceSize,
                     std::uint64_t maxBytes) {
    // Values first: these hold whatever the source's length.
    BmpLayout layout;
    PlanPicture(info, layout);
    PlanBudget(maxBytes, layout);
    PlanMasks(info, layout);
    // PlanPalette subtracts info.end from the pixel offset, so this must hold before it runs.
    // Equality is fine and leaves no room for a colour table.
    if (file.pixelOffset < info.end) {
        Refuse(BmpReason::PixelOffsetInHeaders);
    }
    layout.pixelOffset = file.pixelOffset;
    // Then what must fit in the source.
    if (info.masksCut) {
        // PlanMasks let this case through with its masks unset, so it has to stop here, before a
        // layout is returned.
        Refuse(BmpReason::MasksCut);
    }
    PlanPalette(info, sourceSize, layout);
    PlanPixels(sourceSize, layout);
    return layout;
}
