#pragma once

// Measures produced sound as a listener would hear it: where tones start and stop, and their
// pitch. Shared by the sound tests and the timing benchmark.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace sound_measure {

inline constexpr std::int64_t kSamplesPerMs = 48;

// The 32-bit float samples in a raw sound file, as SDL's disk audio driver writes them; none for
// a missing file.
inline std::vector<float> ReadSamples(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<float> samples(
        std::filesystem::exists(file) ? std::filesystem::file_size(file) / sizeof(float) : 0);
    in.read(reinterpret_cast<char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * sizeof(float)));
    return samples;
}

// A stretch of sound: a tone (samples that are not zero) or a silence (samples that are zero).
struct Stretch {
    bool Tone = false;
    std::int64_t Samples = 0;

    bool operator==(const Stretch&) const = default;
};

inline std::vector<Stretch> SoundStretches(std::span<const float> samples) {
    std::vector<Stretch> runs;
    for (const float sample : samples) {
        const bool tone = sample != 0.0F;
        if (runs.empty() || runs.back().Tone != tone) {
            runs.push_back(Stretch{tone, 0});
        }
        ++runs.back().Samples;
    }
    return runs;
}

// The sound from its first tone to the end of its last, so leading and trailing silence (the
// device's start-up, the time after the tune) do not count.
inline std::span<const float> FromFirstToLastTone(std::span<const float> samples) {
    std::size_t first = 0;
    while (first < samples.size() && samples[first] == 0.0F) {
        ++first;
    }
    std::size_t end = samples.size();
    while (end > first && samples[end - 1] == 0.0F) {
        --end;
    }
    return samples.subspan(first, end - first);
}

// Frequency from the first and last rising zero crossings, placed between samples by linear
// interpolation; accurate to far better than 1 Hz over a tone of a few hundred milliseconds.
inline double MeasuredFrequencyHz(std::span<const float> tone, double sample_rate_hz) {
    double first_crossing = -1.0;
    double last_crossing = -1.0;
    int cycles = -1;
    for (std::size_t i = 1; i < tone.size(); ++i) {
        if (tone[i - 1] < 0.0F && tone[i] >= 0.0F) {
            const double fraction = tone[i - 1] / (tone[i - 1] - tone[i]);
            const double crossing = static_cast<double>(i - 1) + fraction;
            if (first_crossing < 0.0) {
                first_crossing = crossing;
            }
            last_crossing = crossing;
            ++cycles;
        }
    }
    if (cycles < 1) {
        return 0.0;
    }
    return cycles * sample_rate_hz / (last_crossing - first_crossing);
}

// The alarm as a listener expects it, built from its message text and the Morse chart with the
// clock's timing: dot 75 ms, dash 300 ms, 100 ms inside a character, 600 ms between characters,
// 2000 ms between words, nothing after the end.
struct Element {
    bool Dash = false;
    std::int64_t ToneMs = 0;
    std::int64_t SilenceMs = 0;
};

inline std::vector<Element> ExpectedAlarmElements() {
    const std::map<std::string, std::string> chart{
        {"I", ".."}, {"T", "-"},   {"S", "..."}, {"M", "--"},     {"E", "."},
        {"N", "-."}, {"O", "---"}, {"W", ".--"}, {".", ".-.-.-"}, {"<SK>", "...-.-"}};
    const std::vector<std::vector<std::string>> words{
        {"I", "T"}, {"I", "S"}, {"T", "I", "M", "E"}, {"N", "O", "W", "."}, {"<SK>"}};
    std::vector<Element> elements;
    for (const auto& word : words) {
        for (const auto& character : word) {
            for (const char mark : chart.at(character)) {
                elements.push_back(Element{mark == '-', mark == '-' ? 300 : 75, 100});
            }
            elements.back().SilenceMs = 600;
        }
        elements.back().SilenceMs = 2000;
    }
    elements.back().SilenceMs = 0;
    return elements;
}

// The same as runs of samples at 48 kHz, from the first tone to the end of the last.
inline std::vector<Stretch> ExpectedAlarmStretches() {
    std::vector<Stretch> runs;
    for (const Element& element : ExpectedAlarmElements()) {
        runs.push_back(Stretch{true, element.ToneMs * kSamplesPerMs});
        if (element.SilenceMs != 0) {
            runs.push_back(Stretch{false, element.SilenceMs * kSamplesPerMs});
        }
    }
    return runs;
}

}  // namespace sound_measure
