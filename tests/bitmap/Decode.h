#pragma once

#include "platform/bmp/BmpDecoder.h"
#include "platform/bmp/BmpError.h"
#include "tools/bmpgen/BmpWriter.h"

// Test helpers: run the pure decoder on bytes made by the writer.
inline TBitmap Decode(const bmpgen::Bytes& bytes, const BmpLimits& limits = {}) {
    return DecodeBmp(SpanSource(bytes), limits);
}

// The failure the decoder reports, or nothing when it succeeds.
inline std::optional<BmpFailure> FailureOf(const bmpgen::Bytes& bytes,
                                           const BmpLimits& limits = {}) {
    try {
        Decode(bytes, limits);
    } catch (const BmpError& error) {
        return error.Failure();
    }
    return std::nullopt;
}

inline bmpgen::Rgb ToGen(TRgb c) {
    return bmpgen::Rgb{c.red, c.green, c.blue};
}
