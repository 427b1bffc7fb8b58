#pragma once

// When the sound a program plays reached a recorder's file, so that what the program did can be
// set against what was heard: the file's size, looked at every millisecond while the program
// runs. The recorder is asked for a small latency, so that a sample reaches the file within a few
// milliseconds of the sink playing it. Shared by the sound tests and the benchmark.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// `process` has ended: it is gone, or a zombie waiting to be reaped.
bool ProgramHasEnded(pid_t process);

class RecordingWatch {
  public:
    explicit RecordingWatch(std::filesystem::path file) : file_(std::move(file)) {}

    // Looks at the file every millisecond until `process` has ended, and for `after` beyond.
    void WatchWhileRunning(pid_t process, std::chrono::milliseconds after);
    // The first look that found sample `index` (48 kHz mono float) in the file.
    std::optional<std::chrono::steady_clock::time_point> ReachedAt(std::int64_t index) const;

  private:
    struct Look {
        std::chrono::steady_clock::time_point At;
        std::uintmax_t Bytes = 0;
    };

    std::filesystem::path file_;
    std::vector<Look> looks_;
};

// The index in `samples` of the last sample of the last tone; none in silence.
std::optional<std::int64_t> LastToneSample(std::span<const float> samples);

// The monotonic time (as steady_clock keeps it) that a program printed as nanoseconds on its
// first line of output.
std::optional<std::chrono::steady_clock::time_point> PrintedTime(const std::string& output);

}  // namespace test_support
