#pragma once

#include <cstdint>
#include <cstring>
#include <span>

// Random access to the bytes of one file, for the BMP decoder: it asks for the
// size first and then reads exactly the ranges it has checked against it.
class ByteSource {
  public:
    virtual ~ByteSource() = default;

    virtual std::uint64_t Size() const = 0;

    // Fills `destination` with the bytes starting at `offset`. False when fewer
    // bytes than asked for could be read; the contents are then unspecified.
    virtual bool Read(std::uint64_t offset, std::span<std::uint8_t> destination) const = 0;
};

// Bytes already in memory (tests, fuzzing). Does not own them.
class SpanSource final : public ByteSource {
  public:
    explicit SpanSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint64_t Size() const override { return bytes_.size(); }

    bool Read(std::uint64_t offset, std::span<std::uint8_t> destination) const override {
        if (offset > bytes_.size() || destination.size() > bytes_.size() - offset) {
            return false;
        }
        if (!destination.empty()) {
            std::memcpy(destination.data(), bytes_.data() + offset, destination.size());
        }
        return true;
    }

  private:
    std::span<const std::uint8_t> bytes_;
};
