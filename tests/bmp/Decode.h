#pragma once

#include <optional>
#include <ostream>

#include "app/policy/PictureBudget.h"
#include "platform/bmp/BmpDecoder.h"
#include "platform/bmp/BmpError.h"
#include "tools/bmpgen/BmpWriter.h"

// Test helpers: run the pure decoder on bytes made by the writer, by default
// with the limits the loader gives it.
inline constexpr BmpLimits kProgramLimits{kPictureBudgetBytes};

inline TBitmap Decode(const bmpgen::Bytes& bytes, const BmpLimits& limits = kProgramLimits) {
    return DecodeBmp(SpanSource(bytes), limits);
}

// Why the decoder refuses the bytes, or nothing when it decodes them.
inline std::optional<BmpReason> ReasonOf(const bmpgen::Bytes& bytes,
                                         const BmpLimits& limits = kProgramLimits) {
    try {
        Decode(bytes, limits);
    } catch (const BmpError& error) {
        return error.Reason();
    }
    return std::nullopt;
}

// Test output names the reason rather than its number.
inline std::ostream& operator<<(std::ostream& out, BmpReason reason) {
    return out << BmpError(reason).what();
}

inline bmpgen::Rgb ToGen(TRgb c) {
    return bmpgen::Rgb{c.red, c.green, c.blue};
}
