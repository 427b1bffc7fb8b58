#pragma once

// What the program thread and the audio thread hand each other without locks, so that the
// audio callback never waits on the program: tone changes one way, the playback clock the other.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/sound/playback_clock.h"

namespace platform {

struct ToneChange {
    std::int64_t Position = 0;
    std::uint16_t ToneHz = 0;
};

// A ring for one producer thread and one consumer thread.
class ToneChangeQueue {
  public:
    static constexpr std::size_t kCapacity = 256;

    // False when full: the consumer has stopped taking changes.
    bool Push(const ToneChange& change) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) == kCapacity) {
            return false;
        }
        ring_[tail % kCapacity] = change;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Gives every queued change to `take`, oldest first.
    template <typename Take>
    void TakeAll(Take&& take) {
        std::size_t head = head_.load(std::memory_order_relaxed);
        const std::size_t tail = tail_.load(std::memory_order_acquire);
        for (; head != tail; ++head) {
            take(ring_[head % kCapacity]);
        }
        head_.store(head, std::memory_order_release);
    }

  private:
    std::array<ToneChange, kCapacity> ring_{};
    std::atomic<std::size_t> head_{0};
    std::atomic<std::size_t> tail_{0};
};

// A playback clock written by one thread and read by others. The writer never waits; a reader
// that meets a write in progress reads again, which costs nanoseconds.
class SharedPlaybackClock {
  public:
    void Store(const PlaybackClock& clock) {
        const std::uint64_t sequence = sequence_.load(std::memory_order_relaxed);
        sequence_.store(sequence + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        position_.store(clock.Position, std::memory_order_relaxed);
        at_ns_.store(clock.At.time_since_epoch().count(), std::memory_order_relaxed);
        sequence_.store(sequence + 2, std::memory_order_release);
    }

    PlaybackClock Load() const {
        for (;;) {
            const std::uint64_t before = sequence_.load(std::memory_order_acquire);
            const std::int64_t position = position_.load(std::memory_order_relaxed);
            const auto at = at_ns_.load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if ((before & 1U) == 0 && sequence_.load(std::memory_order_relaxed) == before) {
                return PlaybackClock{position, MonotonicTime(MonotonicTime::duration(at))};
            }
        }
    }

  private:
    std::atomic<std::uint64_t> sequence_{0};
    std::atomic<std::int64_t> position_{0};
    std::atomic<MonotonicTime::rep> at_ns_{0};
};

}  // namespace platform
