#include "platform/sound/sdl_sound_output.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "platform/sound/audio_handover.h"
#include "platform/sound/tone_timeline.h"

namespace platform {
namespace {

using std::chrono::steady_clock;

// About 85 ms: a sound server on a busy desktop may wake the stream late by tens of
// milliseconds, and every change is placed a lead ahead anyway, so a long buffer costs nothing.
constexpr std::uint16_t kBufferSamples = 4096;
// Longer than any silence inside a tune, so that a tune keeps its stream, and short enough that
// the machine is idle again soon after it.
constexpr std::int64_t kSilenceBeforeClose = 3000 * kSamplesPerMs;
// At exit the end of a tune still plays a lead behind the program; it may hold the exit up this
// long at most.
constexpr auto kLongestPlayOut = std::chrono::seconds(1);

// The sound libraries under SDL report a missing card or server on the standard error. A clock
// without sound is normal and must not write on the terminal, so they are kept quiet while the
// device is opened.
class QuietStandardError {
  public:
    QuietStandardError() : saved_(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0)) {
        const int null_device = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null_device >= 0) {
            dup2(null_device, STDERR_FILENO);
        }
        if (null_device >= 0) {
            close(null_device);
        }
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;
    ~QuietStandardError() {
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }

  private:
    int saved_ = -1;
};

// How the stream shows in the desktop's mixer. Set before each start of the audio subsystem,
// which reads them when it connects to the server. SDL hands the role only to PipeWire; PulseAudio
// takes it from the client's properties in the environment, which a user's own setting overrides.
void NameTheStream() {
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Station Clock");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Morse alarm");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, "Notification");
    // Before the first stream only, while no other thread of the program can read the
    // environment.
    static const bool role_set = setenv("PULSE_PROP", "media.role=event", 0) == 0;
    static_cast<void>(role_set);
}

// The program thread opens streams and schedules changes under `mutex_`; a closer thread, under
// the same lock, ends a stream once it has played out its silence. SDL's audio thread takes no
// lock of ours: changes reach it through a queue and it publishes its clock atomically.
class SdlSoundOutput final : public SoundOutput {
  public:
    SdlSoundOutput() = default;
    SdlSoundOutput(const SdlSoundOutput&) = delete;
    SdlSoundOutput& operator=(const SdlSoundOutput&) = delete;

    ~SdlSoundOutput() override {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        wake_closer_.notify_all();
        lock.unlock();
        if (closer_.joinable()) {
            closer_.join();
        }
        lock.lock();
        if (device_ != 0 && silent_from_.has_value()) {
            const auto played = WhenPlayed(clock_.Load(), *silent_from_ + LeadSamples());
            std::this_thread::sleep_until(std::min(played, steady_clock::now() + kLongestPlayOut));
        }
        CloseStream();
    }

    StreamStart Open() override {
        const std::scoped_lock lock(mutex_);
        if (device_ != 0) {
            silent_from_.reset();
            return StreamStart::Continued;
        }
        if (!OpenStream()) {
            return StreamStart::Failed;
        }
        if (!closer_.joinable()) {
            closer_ = std::thread([this] { CloseWhenPlayedOut(); });
        }
        return StreamStart::Opened;
    }

    // A change must land beyond the buffer being rendered and its fade-out edge; the rest of the
    // lead absorbs callbacks that come in bursts and a program that wakes late.
    std::int64_t LeadSamples() const override {
        return 2 * buffer_samples_ + kEdgeSamples + 100 * kSamplesPerMs;
    }
    std::int64_t SlackSamples() const override {
        return LeadSamples() - (buffer_samples_ + kEdgeSamples + 10 * kSamplesPerMs);
    }

    void Schedule(std::int64_t position, std::uint16_t tone_hz) override {
        const std::scoped_lock lock(mutex_);
        if (device_ == 0) {
            return;
        }
        // Full only when the audio thread has stopped taking changes: the stream is lost, and
        // the tune goes on silently.
        changes_.Push(ToneChange{position, tone_hz});
        if (tone_hz == 0) {
            silent_from_ = position;
            wake_closer_.notify_all();
        } else {
            silent_from_.reset();
        }
    }

