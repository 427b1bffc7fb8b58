// Reads the clock's sound (32-bit float samples at 48 kHz, as SDL's disk audio driver writes
// them) from standard input as it is produced, and prints one line for each tune heard: where it
// starts in the sound, its tones, and whether every tone and silence has the alarm's exact length.
// Tones more than kTuneGapMs apart belong to different tunes. The sound of a long run is far too
// large to keep, so only the current tune's stretches are held.

#include <cstdint>
#include <cstdio>
#include <vector>

#include "tests/support/sound_measure.h"

namespace {

using sound_measure::kSamplesPerMs;
using sound_measure::Stretch;

// Longer than the longest silence inside the tune (2 s between words).
constexpr std::int64_t kTuneGapMs = 3000;

struct TuneListener {
    std::vector<Stretch> tune;  // from its first tone; a trailing silence not yet ended
    std::int64_t tune_start = 0;
    std::int64_t position = 0;  // samples heard so far
    int tunes = 0;

    void Hear(bool tone) {
        if (tune.empty()) {
            if (tone) {
                tune_start = position;
                tune.push_back(Stretch{true, 1});
            }
        } else if (tune.back().Tone == tone) {
            ++tune.back().Samples;
            if (!tone && tune.back().Samples > kTuneGapMs * kSamplesPerMs) {
                tune.pop_back();
                Report();
            }
        } else {
            tune.push_back(Stretch{tone, 1});
        }
        ++position;
    }

    void Finish() {
        if (!tune.empty() && !tune.back().Tone) {
            tune.pop_back();
        }
        if (!tune.empty()) {
            Report();
        }
        std::printf("sound: %.1f s, %d tunes\n",
                    static_cast<double>(position) / (1000.0 * kSamplesPerMs), tunes);
    }

    void Report() {
        std::int64_t tones = 0;
        std::int64_t length = 0;
        for (const Stretch& stretch : tune) {
            tones += stretch.Tone ? 1 : 0;
            length += stretch.Samples;
        }
        ++tunes;
        std::printf("tune %d at %.3f s of sound: %lld tones, %.3f s long, %s\n", tunes,
                    static_cast<double>(tune_start) / (1000.0 * kSamplesPerMs),
                    static_cast<long long>(tones),
                    static_cast<double>(length) / (1000.0 * kSamplesPerMs),
                    tune == sound_measure::ExpectedAlarmStretches() ? "exactly the alarm"
                                                                    : "NOT the alarm");
        std::fflush(stdout);
        tune.clear();
    }
};

}  // namespace

int main() {
    TuneListener listener;
    std::vector<float> block(48'000);
    std::size_t count = 0;
    while ((count = std::fread(block.data(), sizeof(float), block.size(), stdin)) > 0) {
        for (std::size_t i = 0; i < count; ++i) {
            listener.Hear(block[i] != 0.0F);
        }
    }
    listener.Finish();
    return 0;
}
