#pragma once

#include <cstdint>
#include <optional>

#include "platform/bitmap/TBitmap.h"
#include "platform/bmp/ByteSource.h"

inline constexpr std::uint32_t kFileHeaderSize = 14;

// Information header sizes this program reads.
inline constexpr std::uint32_t kCoreHeaderSize = 12;      // 16-bit sizes, 3-byte colour table
inline constexpr std::uint32_t kOs2ShortHeaderSize = 16;  // 32-bit sizes, nothing after bit count
inline constexpr std::uint32_t kInfoHeaderSize = 40;
inline constexpr std::uint32_t kV2HeaderSize = 52;  // + red, green, blue masks
inline constexpr std::uint32_t kV3HeaderSize = 56;  // + alpha mask
inline constexpr std::uint32_t kOs2HeaderSize = 64;
inline constexpr std::uint32_t kV4HeaderSize = 108;
inline constexpr std::uint32_t kV5HeaderSize = 124;

// Compression codes. 3 and 4 mean Huffman and 24-bit RLE under the 64-byte header.
inline constexpr std::uint32_t kCompressionNone = 0;
inline constexpr std::uint32_t kCompressionRle8 = 1;
inline constexpr std::uint32_t kCompressionRle4 = 2;
inline constexpr std::uint32_t kCompressionBitFields = 3;
inline constexpr std::uint32_t kCompressionRle24 = 4;
inline constexpr std::uint32_t kCompressionAlphaBitFields = 6;

struct BmpFileHeader {
    std::uint8_t signature[2] = {0, 0};
    std::uint32_t fileSize = 0;  // as stated; not trusted
    std::uint32_t pixelOffset = 0;
};

// The information header as stored, widened so that both forms fit.
struct BmpInfoHeader {
    std::uint32_t size = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // negative: rows stored top row first
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = kCompressionNone;
    std::uint32_t colorsUsed = 0;        // 0: the full 2^bits table
    std::optional<TChannelMasks> masks;  // when the file states any and holds them
    bool masksCut = false;  // masks due after the 40-byte header, but the data ends first
    std::uint64_t end = 0;  // offset just past the header and any masks after it
};

// Each header is read whole. Both throw BmpError: the header cut short, or an
// information header size not in the list above (there is no reading it). The
// masks after a 40-byte header are not part of it: when they are cut, only
// masksCut says so, and the checks of the values come first (BmpValidate.h).
BmpFileHeader ReadFileHeader(const ByteSource& source);
BmpInfoHeader ReadInfoHeader(const ByteSource& source);
