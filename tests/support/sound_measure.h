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

// The standard Morse chart, character to sign (a dot as '.', a dash as '-'), as an operator
// learns it; "<SK>" is the end-of-work signal.
inline const std::map<std::string, std::string>& MorseChart() {
    static const std::map<std::string, std::string> chart{
        {"A", ".-"},    {"B", "-..."},  {"C", "-.-."},   {"D", "-.."},      {"E", "."},
        {"F", "..-."},  {"G", "--."},   {"H", "...."},   {"I", ".."},       {"J", ".---"},
        {"K", "-.-"},   {"L", ".-.."},  {"M", "--"},     {"N", "-."},       {"O", "---"},
        {"P", ".--."},  {"Q", "--.-"},  {"R", ".-."},    {"S", "..."},      {"T", "-"},
        {"U", "..-"},   {"V", "...-"},  {"W", ".--"},    {"X", "-..-"},     {"Y", "-.--"},
        {"Z", "--.."},  {"0", "-----"}, {"1", ".----"},  {"2", "..---"},    {"3", "...--"},
        {"4", "....-"}, {"5", "....."}, {"6", "-...."},  {"7", "--..."},    {"8", "---.."},
        {"9", "----."}, {"/", "-..-."}, {".", ".-.-.-"}, {"<SK>", "...-.-"}};
    return chart;
}

// A message as a listener expects it, from its words (each a list of characters of the chart)
// with the clock's timing: dot 75 ms, dash 300 ms, 100 ms inside a character, 600 ms between
// characters, 2000 ms between words, nothing after the end.
struct Element {
    bool Dash = false;
    std::int64_t ToneMs = 0;
    std::int64_t SilenceMs = 0;
};

inline std::vector<Element> ExpectedMorseElements(
    const std::vector<std::vector<std::string>>& words) {
    std::vector<Element> elements;
    for (const auto& word : words) {
        for (const auto& character : word) {
            for (const char mark : MorseChart().at(character)) {
                elements.push_back(Element{mark == '-', mark == '-' ? 300 : 75, 100});
            }
            elements.back().SilenceMs = 600;
        }
        elements.back().SilenceMs = 2000;
    }
    if (!elements.empty()) {
        elements.back().SilenceMs = 0;
    }
    return elements;
}

// IT IS TIME NOW, the full stop and SK.
inline std::vector<Element> ExpectedAlarmElements() {
    return ExpectedMorseElements(
        {{"I", "T"}, {"I", "S"}, {"T", "I", "M", "E"}, {"N", "O", "W", "."}, {"<SK>"}});
}

// Elements as runs of samples at 48 kHz, from the first tone to the end of the last.
inline std::vector<Stretch> StretchesOf(const std::vector<Element>& elements) {
    std::vector<Stretch> runs;
    for (const Element& element : elements) {
        runs.push_back(Stretch{true, element.ToneMs * kSamplesPerMs});
        if (element.SilenceMs != 0) {
            runs.push_back(Stretch{false, element.SilenceMs * kSamplesPerMs});
        }
    }
    return runs;
}

inline std::vector<Stretch> ExpectedAlarmStretches() {
    return StretchesOf(ExpectedAlarmElements());
}

}  // namespace sound_measure
