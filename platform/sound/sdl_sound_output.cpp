#include "platform/sound/sdl_sound_output.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/libraries/sdl_calls.h"
#include "platform/sound/audio_handover.h"
#include "platform/sound/sound_thread.h"
#include "platform/sound/speaker.h"
#include "platform/sound/tone_timeline.h"

namespace platform {
namespace {

using std::chrono::steady_clock;

// About 85 ms: a sound server on a busy desktop may wake the stream late by tens of
// milliseconds, and every change is placed a lead ahead anyway, so a long buffer costs nothing.
constexpr std::uint16_t kBufferSamples = 4096;
// What a PulseAudio server (and PipeWire's service for it) is asked to hold of the stream ahead
// of what it plays. SDL asks for one buffer, of which the server keeps about half queued: an audio
// thread (or a server) held up for 70 ms on a busy machine left the server without sound, and the
// tune had a gap. With this, hold-ups of 200 ms pass unheard. The server takes it whole at the
// stream's start, in a burst of callbacks, so the lead covers it.
constexpr std::int64_t kServerQueueMs = 400;
// What a sound server holds beyond the queue it takes from the stream: the cycle it is playing
// (PipeWire's largest is 2048 samples), and its sink's own latency, which PulseAudio keeps apart
// from that queue (the return came 4 to 19 ms after the last sample with 10 ms here).
constexpr std::int64_t kServerCycleSamples = 2048 + 40 * kSamplesPerMs;
constexpr SoundThreadLimits kLimits{
    // A sound server answers within milliseconds, and within a second on a loaded desktop.
    .LongestOpen = std::chrono::seconds(3),
    // Longer than any silence inside a tune, so that a tune keeps its stream, and short enough
    // that the machine is idle again soon after it.
    .SilenceBeforeClose = 3000 * kSamplesPerMs,
    // Many buffers' time: the audio thread, however late it is woken, has stopped.
    .StalledAfter = std::chrono::seconds(1),
    // At exit the end of a tune still plays a lead behind the program, and the server's queue
    // behind that; the exit is held up for 1.6 s at most, whatever the sound server does.
    .LongestPlayOut = std::chrono::milliseconds(1200),
    .LongestClose = std::chrono::milliseconds(400),
};

// The sound libraries under SDL report a missing card or server on the standard error. A clock
// without sound is normal and must not write on the terminal, so they are kept quiet while a
// stream opens: until the open returns, or until the program gives up on an open that hangs for
// good, so that the program's own messages are seen again. Either thread may end it.
class QuietStandardError {
  public:
    QuietStandardError() = default;
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;
    ~QuietStandardError() { End(); }

    void Begin() {
        const std::scoped_lock lock(mutex_);
        saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        const int null_device = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null_device >= 0) {
            dup2(null_device, STDERR_FILENO);
        }
        if (null_device >= 0) {
            close(null_device);
        }
    }

    void End() {
        const std::scoped_lock lock(mutex_);
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
            saved_ = -1;
        }
    }

  private:
    std::mutex mutex_;
    int saved_ = -1;
};

