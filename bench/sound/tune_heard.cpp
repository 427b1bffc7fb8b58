// Plays the alarm tune through the real speaker on the sound server the environment names, while
// `parec` records the default sink's monitor promptly (5 ms), and reports how long after the tune's
// last sample reached the recording the tune driver's PlayAlarmTune returned. Negative figures
// are returns before the last tone was heard.
//
//   PULSE_SERVER=... [SDL_AUDIODRIVER=...] build/release/bin/bench_tune_heard [runs]

#include <algorithm>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/recording_watch.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/sound_measure.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One tune recorded: its return after the last sample reached the file, in milliseconds.
std::optional<double> ReturnAfterLastSample(const fs::path& driver, const fs::path& recording) {
    test_support::ProgramSetup recorder;
    recorder.Arguments = {"parec",
                          "--raw",
                          "--format=float32le",
                          "--rate=48000",
                          "--channels=1",
                          "--latency-msec=5",
                          "--device=@DEFAULT_MONITOR@",
                          recording.string()};
    test_support::StartedProgram recording_run(recorder);
    std::this_thread::sleep_for(500ms);
    test_support::ProgramSetup tune;
    tune.Arguments = {driver.string(), "--print-return"};
    test_support::RecordingWatch watch(recording);
    test_support::StartedProgram tune_run(tune);
    watch.WatchWhileRunning(tune_run.Process(), 1s);
    const test_support::ProgramRun run = test_support::FinishProgram(tune_run);
    test_support::FinishProgram(recording_run, SIGTERM);
    const auto returned = test_support::PrintedTime(run.Output);
    const auto last = test_support::LastToneSample(sound_measure::ReadSamples(recording));
    const auto recorded = last ? watch.ReachedAt(*last) : std::nullopt;
    if (run.ExitCode != 0 || !returned || !recorded) {
        return std::nullopt;
    }
    return std::chrono::duration<double, std::milli>(*returned - *recorded).count();
}

int RunsWanted(int argc, char** argv) {
    if (argc < 2) {
        return 5;
    }
    const std::string_view text = argv[1];
    int runs = 0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), runs);
    return parsed.ec == std::errc{} && parsed.ptr == text.data() + text.size() ? runs : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = RunsWanted(argc, argv);
    if (runs < 1) {
        std::fprintf(stderr, "usage: bench_tune_heard [runs]\n");
        return 2;
    }
    const fs::path driver = fs::read_symlink("/proc/self/exe").parent_path() / "sound_tune_driver";
    const test_support::ScratchFolder scratch;
    std::vector<double> after_ms;
    for (int run = 1; run <= runs; ++run) {
        const auto after = ReturnAfterLastSample(driver, scratch / "tune.raw");
        if (!after) {
            std::printf("run %d: no tune recorded, or the driver failed\n", run);
            return 1;
        }
        std::printf("run %d: returned %.1f ms after the last sample was recorded\n", run, *after);
        after_ms.push_back(*after);
    }
    std::sort(after_ms.begin(), after_ms.end());
    std::printf(
        "%d runs: return after the last sample: least %.1f ms, median %.1f ms, most %.1f ms\n",
        runs, after_ms.front(), after_ms[after_ms.size() / 2], after_ms.back());
    return 0;
}
