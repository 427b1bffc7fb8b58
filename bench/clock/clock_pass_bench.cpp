// What one pass of the clock loop costs besides its wait: the time model and drawing the face;
// with the identification timer counting, also the timer's area drawn with the next count.

#include <benchmark/benchmark.h>

#include <cstddef>

#include "clock/clock_face.h"
#include "clock/graphics_startup.h"
#include "clock/ident_timer.h"
#include "clock/time_model.h"
#include "platform/console/console_test_seam.h"
#include "platform/graphics/graph_test_seam.h"

namespace {

// The profile's graphics opened headless, as the clock opens them, with the banner drawn; ended
// when it goes.
class HeadlessScreen {
  public:
    explicit HeadlessScreen(const DisplayProfile& profile) {
        platform::testing::UseTestConsole(clock_);
        platform::testing::UseHeadlessGraphics();
        platform::testing::ResetGraphics();
        StartGraphics(profile);
        StationRecord station;
        station.Callsign = "Q1ABC";
        station.LicenseClass = "General";
        station.Comment = "Portable station";
        DrawBanner(profile, station);
    }
    HeadlessScreen(const HeadlessScreen&) = delete;
    HeadlessScreen& operator=(const HeadlessScreen&) = delete;
    ~HeadlessScreen() {
        platform::testing::ResetGraphics();
        platform::testing::StopTestConsole();
    }

  private:
    platform::FakeTimeSource clock_{platform::LocalReading{}};
};

// Run once for each build, by its place in the list; the build's name is the run's label.
const DisplayProfile& ProfileOfRun(benchmark::State& state) {
    const DisplayBuild& build = kDisplayBuilds.at(static_cast<std::size_t>(state.range(0)));
    state.SetLabel(build.Name);
    return *build.Profile;
}

void BM_ClockPass(benchmark::State& state) {
    const DisplayProfile& profile = ProfileOfRun(state);
    const HeadlessScreen screen(profile);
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
}

BENCHMARK(BM_ClockPass)->DenseRange(0, static_cast<int>(kDisplayBuilds.size()) - 1);

void BM_CountingPass(benchmark::State& state) {
    const DisplayProfile& profile = ProfileOfRun(state);
    const HeadlessScreen screen(profile);
    ClockOptions options;
    options.MilitaryTime = true;
    IdentTimer timer = MakeIdentTimer(kMostIdentMinutes);
    StartIdentTimer(timer, 0);
    std::int64_t now = 0;
    // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the loop variable only counts runs
    for (auto _ : state) {
        ClockReading reading{12, 58, 30, 1991, 12, 31, 1};
        bool alarm_due = false;
        const ClockFaceTexts texts = ConvertReading(reading, options, 0, alarm_due);
        DrawClockFace(profile, texts.TimeText, texts.WeekdayText, texts.DateText);
        // A new count each pass, as each second brings; the whole hour round and again.
        now = (now + 1) % (std::int64_t{kMostIdentMinutes} * 60);
        DrawIdentTimer(profile, ViewIdentTimer(timer, now));
        benchmark::DoNotOptimize(TakeIdentReminder(timer, now));
    }
}

BENCHMARK(BM_CountingPass)->DenseRange(0, static_cast<int>(kDisplayBuilds.size()) - 1);

}  // namespace

BENCHMARK_MAIN();
