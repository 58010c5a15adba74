#pragma once

#include <stdexcept>
#include <string>

// The platform's error: an exception carrying the message text that the
// application's error display shows. The program itself raises none of these.
class Exception : public std::runtime_error {
  public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// A file that is missing or cannot be opened for reading.
class EFileOpenError : public Exception {
  public:
    using Exception::Exception;
};

// Data that ends before what its headers promise.
class EStreamReadError : public Exception {
  public:
    using Exception::Exception;
};

// Data that is not a valid bitmap.
class EInvalidBitmap : public Exception {
  public:
    using Exception::Exception;
};

// A picture that would cost more memory than one picture may.
class EBitmapTooLarge : public Exception {
  public:
    using Exception::Exception;
};

// The message for memory that ran out: the error display shows std::bad_alloc,
// from wherever it comes, with this text.
inline constexpr char kOutOfMemoryMessage[] = "内存不足";
