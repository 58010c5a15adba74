/*
 * Translates the reason stored in a BmpError in two ways: into the coarse kind shown to the user,
 * which BmpError::Failure gets from KindOf, and into a fixed English text for what(). Both
 * switches name their reasons without a default, so a compiler that warns about unhandled
 * enumerators points at each place a new reason has to be added.
 */
#include "platform/bmp/BmpError.h"

BmpFailure KindOf(BmpReason reason) {
    switch (reason) {
        case BmpReason::FileHeaderCut:
        case BmpReason::InfoHeaderCut:
        case BmpReason::MasksCut:
        case BmpReason::ColourTableCut:
        // An offset beyond the data counts as a cut file, while one inside the headers
        // (PixelOffsetInHeaders, below) counts as invalid.
        case BmpReason::PixelOffsetPastEnd:
        case BmpReason::PixelsCut:
            return BmpFailure::Truncated;
        case BmpReason::Signature:
        case BmpReason::InfoHeaderSize:
        case BmpReason::Planes:
        case BmpReason::Width:
        case BmpReason::Height:
        case BmpReason::BitCount:
        case BmpReason::Compression:
        case BmpReason::DepthForCompression:
        case BmpReason::TopDownRle:
        case BmpReason::Masks:
        case BmpReason::PixelOffsetInHeaders:
            return BmpFailure::Invalid;
        // The one reason that can carry byte figures; they stay 0 unless the two-number
        // constructor was used.
        case BmpReason::OverBudget:
            return BmpFailure::TooLarge;
    }
    return BmpFailure::Invalid;  // not reached: the cases above name every reason
}

// Returns string literals, so nothing is allocated while an error is being handled, and the
// pointer stays good after the exception is gone. The byte figures are not in the text; callers
// get them from BytesNeeded and BytesAllowed.
const char* BmpError::what() const noexcept {
    switch (reason_) {
        case BmpReason::FileHeaderCut:
            return "BMP file header cut short";
        case BmpReason::InfoHeaderCut:
            return "BMP information header cut short";
        case BmpReason::MasksCut:
            return "BMP channel masks cut short";
        case BmpReason::ColourTableCut:
            return "BMP colour table cut short";
        case BmpReason::PixelOffsetPastEnd:
            return "BMP pixels start past the end of the data";
        case BmpReason::PixelsCut:
            return "BMP pixels cut short";
        case BmpReason::Signature:
            return "no BMP signature";
        case BmpReason::InfoHeaderSize:
            return "unknown BMP information header size";
        case BmpReason::Planes:
            return "BMP planes other than 1";
        case BmpReason::Width:
            return "impossible BMP width";
        case BmpReason::Height:
            return "impossible BMP height";
        case BmpReason::BitCount:
            return "unsupported BMP bits per pixel";
        case BmpReason::Compression:
            return "unsupported BMP compression";
        case BmpReason::DepthForCompression:
            return "BMP compression not for this depth";
        case BmpReason::TopDownRle:
            return "top-down run-length BMP";
        case BmpReason::Masks:
            return "invalid BMP channel masks";
        case BmpReason::PixelOffsetInHeaders:
            return "BMP pixels start inside the headers";
        case BmpReason::OverBudget:
            return "BMP picture over the memory budget";
    }
    // Keeps the result a valid string even for a value outside the enumerators.
    return "invalid BMP data";
}
