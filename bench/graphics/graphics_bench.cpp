// How long the kernel takes to stroke the clock's texts into the framebuffer (headless).

#include <benchmark/benchmark.h>

#include "platform/graphics/graph.h"
#include "platform/graphics/graph_test_seam.h"

namespace {

void OpenVga() {
    platform::testing::UseHeadlessGraphics();
    platform::testing::ResetGraphics();
    RegisterDriver(EgaVgaDriver);
    RegisterFont(TriplexFont);
    RegisterFont(SmallFont);
    std::int16_t driver = 9;
    std::int16_t mode = 2;
    InitGraph(driver, mode, "");
}

void TriplexTextAtSizeTen(benchmark::State& state) {
    OpenVga();
    SetTextStyle(1, 0, 10);
    SetTextJustify(1, 1);
    const Text text("AMATEUR RADIO STATION");
    // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the loop variable only counts runs
    for (auto _ : state) {
        OutTextXY(320, 240, text);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(TriplexTextAtSizeTen)->Unit(benchmark::kMicrosecond);

void ClockFace(benchmark::State& state) {
    OpenVga();
    SetTextJustify(1, 1);
    SetViewPort(71, 251, 569, 477, true);
    const Text time("12:59 pm");
    const Text weekday("Wednesday");
    const Text date("September 30, 2026");
    // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the loop variable only counts runs
    for (auto _ : state) {
        SetTextStyle(1, 0, 9);
        SetColor(14);
        OutTextXY(250, 30, time);
        SetTextStyle(2, 0, 9);
        SetColor(12);
        OutTextXY(250, 145, weekday);
        SetColor(15);
        OutTextXY(250, 188, date);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ClockFace)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
