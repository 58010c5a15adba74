#include <limits>

#include "platform/bitmap/TBitmap.h"
#include "platform/bmp/BmpDecoder.h"
#include "platform/file/FileSource.h"
#include "platform/file/LoadErrors.h"
#include "platform/file/PictureBudget.h"
#include "platform/file/ReadToEnd.h"

namespace {

// `held`: bytes of the file already in memory while it is decoded, which count
// towards what the picture costs.
TBitmap Decode(const ByteSource& source, std::uint64_t held) {
    try {
        return DecodeBmp(source, BmpLimits{kPictureBudgetBytes - held});
    } catch (const BmpError& error) {
        if (error.Failure() == BmpFailure::TooLarge) {
            const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
            const std::uint64_t needed = error.BytesNeeded();
            ThrowTooLargeError(needed > most - held ? most : needed + held, kPictureBudgetBytes);
        }
        ThrowLoadError(error);
    }
}

// A size of 0 is not taken at its word: see ReadToEnd.h.
TBitmap DecodeUnsized(const FileSource& file) {
    const WholeFile whole = ReadToEnd(file, kPictureBudgetBytes);
    switch (whole.outcome) {
        case WholeFile::Outcome::Read:
            break;
        case WholeFile::Outcome::ReadFailed:
            ThrowReadError();
        case WholeFile::Outcome::LongerThanLimit:
            ThrowTooLargeError(kPictureBudgetBytes + 1, kPictureBudgetBytes);
    }
    return Decode(SpanSource(whole.bytes), whole.bytes.size());
}

}  // namespace

void TBitmap::LoadFromFile(const std::string& fileName) {
    TBitmap loaded;
    {
        std::optional<FileSource> file = FileSource::Open(fileName);
        if (!file) {
            ThrowFileOpenError(fileName);
        }
        loaded = file->Size() != 0 ? Decode(*file, 0) : DecodeUnsized(*file);
    }  // the file is closed before the bitmap changes
    *this = std::move(loaded);
}
