#include "platform/sound/sound_thread.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace platform {
namespace {

using std::chrono::steady_clock;

// How soon the sound thread looks again at a stream whose playback is behind its close.
constexpr auto kRecheck = std::chrono::milliseconds(100);

enum class StreamState { Closed, Opening, Open, Closing };

// What the program thread and the sound thread share, under one lock that neither holds while
// the device works. The sound thread keeps it alive, so that one left stuck in the device at
// exit still finds it; so does the device's audio thread, which is only running while the sound
// thread has a stream open.
class SoundThread {
  public:
    SoundThread(std::shared_ptr<StreamDevice> device, const SoundThreadLimits& limits)
        : device_(std::move(device)), limits_(limits) {}

    // The program thread's calls.
    StreamStart Open();
    void Schedule(std::int64_t position, std::uint16_t tone_hz);
    // Lets the end of a tune play, then asks the sound thread to close its stream and end; true
    // when it has ended in time.
    bool Stop();

    // The sound thread's loop, until Stop.
    void Run();

  private:
    bool OpenWanted() const { return open_asked_ > std::max(open_answered_, open_given_up_); }
    void OpenStream(std::unique_lock<std::mutex>& lock);
    void CloseStream(std::unique_lock<std::mutex>& lock);
    MonotonicTime CloseTime() const;
    bool CloseDue(MonotonicTime now) const;

    const std::shared_ptr<StreamDevice> device_;
    const SoundThreadLimits limits_;
    std::mutex mutex_;
    std::condition_variable wake_sound_thread_;
    std::condition_variable wake_program_;
    StreamState stream_ = StreamState::Closed;
    // Each wait of a tune for a stream is numbered: the last one asked for, the last one the
    // sound thread has answered, and the last one that gave up waiting.
    std::uint64_t open_asked_ = 0;
    std::uint64_t open_answered_ = 0;
    std::uint64_t open_given_up_ = 0;
    bool stopping_ = false;
    bool ended_ = false;
    // Where the last change, a silence, begins; none while a tone sounds.
    std::optional<std::int64_t> silent_from_;
};

StreamStart SoundThread::Open() {
    std::unique_lock lock(mutex_);
    if (stream_ == StreamState::Open) {
        silent_from_.reset();
        return StreamStart::Continued;
    }
    const std::uint64_t asked = ++open_asked_;
    wake_sound_thread_.notify_all();
    if (!wake_program_.wait_for(lock, limits_.LongestOpen,
                                [&] { return open_answered_ >= asked; })) {
        open_given_up_ = asked;
        device_->OpenGivenUp();
        return StreamStart::Failed;
    }
    return stream_ == StreamState::Open ? StreamStart::Opened : StreamStart::Failed;
}

void SoundThread::Schedule(std::int64_t position, std::uint16_t tone_hz) {
    const std::scoped_lock lock(mutex_);
    if (stream_ != StreamState::Open) {
        return;
    }
    device_->Schedule(position, tone_hz);
    if (tone_hz == 0) {
        silent_from_ = position;
        wake_sound_thread_.notify_all();
    } else {
        silent_from_.reset();
    }
}

bool SoundThread::Stop() {
    std::unique_lock lock(mutex_);
    if (stream_ == StreamState::Open && silent_from_.has_value()) {
        // The last change still plays a lead behind the program.
        const MonotonicTime played =
            WhenPlayed(device_->Clock(), *silent_from_ + device_->LeadSamples());
        const MonotonicTime until = std::min(played, steady_clock::now() + limits_.LongestPlayOut);
        lock.unlock();
        std::this_thread::sleep_until(until);
        lock.lock();
    }
    stopping_ = true;
    wake_sound_thread_.notify_all();
    return wake_program_.wait_for(lock, limits_.LongestClose, [this] { return ended_; });
}

void SoundThread::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        const MonotonicTime now = steady_clock::now();
        if (stream_ == StreamState::Open && (stopping_ || CloseDue(now))) {
            CloseStream(lock);
        } else if (stopping_) {
            break;
        } else if (OpenWanted()) {
            OpenStream(lock);
        } else if (stream_ == StreamState::Open && silent_from_.has_value()) {
            // Until the close is due, or a while later when playback is behind it.
            wake_sound_thread_.wait_until(lock, std::max(CloseTime(), now + kRecheck));
        } else {
            wake_sound_thread_.wait(lock);
        }
    }
    ended_ = true;
    wake_program_.notify_all();
}

