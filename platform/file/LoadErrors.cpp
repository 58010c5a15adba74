/*
 * Turns a failed load into an exception whose type and text tell the user what went wrong.
 * ThrowLoadError sorts a decoder's BmpError by failure kind, passing cut-off or oversized data to
 * the other throwers and reporting an invalid bitmap itself. Each function ends in a throw.
 */
#include "platform/file/LoadErrors.h"

#include "platform/errors/Exception.h"

namespace grayside {

namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

}  // namespace

// The error display adds the closing full stop.
[[noreturn]] void ThrowFileOpenError(const std::string& fileName) {
    throw EFileOpenError("不能打开文件 " + fileName);
}

[[noreturn]] void ThrowReadError() {
    throw EStreamReadError("读流发生错误");
}

[[noreturn]] void ThrowTooLargeError(std::uint64_t bytesNeeded, std::uint64_t bytesAllowed) {
    // Need rounded up, limit down: the need always shows above the limit.
    const std::uint64_t needed = bytesNeeded / kMiB + (bytesNeeded % kMiB != 0 ? 1 : 0);
    const std::uint64_t allowed = bytesAllowed / kMiB;
    // A need one byte over a 100 MiB limit reads as 101 MB against 100 MB.
    throw EBitmapTooLarge("位图图象太大：需要 " + std::to_string(needed) + " MB 内存，上限为 " +
                          std::to_string(allowed) + " MB");
}

[[noreturn]] void ThrowTooLargeError(std::uint64_t bytesAllowed) {
    throw EBitmapTooLarge("位图图象太大：内存上限为 " + std::to_string(bytesAllowed / kMiB) +
                          " MB");
}

[[noreturn]] void ThrowLoadError(const BmpError& error) {
    switch (error.Failure()) {
        case BmpFailure::Truncated:
            // No break is needed: the thrower does not return.
            ThrowReadError();
        case BmpFailure::TooLarge:
            ThrowTooLargeError(error.BytesNeeded(), error.BytesAllowed());
        case BmpFailure::Invalid:
            break;
    }
    throw EInvalidBitmap("位图图象无效");
}

}  // namespace grayside