    PlaybackClock Clock() const override { return clock_.Load(); }

  private:
    bool OpenStream() {
        const QuietStandardError quiet;
        NameTheStream();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return false;
        }
        SDL_AudioSpec wanted{};
        wanted.freq = static_cast<int>(kSampleRateHz);
        wanted.format = AUDIO_F32SYS;
        wanted.channels = 1;
        wanted.samples = kBufferSamples;
        wanted.callback = &SdlSoundOutput::Fill;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        // No changes allowed: SDL converts to whatever the hardware runs at.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if (device_ == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        buffer_samples_ = obtained.samples;
        // Changes a lost stream never took belong to its tune, not to this one.
        changes_.TakeAll([](const ToneChange& /*stale*/) {});
        timeline_ = ToneTimeline();
        clock_.Store(PlaybackClock{0, steady_clock::now()});
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    // The audio subsystem is ended with the stream, so that the next tune finds the server (or
    // another one) afresh: one that restarted in between, or that was missing before.
    void CloseStream() {
        if (device_ == 0) {
            return;
        }
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        device_ = 0;
        silent_from_.reset();
    }

    // The stream closes once it has played its silence for a while; a lost stream, whose audio
    // thread has stopped, closes when the time for that has passed.
    void CloseWhenPlayedOut() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            if (device_ == 0 || !silent_from_.has_value()) {
                wake_closer_.wait(lock);
                continue;
            }
            const std::int64_t close_at = *silent_from_ + kSilenceBeforeClose;
            const PlaybackClock clock = clock_.Load();
            const bool lost = SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_PLAYING;
            const bool now_due = steady_clock::now() >= WhenPlayed(clock, close_at);
            if ((clock.Position >= close_at || lost) && now_due) {
                CloseStream();
                continue;
            }
            // Waits until the time is due, or a buffer later when playback is behind it.
            const auto wait_until =
                std::max(WhenPlayed(clock, close_at), steady_clock::now() + BufferDuration());
            wake_closer_.wait_until(lock, wait_until);
        }
    }

    steady_clock::duration BufferDuration() const {
        return std::chrono::duration_cast<steady_clock::duration>(
            std::chrono::nanoseconds(buffer_samples_ * 1'000'000'000 / kSampleRateHz));
    }

    static void Fill(void* userdata, Uint8* stream, int length_bytes) {
        auto* self = static_cast<SdlSoundOutput*>(userdata);
        self->changes_.TakeAll([self](const ToneChange& change) {
            self->timeline_.Schedule(change.Position, change.ToneHz);
        });
        self->clock_.Store(PlaybackClock{self->timeline_.Position(), steady_clock::now()});
        const auto sample_count = static_cast<std::size_t>(length_bytes) / sizeof(float);
        // cppcheck-suppress invalidPointerCast ; the device was opened as AUDIO_F32SYS, so SDL's
        // buffer holds native floats
        self->timeline_.Render(std::span<float>(reinterpret_cast<float*>(stream), sample_count));
    }

    std::mutex mutex_;
    std::condition_variable wake_closer_;
    std::thread closer_;
    bool stopping_ = false;
    SDL_AudioDeviceID device_ = 0;
    std::int64_t buffer_samples_ = kBufferSamples;
    // Where the last change, a silence, begins; none while a tone sounds.
    std::optional<std::int64_t> silent_from_;
    // Only the audio thread touches the timeline while the stream is open.
    ToneTimeline timeline_;
    ToneChangeQueue changes_;
    SharedPlaybackClock clock_;
};

}  // namespace

std::unique_ptr<SoundOutput> MakeSdlSoundOutput() {
    return std::make_unique<SdlSoundOutput>();
}

}  // namespace platform
