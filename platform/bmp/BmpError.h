#pragma once

#include <cstdint>
#include <exception>

// Why the decoder gave up: one reason per check, so that a test can tell
// which check refused a file. The user sees only the kind of each (KindOf).
enum class BmpReason {
    // Cut short: the data ends before what the headers promise.
    FileHeaderCut,       // fewer than the 14 bytes of the file header
    InfoHeaderCut,       // the information header, or its size field
    MasksCut,            // the channel masks after a 40-byte header
    ColourTableCut,      // the colour table
    PixelOffsetPastEnd,  // the pixels would start after the end of the data
    PixelsCut,           // the pixel section
    // Impossible or unsupported values.
    Signature,             // not "BM"
    InfoHeaderSize,        // an information header size this loader does not know
    Planes,                // planes other than 1
    Width,                 // zero, negative or beyond 32 bits
    Height,                // zero or beyond 32 bits
    BitCount,              // no such depth
    Compression,           // a compression this loader does not read (JPEG, PNG, Huffman, ...)
    DepthForCompression,   // a compression and a depth that do not go together
    TopDownRle,            // run-length data stored top row first
    Masks,                 // channel masks that are empty, overlap or have gaps
    PixelOffsetInHeaders,  // the pixels would start inside the headers
    // Valid, but more memory than one picture may cost.
    OverBudget,
};

enum class BmpFailure {
    Truncated,
    Invalid,
    TooLarge,
};

// What the user is told: the file is cut short, is no bitmap this program
// reads, or is too large.
BmpFailure KindOf(BmpReason reason);

class BmpError : public std::exception {
  public:
    explicit BmpError(BmpReason reason) : reason_(reason) {}
    // A picture over the budget: what it would cost and what is allowed, in bytes.
    BmpError(std::uint64_t bytesNeeded, std::uint64_t bytesAllowed)
        : reason_(BmpReason::OverBudget), bytesNeeded_(bytesNeeded), bytesAllowed_(bytesAllowed) {}

    BmpReason Reason() const { return reason_; }
    BmpFailure Failure() const { return KindOf(reason_); }
    std::uint64_t BytesNeeded() const { return bytesNeeded_; }
    std::uint64_t BytesAllowed() const { return bytesAllowed_; }

    const char* what() const noexcept override;

  private:
    BmpReason reason_;
    std::uint64_t bytesNeeded_ = 0;
    std::uint64_t bytesAllowed_ = 0;
};
