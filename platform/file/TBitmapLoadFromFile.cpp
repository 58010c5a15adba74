#include <limits>

#include "platform/bitmap/TBitmap.h"
#include "platform/bmp/BmpDecoder.h"
#include "platform/file/FileSource.h"
#include "platform/file/LoadErrors.h"
#include "platform/file/ReadToEnd.h"

namespace grayside {

namespace {

// `held`: bytes of the file already in memory while it is decoded, which count
// towards what the picture costs.
TBitmap Decode(const ByteSource& source, std::uint64_t held, std::uint64_t budget) {
    try {
        return DecodeBmp(source, BmpLimits{budget - held});
    } catch (const BmpError& error) {
        if (error.Failure() == BmpFailure::TooLarge) {
            const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
            const std::uint64_t needed = error.BytesNeeded();
            ThrowTooLargeError(needed > most - held ? most : needed + held, budget);
        }
        ThrowLoadError(error);
    }
}

// A size of 0 is not taken at its word: see ReadToEnd.h.
TBitmap DecodeUnsized(const FileSource& file, std::uint64_t budget) {
    const WholeFile whole = ReadToEnd(file, budget);
    switch (whole.outcome) {
        case WholeFile::Outcome::Read:
            break;
        case WholeFile::Outcome::ReadFailed:
            ThrowReadError();
        case WholeFile::Outcome::LongerThanLimit:
            ThrowTooLargeError(budget);
    }
    return Decode(SpanSource(whole.bytes), whole.bytes.size(), budget);
}

}  // namespace

}  // namespace grayside

void TBitmap::LoadFromFile(const std::string& fileName, std::uint64_t budgetBytes) {
    using namespace grayside;
    TBitmap loaded;
    {
        std::optional<FileSource> file = FileSource::Open(fileName);
        if (!file) {
            ThrowFileOpenError(fileName);
        }
        loaded =
            file->Size() != 0 ? Decode(*file, 0, budgetBytes) : DecodeUnsized(*file, budgetBytes);
    }  // the file is closed before the bitmap changes
    *this = std::move(loaded);
}
