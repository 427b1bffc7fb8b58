#include "platform/sound/audio_handover.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using platform::ToneChange;
using platform::ToneChangeQueue;

std::vector<std::int64_t> TakePositions(ToneChangeQueue& queue) {
    std::vector<std::int64_t> positions;
    queue.TakeAll([&](const ToneChange& change) { positions.push_back(change.Position); });
    return positions;
}

TEST(ToneChangeQueueTest, KeepsOrderAcrossTheRingsEndAndRefusesWhenFull) {
    ToneChangeQueue queue;
    std::int64_t next = 0;
    // Three fills and drains of two thirds of the ring each carry it round past its end.
    for (int round = 0; round < 3; ++round) {
        std::vector<std::int64_t> expected;
        for (std::size_t i = 0; i < ToneChangeQueue::kCapacity * 2 / 3; ++i) {
            ASSERT_TRUE(queue.Push(ToneChange{next, 1700}));
            expected.push_back(next++);
        }
        EXPECT_EQ(TakePositions(queue), expected);
    }
    for (std::size_t i = 0; i < ToneChangeQueue::kCapacity; ++i) {
        ASSERT_TRUE(queue.Push(ToneChange{static_cast<std::int64_t>(i), 0}));
    }
    EXPECT_FALSE(queue.Push(ToneChange{-1, 0}));
    EXPECT_EQ(TakePositions(queue).size(), ToneChangeQueue::kCapacity);
    EXPECT_TRUE(queue.Push(ToneChange{-1, 0}));
}

// A writer that never pauses against a reader: every clock read must be one that was written
// whole, never the position of one write with the time of another.
TEST(SharedPlaybackClockTest, ReaderNeverSeesATornClock) {
    platform::SharedPlaybackClock shared;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (std::int64_t i = 1; !done.load(); ++i) {
            shared.Store({i, platform::MonotonicTime(platform::MonotonicTime::duration(3 * i))});
        }
    });
    std::int64_t last = 0;
    for (int read = 0; read < 200'000; ++read) {
        const platform::PlaybackClock clock = shared.Load();
        ASSERT_EQ(clock.At.time_since_epoch().count(), 3 * clock.Position);
        ASSERT_GE(clock.Position, last);
        last = clock.Position;
    }
    done = true;
    writer.join();
}

}  // namespace
