// The sound thread against a device that hangs where a client of a sound server that stopped
// answering hangs: in a stream's open, or in its close.

#include "platform/sound/sound_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/sound/tone_timeline.h"
#include "tests/support/row_name.h"
#include "tests/support/wait_until.h"

namespace {

using namespace std::chrono_literals;
using platform::StreamStart;

enum class Hang { Nowhere, InOpen, InClose };

// Its streams never play: their clock stands where they opened, as a stream whose server has
// stopped answering.
class HangingDevice final : public platform::StreamDevice {
  public:
    explicit HangingDevice(Hang hang) : hang_(hang) {}

    bool OpenStream() override {
        Enter(Hang::InOpen);
        clock_.At = std::chrono::steady_clock::now();
        Leave(true);
        return true;
    }
    void CloseStream() override {
        Enter(Hang::InClose);
        Leave(false);
    }
    bool StreamLost() const override { return false; }
    std::int64_t LeadSamples() const override { return 0; }
    std::int64_t SlackSamples() const override { return 0; }
    void Schedule(std::int64_t /*position*/, std::uint16_t /*tone_hz*/) override {}
    platform::PlaybackClock Clock() const override { return clock_; }

    // From now on the device answers at once.
    void Release() {
        const std::scoped_lock lock(mutex_);
        hang_ = Hang::Nowhere;
        released_.notify_all();
    }
    // Neither opening nor closing, with no stream open.
    bool Idle() const {
        const std::scoped_lock lock(mutex_);
        return !busy_ && !open_;
    }
    bool Busy() const {
        const std::scoped_lock lock(mutex_);
        return busy_;
    }

  private:
    void Enter(Hang where) {
        std::unique_lock lock(mutex_);
        busy_ = true;
        released_.wait(lock, [&] { return hang_ != where; });
    }
    void Leave(bool open) {
        const std::scoped_lock lock(mutex_);
        busy_ = false;
        open_ = open;
    }

    mutable std::mutex mutex_;
    std::condition_variable released_;
    Hang hang_;
    bool busy_ = false;
    bool open_ = false;
    platform::PlaybackClock clock_;
};

// Short enough for a test; a stream closes as soon as its silence begins.
constexpr platform::SoundThreadLimits kLimits{.LongestOpen = 100ms,
                                              .SilenceBeforeClose = 0,
                                              .StalledAfter = 50ms,
                                              .LongestPlayOut = 50ms,
                                              .LongestClose = 50ms};

struct HangCase {
    const char* Name;
    Hang Where;
};

using test_support::PrintTo;

class SoundThreadTest : public ::testing::TestWithParam<HangCase> {
  protected:
    // The sound thread stuck in the device, with the tune that got it there over.
    void GetItStuck() {
        if (GetParam().Where == Hang::InClose) {
            ASSERT_EQ(output_->Open(), StreamStart::Opened);
            output_->Schedule(0, 1700);
            output_->Schedule(0, 0);
        } else {
            ASSERT_EQ(output_->Open(), StreamStart::Failed);
        }
        ASSERT_TRUE(test_support::WaitUntil([&] { return device_->Busy(); }));
    }

    std::shared_ptr<HangingDevice> device_ = std::make_shared<HangingDevice>(GetParam().Where);
    std::unique_ptr<platform::SoundOutput> output_ =
        platform::MakeSoundThreadOutput(device_, kLimits);
};

TEST_P(SoundThreadTest, TuneWaitsForAStuckDeviceOnlyABoundedWhileAndTheNextTuneTriesAgain) {
    GetItStuck();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(output_->Open(), StreamStart::Failed);

    device_->Release();
    // A stream that opens after its tune has given up is closed again, not held.
    ASSERT_TRUE(test_support::WaitUntil([&] { return device_->Idle(); }));
    EXPECT_EQ(output_->Open(), StreamStart::Opened);
}

TEST_P(SoundThreadTest, EndLeavesAStuckSoundThreadBehind) {
    GetItStuck();
    ASSERT_FALSE(HasFatalFailure());
    output_.reset();  // would wait for the device for ever

    // The thread left behind finishes once the device answers, and holds no stream.
    device_->Release();
    EXPECT_TRUE(test_support::WaitUntil([&] { return device_.use_count() == 1; }));
    EXPECT_TRUE(device_->Idle());
}

INSTANTIATE_TEST_SUITE_P(Hangs, SoundThreadTest,
                         ::testing::Values(HangCase{"InOpen", Hang::InOpen},
                                           HangCase{"InClose", Hang::InClose}),
                         RowName());

// The server stops answering during a tune: its stream, which no longer plays, is closed once
// the tune has ended, so that the next tune asks the server afresh.
TEST(SoundThreadStallTest, StreamThatStoppedPlayingIsClosedAfterItsTune) {
    const auto device = std::make_shared<HangingDevice>(Hang::Nowhere);
    const auto output = platform::MakeSoundThreadOutput(
        device, {.LongestOpen = 100ms,
                 .SilenceBeforeClose = 100 * platform::kSamplesPerMs,
                 .StalledAfter = 50ms,
                 .LongestPlayOut = 50ms,
                 .LongestClose = 50ms});
    ASSERT_EQ(output->Open(), StreamStart::Opened);
    output->Schedule(0, 1700);
    output->Schedule(75 * platform::kSamplesPerMs, 0);
    EXPECT_TRUE(test_support::WaitUntil([&] { return device->Idle(); }));
}

}  // namespace
