#include "platform/sound/sdl_sound_output.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <span>

#include "platform/sound/tone_timeline.h"

namespace platform {
namespace {

constexpr std::uint16_t kBufferSamples = 1024;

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

// The device's callback renders the timeline; the program thread changes it only under the
// device's lock, which SDL also holds while the callback runs.
class SdlSoundOutput final : public SoundOutput {
  public:
    SdlSoundOutput() = default;
    SdlSoundOutput(const SdlSoundOutput&) = delete;
    SdlSoundOutput& operator=(const SdlSoundOutput&) = delete;

    ~SdlSoundOutput() override {
        if (device_ != 0) {
            SDL_CloseAudioDevice(device_);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }

    bool Open() {
        const QuietStandardError quiet;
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
        clock_.At = std::chrono::steady_clock::now();
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    // A change must land beyond the buffer being rendered and its fade-out edge; the rest of the
    // lead absorbs callbacks that come in bursts and a program that wakes late.
    std::int64_t LeadSamples() const override {
        return 3 * buffer_samples_ + kEdgeSamples + 100 * kSamplesPerMs;
    }
    std::int64_t SlackSamples() const override {
        return LeadSamples() - (buffer_samples_ + kEdgeSamples + 10 * kSamplesPerMs);
    }

    void Schedule(std::int64_t position, std::uint16_t tone_hz) override {
        SDL_LockAudioDevice(device_);
        timeline_.Schedule(position, tone_hz);
        SDL_UnlockAudioDevice(device_);
    }

    PlaybackClock Clock() const override {
        SDL_LockAudioDevice(device_);
        const PlaybackClock clock = clock_;
        SDL_UnlockAudioDevice(device_);
        return clock;
    }

  private:
    static void Fill(void* userdata, Uint8* stream, int length_bytes) {
        auto* self = static_cast<SdlSoundOutput*>(userdata);
        self->clock_ = PlaybackClock{self->timeline_.Position(), std::chrono::steady_clock::now()};
        const auto sample_count = static_cast<std::size_t>(length_bytes) / sizeof(float);
        // cppcheck-suppress invalidPointerCast ; the device was opened as AUDIO_F32SYS, so SDL's
        // buffer holds native floats
        self->timeline_.Render(std::span<float>(reinterpret_cast<float*>(stream), sample_count));
    }

    SDL_AudioDeviceID device_ = 0;
    std::int64_t buffer_samples_ = kBufferSamples;
    ToneTimeline timeline_;
    PlaybackClock clock_;
};

}  // namespace

std::unique_ptr<SoundOutput> OpenSdlSoundOutput() {
    auto output = std::make_unique<SdlSoundOutput>();
    if (!output->Open()) {
        return nullptr;
    }
    return output;
}

}  // namespace platform
