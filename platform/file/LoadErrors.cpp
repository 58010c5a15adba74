#include "platform/file/LoadErrors.h"

#include "platform/errors/Exception.h"

// The error display adds the closing full stop.
[[noreturn]] void ThrowFileOpenError(const std::string& fileName) {
    throw EFileOpenError("不能打开文件 " + fileName);
}

[[noreturn]] void ThrowLoadError(BmpFailure failure) {
    switch (failure) {
        case BmpFailure::Truncated:
            throw EStreamReadError("读流发生错误");
        case BmpFailure::Invalid:
            break;
    }
    throw EInvalidBitmap("位图图象无效");
}
