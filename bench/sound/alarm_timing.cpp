// Plays the alarm tune through the real speaker under SDL's disk audio driver, several times,
// and reports how far each tone and silence in the produced sound is from its length. With
// --file it measures a recording instead (48 kHz mono float, as parec writes it), and counts the
// dropouts and clicks that split or add stretches of sound.
//
//   build/release/bin/bench_alarm_timing [runs]
//   build/release/bin/bench_alarm_timing --file RECORDING

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/sound/sound_measure.h"

namespace {

namespace fs = std::filesystem;

// Runs the tune driver with the disk driver writing to `sound`; gives the wall time it took.
double PlayTune(const fs::path& driver, const fs::path& sound) {
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", sound.c_str(), 1);
        if (freopen("/dev/null", "r", stdin) == nullptr) {
            _exit(126);
        }
        execl(driver.c_str(), driver.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the tune driver failed\n");
        std::exit(1);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// The runs asked for on the command line, at least one (three when none are asked for);
// 0 when the argument is not a number.
int RunsWanted(int argc, char** argv) {
    if (argc < 2) {
        return 3;
    }
    const std::string_view text = argv[1];
    int runs = 0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), runs);
    if (parsed.ec != std::errc{} || parsed.ptr != text.data() + text.size()) {
        return 0;
    }
    return std::max(1, runs);
}

// Reports one recording; 1 when it is not the tune's 67 stretches.
int MeasureRecording(const fs::path& recording) {
    const std::vector<float> samples = sound_measure::ReadSamples(recording);
    const auto stretches =
        sound_measure::SoundStretches(sound_measure::FromFirstToLastTone(samples));
    const auto expected = sound_measure::ExpectedAlarmStretches();
    if (stretches.empty()) {
        std::printf("no sound heard\n");
        return 1;
    }
    if (stretches.size() != expected.size()) {
        std::printf("%zu stretches of sound, expected %zu: %zu dropouts or clicks\n",
                    stretches.size(), expected.size(),
                    (std::max(stretches.size(), expected.size()) -
                     std::min(stretches.size(), expected.size())) /
                        2);
        return 1;
    }
    double worst_ms = 0.0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        worst_ms = std::max(
            worst_ms, std::abs(static_cast<double>(stretches[i].Samples - expected[i].Samples)) /
                          static_cast<double>(sound_measure::kSamplesPerMs));
    }
    std::printf("%zu stretches, no dropouts, worst element error %.3f ms\n", stretches.size(),
                worst_ms);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--file") {
        return MeasureRecording(argv[2]);
    }
    const int runs = RunsWanted(argc, argv);
    if (runs == 0) {
        std::fprintf(stderr, "usage: bench_alarm_timing [runs] | --file RECORDING\n");
        return 2;
    }
    const fs::path driver = fs::read_symlink("/proc/self/exe").parent_path() / "sound_tune_driver";
    const fs::path sound =
        fs::temp_directory_path() / ("stn-alarm-timing-" + std::to_string(getpid()) + ".raw");
    const auto expected = sound_measure::ExpectedAlarmStretches();

    std::vector<double> errors_ms;
    for (int run = 1; run <= runs; ++run) {
        const double wall_s = PlayTune(driver, sound);
        const std::vector<float> samples = sound_measure::ReadSamples(sound);
        const auto tune = sound_measure::FromFirstToLastTone(samples);
        const auto stretches = sound_measure::SoundStretches(tune);
        const double start_ms = static_cast<double>(tune.data() - samples.data()) /
                                static_cast<double>(sound_measure::kSamplesPerMs);
        if (stretches.size() != expected.size()) {
            std::printf("run %d: %zu stretches of sound, expected %zu\n", run, stretches.size(),
                        expected.size());
            return 1;
        }
        double run_worst_ms = 0.0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const double error_ms =
                std::abs(static_cast<double>(stretches[i].Samples - expected[i].Samples)) /
                static_cast<double>(sound_measure::kSamplesPerMs);
            errors_ms.push_back(error_ms);
            run_worst_ms = std::max(run_worst_ms, error_ms);
        }
        std::printf(
            "run %d: first tone %.1f ms into the sound, worst element error %.3f ms, "
            "program took %.3f s\n",
            run, start_ms, run_worst_ms, wall_s);
    }
    fs::remove(sound);

    std::sort(errors_ms.begin(), errors_ms.end());
    std::printf(
        "%zu elements (tones and silences) over %d runs: median error %.3f ms, "
        "worst %.3f ms\n",
        errors_ms.size(), runs, errors_ms[errors_ms.size() / 2], errors_ms.back());
    return 0;
}
