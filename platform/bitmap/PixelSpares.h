#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

// Large pixel buffers released, kept for the next requests they fit: a command
// that replaces two pictures by two of their size then writes into memory that
// is already mapped. Only the bookkeeping: mapping, advising and freeing are
// the caller's, so what leaves the set is handed back rather than freed here.
struct SpareBuffer {
    std::uint8_t* memory = nullptr;
    std::size_t capacity = 0;  // bytes reserved

    explicit operator bool() const noexcept { return memory != nullptr; }
};

class PixelSpares {
  public:
    // Takes out the spare that holds `bytes` and wastes no more than a quarter
    // of them, the newest first; an empty buffer when none fits.
    SpareBuffer Take(std::size_t bytes) noexcept {
        for (SpareBuffer& slot : slots_) {
            if (slot && slot.capacity >= bytes && slot.capacity - bytes <= bytes / 4) {
                return std::exchange(slot, SpareBuffer{});
            }
        }
        return {};
    }

    // Keeps `buffer` as the newest spare. Returns what the caller must free:
    // nothing while a slot is empty, the oldest spare when both are taken, and
    // `buffer` itself while memory is short.
    [[nodiscard]] SpareBuffer Keep(SpareBuffer buffer) noexcept {
        if (short_) {
            return buffer;
        }
        if (!slots_[0]) {
            slots_[0] = buffer;
            return {};
        }
        SpareBuffer oldest = std::exchange(slots_[1], slots_[0]);
        slots_[0] = buffer;
        return oldest;
    }

    // Memory ran out: hands back every spare, for the caller to free, and keeps
    // none from now until memory could be had again (`MemoryAvailable`), so that
    // what a failed command releases goes back to the system too.
    [[nodiscard]] std::array<SpareBuffer, 2> GiveUpForShortage() noexcept {
        short_ = true;
        return std::exchange(slots_, {});
    }

    void MemoryAvailable() noexcept { short_ = false; }

  private:
    std::array<SpareBuffer, 2> slots_{};  // newest first
    bool short_ = false;
};
