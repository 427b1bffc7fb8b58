/*
 * Ties samples of a recording to moments on the steady clock. WatchWhileRunning logs the file's
 * size about once a millisecond, and ReachedAt searches that log for the first look that held a
 * given sample, an index such as LastToneSample returns. PrintedTime puts a time printed in
 * nanoseconds on the same clock.
 */
#include "tests/support/recording_watch.h"

#include <charconv>
#include <system_error>
#include <thread>

#include "tests/support/folder_files.h"
#include "tests/support/sound_measure.h"

namespace test_support {

bool ProgramHasEnded(pid_t process) {
    const std::string stat =
        FileBytesIfThere("/proc/" + std::to_string(process) + "/stat").value_or("");
    // The program's name stands in parentheses and may itself hold one, so the last is taken. The
    // state follows it; Z is a process that has ended but is not yet reaped.
    const auto name_end = stat.rfind(')');
    return name_end == std::string::npos || stat.compare(name_end + 1, 3, " Z ") == 0;
}

void RecordingWatch::WatchWhileRunning(pid_t process, std::chrono::milliseconds after) {
    std::optional<std::chrono::steady_clock::time_point> until;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        std::error_code missing;
        const std::uintmax_t bytes = std::filesystem::file_size(file_, missing);
        // A file not there yet counts as empty.
        looks_.push_back({now, missing ? 0 : bytes});
        if (!until && ProgramHasEnded(process)) {
            until = now + after;
        }
        if (until && now >= *until) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::optional<std::chrono::steady_clock::time_point> RecordingWatch::ReachedAt(
    std::int64_t index) const {
    // Sample 9 is there once 10 floats are, at 40 bytes.
    const auto needed = static_cast<std::uintmax_t>(index + 1) * sizeof(float);
    for (const Look& look : looks_) {
        if (look.Bytes >= needed) {
            return look.At;
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> LastToneSample(std::span<const float> samples) {
    const std::span<const float> tune = sound_measure::FromFirstToLastTone(samples);
    if (tune.empty()) {
        return std::nullopt;
    }
    // A tune of 50 samples starting at 100 ends at 149.
    return (tune.data() - samples.data()) + static_cast<std::int64_t>(tune.size()) - 1;
}

std::optional<std::chrono::steady_clock::time_point> PrintedTime(const std::string& output) {
    long long nanoseconds = 0;
    const auto parsed = std::from_chars(output.data(), output.data() + output.size(), nanoseconds);
    // Digits must come first; whatever follows the number is ignored.
    if (parsed.ec != std::errc{} || parsed.ptr == output.data()) {
        return std::nullopt;
    }
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(nanoseconds));
}

}  // namespace test_support
