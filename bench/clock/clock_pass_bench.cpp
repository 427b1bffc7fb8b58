// What one pass of the clock loop costs besides its wait: the time model and drawing the face.

#include <benchmark/benchmark.h>

#include <string>

#include "clock/clock_face.h"
#include "clock/graphics_startup.h"
#include "clock/time_model.h"
#include "platform/console/console_test_seam.h"
#include "platform/graphics/graph_test_seam.h"

namespace {

void BM_ClockPass(benchmark::State& state, const DisplayProfile& profile) {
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

}  // namespace

// One benchmark a build, named BM_ClockPass/<build>.
int main(int argc, char** argv) {
    for (const DisplayBuild& build : kDisplayBuilds) {
        benchmark::RegisterBenchmark(
            (std::string("BM_ClockPass/") + build.Name).c_str(),
            [profile = build.Profile](benchmark::State& state) { BM_ClockPass(state, *profile); });
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