void SoundThread::OpenStream(std::unique_lock<std::mutex>& lock) {
    const std::uint64_t attempt = open_asked_;
    stream_ = StreamState::Opening;
    lock.unlock();
    const bool opened = device_->OpenStream();
    lock.lock();
    stream_ = opened ? StreamState::Open : StreamState::Closed;
    silent_from_.reset();
    if (!opened) {
        // A tune that asked while this attempt was on its way is tried again for.
        open_answered_ = attempt;
    } else if (open_given_up_ >= open_asked_) {
        // Every tune that asked has gone on silently: the stream is not held.
        CloseStream(lock);
    } else {
        open_answered_ = open_asked_;
    }
    wake_program_.notify_all();
}

void SoundThread::CloseStream(std::unique_lock<std::mutex>& lock) {
    stream_ = StreamState::Closing;
    lock.unlock();
    device_->CloseStream();
    lock.lock();
    stream_ = StreamState::Closed;
    silent_from_.reset();
}

MonotonicTime SoundThread::CloseTime() const {
    return WhenPlayed(device_->Clock(), *silent_from_ + limits_.SilenceBeforeClose);
}

// The stream has played its silence; or has stopped playing, and the time for that has passed.
bool SoundThread::CloseDue(MonotonicTime now) const {
    if (!silent_from_.has_value()) {
        return false;
    }
    const PlaybackClock clock = device_->Clock();
    const bool played = clock.Position >= *silent_from_ + limits_.SilenceBeforeClose;
    const bool stopped = device_->StreamLost() || now - clock.At > limits_.StalledAfter;
    return now >= CloseTime() && (played || stopped);
}

class SoundThreadOutput final : public SoundOutput {
  public:
    SoundThreadOutput(std::shared_ptr<StreamDevice> device, const SoundThreadLimits& limits)
        : device_(device), shared_(std::make_shared<SoundThread>(std::move(device), limits)) {}
    SoundThreadOutput(const SoundThreadOutput&) = delete;
    SoundThreadOutput& operator=(const SoundThreadOutput&) = delete;

    ~SoundThreadOutput() override {
        if (!thread_.joinable()) {
            return;
        }
        if (shared_->Stop()) {
            thread_.join();
        } else {
            thread_.detach();  // stuck in the device; the end of the process ends it
        }
    }

    StreamStart Open() override {
        if (!thread_.joinable()) {
            thread_ = std::thread([shared = shared_] { shared->Run(); });
        }
        return shared_->Open();
    }
    std::int64_t LeadSamples() const override { return device_->LeadSamples(); }
    std::int64_t SlackSamples() const override { return device_->SlackSamples(); }
    void Schedule(std::int64_t position, std::uint16_t tone_hz) override {
        shared_->Schedule(position, tone_hz);
    }
    std::int64_t HeardAfterSamples() const override { return device_->HeardAfterSamples(); }
    PlaybackClock Clock() const override { return device_->Clock(); }

  private:
    std::shared_ptr<StreamDevice> device_;
    std::shared_ptr<SoundThread> shared_;
    std::thread thread_;
};

}  // namespace

std::unique_ptr<SoundOutput> MakeSoundThreadOutput(std::shared_ptr<StreamDevice> device,
                                                   const SoundThreadLimits& limits) {
    return std::make_unique<SoundThreadOutput>(std::move(device), limits);
}

}  // namespace platform
