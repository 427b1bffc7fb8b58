// What one pass of the clock loop costs besides its wait: the time model and drawing the face.

#include <benchmark/benchmark.h>

#include <cstddef>

#include "clock/clock_face.h"
#include "clock/graphics_startup.h"
#include "clock/time_model.h"
#include "platform/console/console_test_seam.h"
#include "platform/graphics/graph_test_seam.h"

namespace {

// Run once for each build, by its place in the list; the build's name is the run's label.
void BM_ClockPass(benchmark::State& state) {
    const DisplayBuild& build = kDisplayBuilds.at(static_cast<std::size_t>(state.range(0)));
    const DisplayProfile& profile = *build.Profile;
    state.SetLabel(build.Name);
    platform::FakeTimeSource clock{platform::LocalReading{}};
    platform::testing::UseTestConsole(clock);
    platform::testing::UseHeadlessGraphics();
    platform::testing::ResetGraphics();
    StartGraphics(profile);
    StationRecord station;
    station.Callsign = "Q1ABC";
    station.LicenseClass = "General";
    station.Comment = "Portable station";
    DrawBanner(profile, station);
    ClockOptions options;
    options.MilitaryTime = true;
    options.ZuluTime = true;
    // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the loop variable only counts runs
    for (auto _ : state) {
        ClockReading reading{23, 58, 30, 1991, 12, 31, 1};
        bool alarm_due = false;
        const ClockFaceTexts texts = ConvertReading(reading, options, 5, alarm_due);
        DrawClockFace(profile, texts.TimeText, texts.WeekdayText, texts.DateText);
        benchmark::DoNotOptimize(alarm_due);
    }
    platform::testing::ResetGraphics();
    platform::testing::StopTestConsole();
}

BENCHMARK(BM_ClockPass)->DenseRange(0, static_cast<int>(kDisplayBuilds.size()) - 1);

}  // namespace

BENCHMARK_MAIN();
