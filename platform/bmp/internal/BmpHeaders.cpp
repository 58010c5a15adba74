/*
 * Turns the first bytes of a bitmap file into two plain structs, decoding little-endian fields by
 * hand so that host byte order and struct padding play no part. A read that comes up short throws
 * with the reason its caller names, except for masks stored after a 40-byte header, where a flag
 * is set instead. Apart from the information header's size, values are passed on unjudged, and the
 * checks in BmpValidate.cpp decide on them.
 */
#include "platform/bmp/internal/BmpHeaders.h"

#include <array>
#include <span>

#include "platform/bmp/BmpError.h"

namespace {

// Little-endian fields of a header already read into memory.
std::uint16_t U16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t U32(std::span<const std::uint8_t> bytes, std::size_t at) {
    // Each byte is widened before its shift: a plain byte would become a signed int, and 0x80 or
    // more shifted by 24 would reach the sign bit.
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::int32_t S32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::int32_t>(U32(bytes, at));
}

void ReadExactly(const ByteSource& source, std::uint64_t offset, std::span<std::uint8_t> into,
                 BmpReason cut) {
    if (!source.Read(offset, into)) {
        throw BmpError(cut);
    }
}

TChannelMasks ReadMasks(std::span<const std::uint8_t> bytes, std::size_t at, bool withAlpha) {
    TChannelMasks masks;
    masks.red = U32(bytes, at);
    masks.green = U32(bytes, at + 4);
    masks.blue = U32(bytes, at + 8);
    masks.alpha = withAlpha ? U32(bytes, at + 12) : 0;
    return masks;
}

// A size that passes is at most 124, so ReadInfoHeader can use it as a length within its buffer.
void CheckInfoHeaderSize(std::uint32_t size) {
    switch (size) {
        case kCoreHeaderSize:
        case kOs2ShortHeaderSize:
        case kInfoHeaderSize:
        case kV2HeaderSize:
        case kV3HeaderSize:
        case kOs2HeaderSize:
        case kV4HeaderSize:
        case kV5HeaderSize:
            return;
        default:
            throw BmpError(BmpReason::InfoHeaderSize);
    }
}

}  // namespace

BmpFileHeader ReadFileHeader(const ByteSource& source) {
    std::array<std::uint8_t, kFileHeaderSize> bytes{};
    ReadExactly(source, 0, bytes, BmpReason::FileHeaderCut);
    BmpFileHeader header;
    header.signature[0] = bytes[0];
    header.signature[1] = bytes[1];
    header.fileSize = U32(bytes, 2);
    header.pixelOffset = U32(bytes, 10);
    return header;
}

BmpInfoHeader ReadInfoHeader(const ByteSource& source) {
    std::array<std::uint8_t, kV5HeaderSize> bytes{};
    // The size field comes first and alone, because it tells how many more bytes belong to the
    // header. An unknown size is thus reported as such even when the file ends right after it.
    ReadExactly(source, kFileHeaderSize, std::span(bytes).first(4), BmpReason::InfoHeaderCut);
    BmpInfoHeader info;
    info.size = U32(bytes, 0);
    CheckInfoHeaderSize(info.size);
    ReadExactly(source, kFileHeaderSize, std::span(bytes).first(info.size),
                BmpReason::InfoHeaderCut);
    info.end = kFileHeaderSize + info.size;

    if (info.size == kCoreHeaderSize) {
        // These fields are unsigned 16-bit, so a height of 0xFFFF is 65535 here, not -1, and such
        // a picture is never top-down. Compression keeps its default, none.
        info.width = U16(bytes, 4);
        info.height = U16(bytes, 6);
        info.planes = U16(bytes, 8);
        info.bitCount = U16(bytes, 10);
        return info;
    }
    info.width = S32(bytes, 4);
    info.height = S32(bytes, 8);
    info.planes = U16(bytes, 12);
    info.bitCount = U16(bytes, 14);
    if (info.size == kOs2ShortHeaderSize) {
        return info;
    }
    info.compression = U32(bytes, 16);
    // The stated image size (offset 20) is not needed: the layout follows from
    // width, height, depth and the file's size.
    info.colorsUsed = U32(bytes, 32);

    // The 64-byte header is larger than 52 but has no masks at offset 40, so it must be kept out
    // of the size comparison below.
    const bool os2 = info.size == kOs2HeaderSize;
    if (info.size == kInfoHeaderSize && (info.compression == kCompressionBitFields ||
                                         info.compression == kCompressionAlphaBitFields)) {
        // The masks follow the 40-byte header: 12 bytes, or 16 with alpha.
        const bool withAlpha = info.compression == kCompressionAlphaBitFields;
        std::array<std::uint8_t, 16> after{};
        const auto maskBytes = std::span(after).first(withAlpha ? 16 : 12);
        if (source.Read(info.end, maskBytes)) {
            info.masks = ReadMasks(after, 0, withAlpha);
        } else {
            info.masksCut = true;
        }
        // The end moves even when the masks were cut: with 12 mask bytes it goes from 54 to 66,
        // and PlanLayout measures the pixel offset against that.
        info.end += maskBytes.size();
    } else if (!os2 && info.size >= kV2HeaderSize) {
        info.masks = ReadMasks(bytes, 40, info.size >= kV3HeaderSize);
    }
    return info;
}
