#pragma once

// The speaker's sound as a timeline of tones at sample positions, and the renderer that turns it
// into samples. Pure: no device, no clock, no locking; the sound backend feeds and renders it.

#include <array>
#include <cstdint>
#include <deque>
#include <limits>
#include <span>

namespace platform {

inline constexpr std::int64_t kSampleRateHz = 48'000;
inline constexpr std::int64_t kSamplesPerMs = kSampleRateHz / 1000;
// Raised-cosine edges of 5 ms inside each tone keep it free of key clicks.
inline constexpr std::int64_t kEdgeSamples = 5 * kSamplesPerMs;
inline constexpr float kToneAmplitude = 0.5F;

class ToneTimeline {
  public:
    ToneTimeline();

    // From sample `position` on, sounds `tone_hz`, or nothing for 0. Changes come in the order of
    // their positions; one for a position already rendered takes effect at the next sample.
    void Schedule(std::int64_t position, std::uint16_t tone_hz);
    // Writes the next samples and moves the playback position on by their number.
    void Render(std::span<float> samples);
    // The position of the next sample that Render writes.
    std::int64_t Position() const { return position_; }

  private:
    static constexpr std::int64_t kOpenEnd = std::numeric_limits<std::int64_t>::max();

    struct Tone {
        std::int64_t Start = 0;
        std::int64_t End = kOpenEnd;  // one past the last sample; open until the tone is stopped
        std::uint16_t Hz = 0;
    };

    float SampleOf(const Tone& tone, std::int64_t position) const;

    std::deque<Tone> tones_;
    std::int64_t position_ = 0;
    std::array<float, kEdgeSamples> edge_gain_{};
};

}  // namespace platform