// How the stream shows in the desktop's mixer, and how much of it the server holds, read by the
// audio subsystem when it connects to the server. SDL hands the role only to PipeWire; PulseAudio
// takes it from the client's properties in the environment, and its client library takes the
// queue from there too. SDL, opened only at the first tone, takes its hints from the environment
// too; a user's own setting of a name wins, while the queue is the program's own, since its lead
// and its play-out at exit are built on it. Set on the program thread before the sound thread
// starts, while no other thread of the program reads the environment.
void DescribeTheStream() {
    static_cast<void>(setenv(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Station Clock", 0));
    static_cast<void>(setenv(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Morse alarm", 0));
    static_cast<void>(setenv(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, "Notification", 0));
    static_cast<void>(setenv("PULSE_PROP", "media.role=event", 0));
    static_cast<void>(setenv("PULSE_LATENCY_MSEC", std::to_string(kServerQueueMs).c_str(), 1));
}

std::atomic<void (*)(std::string_view)> unheard_tunes_said_to = nullptr;
std::atomic<bool> unheard_tune_said = false;

// Once a run: a machine without sound stays so, and a line at every alarm would say nothing new.
void SayUnheardTune(const std::string& reason) {
    void (*say)(std::string_view) = unheard_tunes_said_to.load();
    if (say != nullptr && !unheard_tune_said.exchange(true)) {
        say("Cannot play the tune: " + reason);
    }
}

// SDL renders PipeWire's own interface in the server's cycles (43 ms at most) on a thread of
// normal priority, which PipeWire's real-time thread wakes for each one; the cycle is lost when
// that thread is not back before the next, and a busy machine held it up for longer. So the thread
// takes a real-time priority, below PipeWire's own threads, where the system grants one (to root,
// or within the user's real-time limit); elsewhere it stays as it is. Its children would not
// keep it.
void TakeRealTimePriority() {
    constexpr rlim_t kPriority = 20;
    rlimit limit{};
    rlim_t priority = kPriority;
    if (geteuid() != 0 && getrlimit(RLIMIT_RTPRIO, &limit) == 0) {
        priority = std::min(priority, limit.rlim_cur);
    }
    if (priority == 0) {
        return;
    }
    sched_param parameters{};
    parameters.sched_priority = static_cast<int>(priority);
    static_cast<void>(sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &parameters));
}

// One stream at a time, opened and closed on the sound thread, which opens SDL for the first one; a
// machine without SDL has no sound card, as one without a device. SDL's audio thread takes no lock:
// changes reach it through a queue and it publishes its clock atomically. SDL frees what it keeps
// for each thread (its error text) only for threads of its own, so the sound thread gives it back
// each time it leaves SDL.
class SdlStreamDevice final : public StreamDevice {
  public:
    SdlStreamDevice() { DescribeTheStream(); }
    SdlStreamDevice(const SdlStreamDevice&) = delete;
    SdlStreamDevice& operator=(const SdlStreamDevice&) = delete;
    ~SdlStreamDevice() override = default;

    bool OpenStream() override {
        given_up_ = false;
        std::string refusal;
        if (!OpenSdl(refusal)) {
            SayUnheardTune(refusal);
            return false;
        }
        quiet_.Begin();
        const bool opened = StartStream();
        quiet_.End();
        if (!opened) {
            // An open the program gave up on is a server that hangs, not a machine without sound.
            if (!given_up_) {
                SayUnheardTune(Sdl().GetError());
            }
            Sdl().TLSCleanup();
        }
        return opened;
    }

    // The audio subsystem is ended with the stream, so that the next tune finds the server (or
    // another one) afresh: one that restarted in between, or that was missing before.
    void CloseStream() override {
        Sdl().CloseAudioDevice(device_);
        Sdl().QuitSubSystem(SDL_INIT_AUDIO);
        device_ = 0;
        Sdl().TLSCleanup();
    }

    void OpenGivenUp() override {
        given_up_ = true;
        quiet_.End();
    }

    bool StreamLost() const override {
        return Sdl().GetAudioDeviceStatus(device_) != SDL_AUDIO_PLAYING;
    }

    // A change must land beyond the buffer being rendered and its fade-out edge, and beyond the
    // callbacks that fill the server's queue in a burst (at the stream's start, and after a
    // hold-up); the rest of the lead absorbs a program that wakes late.
    std::int64_t LeadSamples() const override {
        return buffer_samples_ + kServerQueueMs * kSamplesPerMs + kEdgeSamples +
               100 * kSamplesPerMs;
    }
    std::int64_t SlackSamples() const override {
        return LeadSamples() - (buffer_samples_ + kEdgeSamples + 10 * kSamplesPerMs);
    }

    // Full only when the audio thread has stopped taking changes: the stream is lost, and the
    // tune goes on silently.
    void Schedule(std::int64_t position, std::uint16_t tone_hz) override {
        changes_.Push(ToneChange{position, tone_hz});
    }

    // How far the stream's clock runs ahead of what is heard: the most it has been ahead of a
    // playback that began with the first callback, at the sample rate (the server's queue, taken
    // in the burst at the start), and the sound server's own cycle beyond it.
    std::int64_t HeardAfterSamples() const override {
        return queued_ahead_.load(std::memory_order_relaxed) + kServerCycleSamples;
    }

    PlaybackClock Clock() const override { return clock_.Load(); }

  private:
    bool StartStream() {
        if (Sdl().InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return false;
        }
        SDL_AudioSpec wanted{};
        wanted.freq = static_cast<int>(kSampleRateHz);
        wanted.format = AUDIO_F32SYS;
        wanted.channels = 1;
        wanted.samples = kBufferSamples;
        wanted.callback = &SdlStreamDevice::Fill;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        // No changes allowed: SDL converts to whatever the hardware runs at.
        device_ = Sdl().OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if (device_ == 0) {
            Sdl().QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        buffer_samples_ = obtained.samples;
        const char* driver = Sdl().GetCurrentAudioDriver();
        cycle_bound_ = driver != nullptr && std::string_view(driver) == "pipewire";
        // Changes a lost stream never took belong to its tune, not to this one.
        changes_.TakeAll([](const ToneChange& /*stale*/) {});
        timeline_ = ToneTimeline();
        first_fill_.reset();
        queued_ahead_.store(0, std::memory_order_relaxed);
        clock_.Store(PlaybackClock{0, steady_clock::now()});
        Sdl().PauseAudioDevice(device_, 0);
        return true;
    }

    static void Fill(void* userdata, Uint8* stream, int length_bytes) {
        auto* self = static_cast<SdlStreamDevice*>(userdata);
        self->changes_.TakeAll([self](const ToneChange& change) {
            self->timeline_.Schedule(change.Position, change.ToneHz);
        });
        const PlaybackClock clock{self->timeline_.Position(), steady_clock::now()};
        self->clock_.Store(clock);
        self->NoteQueue(clock);
        const auto sample_count = static_cast<std::size_t>(length_bytes) / sizeof(float);
        // cppcheck-suppress invalidPointerCast ; the device was opened as AUDIO_F32SYS, so SDL's
        // buffer holds native floats
        self->timeline_.Render(std::span<float>(reinterpret_cast<float*>(stream), sample_count));
    }

    // Playback cannot have begun before the first callback, so the stream's clock is at least
    // this far ahead of what has been heard.
    void NoteQueue(const PlaybackClock& clock) {
        if (!first_fill_.has_value()) {
            first_fill_ = clock.At;
            if (cycle_bound_) {
                TakeRealTimePriority();
            }
        }
        const std::int64_t ahead =
            clock.Position - PositionAt(PlaybackClock{0, *first_fill_}, clock.At);
        if (ahead > queued_ahead_.load(std::memory_order_relaxed)) {
            queued_ahead_.store(ahead, std::memory_order_relaxed);
        }
    }

    // Only the sound thread touches the device.
    SDL_AudioDeviceID device_ = 0;
    QuietStandardError quiet_;
    // Set by the program thread when it stops waiting for the open under way.
    std::atomic<bool> given_up_ = false;
    // Set by the sound thread as a stream opens, read by the program thread once it is open.
    std::atomic<std::int64_t> buffer_samples_ = kBufferSamples;
    // Only the audio thread touches the timeline, and the first callback's time, while a stream
    // is open.
    ToneTimeline timeline_;
    std::optional<MonotonicTime> first_fill_;
    // Set by the sound thread as a stream opens: SDL renders each of the server's cycles.
    bool cycle_bound_ = false;
    // Written by the audio thread, read by the program thread.
    std::atomic<std::int64_t> queued_ahead_ = 0;
    ToneChangeQueue changes_;
    SharedPlaybackClock clock_;
};

}  // namespace

void SayUnheardTunesTo(void (*say)(std::string_view line)) {
    unheard_tunes_said_to = say;
}

std::unique_ptr<SoundOutput> MakeSdlSoundOutput() {
    return MakeSoundThreadOutput(std::make_shared<SdlStreamDevice>(), kLimits);
}

}  // namespace platform
