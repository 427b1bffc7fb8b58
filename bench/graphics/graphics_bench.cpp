// How long the kernel takes to stroke the clock's texts into the framebuffer (headless), and the
// window's conversion and scaling of the screen into its 32-bit picture.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/graphics/graph.h"
#include "platform/graphics/graph_test_seam.h"
#include "platform/graphics/picture_scaling.h"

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

// Converting and scaling a VGA screen into the usual 960x720 window: the whole picture (as at an
// expose) and the clock face's viewport (what a change of minute sends).
void ScaleIntoWindow(benchmark::State& state) {
    using platform::graphics::PixelRect;
    const platform::graphics::OutputSize screen{640, 480};
    const platform::graphics::OutputSize window{960, 720};
    const std::vector<std::uint8_t> pixels(std::size_t{640} * 480, 7);
    std::vector<std::uint32_t> picture(std::size_t{960} * 720);
    const std::uint32_t colours[16] = {};
    const platform::graphics::PictureScaler scaler(screen, platform::graphics::PictureArea(window));
    const PixelRect source =
        state.range(0) == 0 ? PixelRect{0, 0, 639, 479} : PixelRect{71, 251, 569, 477};
    // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the loop variable only counts runs
    for (auto _ : state) {
        scaler.Draw(pixels.data(), colours, source, {picture.data(), window.Width});
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ScaleIntoWindow)->Arg(0)->Arg(1)->ArgName("face_only")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
