/*
 * Reads a file of unknown length into one growing buffer until a read brings nothing or the limit
 * is passed.
 */
#include "platform/file/ReadToEnd.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <span>

namespace grayside {

namespace {

constexpr std::uint64_t kFirstPiece = std::uint64_t{64} << 10;

}  // namespace

WholeFile ReadToEnd(const FileSource& file, std::uint64_t limit) {
    // Room for one byte past the limit tells a file that ends there from one
    // that goes on.
    const std::uint64_t room =
        std::min<std::uint64_t>(limit, std::numeric_limits<std::size_t>::max() - 1) + 1;
    WholeFile whole;
    std::vector<std::uint8_t>& bytes = whole.bytes;
    std::size_t held = 0;
    for (;;) {
        if (held == bytes.size()) {
            if (held == room) {
                return WholeFile{WholeFile::Outcome::LongerThanLimit, {}};
            }
            // Doubles from 64 KiB, capped at `room`: a limit of 100 KiB gives 65536 bytes, then
            // 102401.
            bytes.resize(static_cast<std::size_t>(std::min(room, std::max(kFirstPiece, 2 * held))));
        }
        const std::optional<std::size_t> got = file.ReadSome(held, std::span(bytes).subspan(held));
        if (!got) {
            return WholeFile{WholeFile::Outcome::ReadFailed, {}};
        }
        // The buffer was grown if full, so the span is never empty and 0 can only mean the end of
        // the file.
        if (*got == 0) {
            break;
        }
        held += *got;
    }
    // Cuts off the unfilled tail.
    bytes.resize(held);
    return whole;
}

}  // namespace grayside
