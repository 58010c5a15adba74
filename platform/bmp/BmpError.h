#pragma once

#include <exception>

// Why the decoder gave up. The loader turns these into the platform's errors.
enum class BmpFailure {
    Truncated,  // the data ends before what the headers promise
    Invalid,    // the headers say something impossible or unsupported
};

class BmpError : public std::exception {
  public:
    explicit BmpError(BmpFailure failure) : failure_(failure) {}
    BmpFailure Failure() const { return failure_; }
    const char* what() const noexcept override {
        return failure_ == BmpFailure::Truncated ? "BMP data cut short" : "invalid BMP data";
    }

  private:
    BmpFailure failure_;
};
