#include "platform/sound/tone_timeline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

ToneTimeline::ToneTimeline() {
    // Sample i of the edge sits at i + 0.5, so neither the first nor the last sample of a tone is
    // silent and a tone's run of sounding samples is exactly its length.
    for (std::size_t i = 0; i < edge_gain_.size(); ++i) {
        const double angle = std::numbers::pi * (static_cast<double>(i) + 0.5) / kEdgeSamples;
        edge_gain_[i] = static_cast<float>(0.5 * (1.0 - std::cos(angle)));
    }
}

void ToneTimeline::Schedule(std::int64_t position, std::uint16_t tone_hz) {
    position = std::max(position, position_);
    // Tones at or above half the sample rate would alias to a wrong, audible pitch.
    if (tone_hz >= kSampleRateHz / 2) {
        tone_hz = 0;
    }
    if (!tones_.empty() && tones_.back().End == kOpenEnd) {
        Tone& sounding = tones_.back();
        if (sounding.Hz == tone_hz) {
            return;
        }
        sounding.End = position;
        if (sounding.End <= sounding.Start) {
            tones_.pop_back();
        }
    }
    if (tone_hz != 0) {
        tones_.push_back(Tone{position, kOpenEnd, tone_hz});
    }
}

void ToneTimeline::Render(std::span<float> samples) {
    for (float& sample : samples) {
        while (!tones_.empty() && tones_.front().End <= position_) {
            tones_.pop_front();
        }
        const bool sounding = !tones_.empty() && tones_.front().Start <= position_;
        sample = sounding ? SampleOf(tones_.front(), position_) : 0.0F;
        ++position_;
    }
}

float ToneTimeline::SampleOf(const Tone& tone, std::int64_t position) const {
    const std::int64_t from_start = position - tone.Start;
    float gain =
        from_start < kEdgeSamples ? edge_gain_[static_cast<std::size_t>(from_start)] : 1.0F;
    if (tone.End != kOpenEnd) {
        const std::int64_t to_end = tone.End - 1 - position;
        if (to_end < kEdgeSamples) {
            gain = std::min(gain, edge_gain_[static_cast<std::size_t>(to_end)]);
        }
    }
    // The phase in half samples, reduced exactly in integers, so that it does not depend on how
    // the sound is cut into buffers and loses no precision however long the tone lasts.
    const std::int64_t half_samples_per_second = 2 * kSampleRateHz;
    const std::int64_t phase = ((2 * from_start + 1) * tone.Hz) % half_samples_per_second;
    const double angle = 2.0 * std::numbers::pi * static_cast<double>(phase) /
                         static_cast<double>(half_samples_per_second);
    return kToneAmplitude * gain * static_cast<float>(std::sin(angle));
}

}  // namespace platform
