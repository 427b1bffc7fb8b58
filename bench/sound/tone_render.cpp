// What rendering the tone costs the audio thread, per callback buffer.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/sound/tone_timeline.h"

namespace {

void RenderBuffers(benchmark::State& state, std::uint16_t tone_hz) {
    platform::ToneTimeline timeline;
    timeline.Schedule(0, tone_hz);
    std::vector<float> buffer(static_cast<std::size_t>(state.range(0)));
    // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the loop variable only counts runs
    for (auto _ : state) {
        timeline.Render(buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RenderSoundingBuffer(benchmark::State& state) {
    RenderBuffers(state, 1700);
}
BENCHMARK(BM_RenderSoundingBuffer)->Arg(1024);

void BM_RenderSilentBuffer(benchmark::State& state) {
    RenderBuffers(state, 0);
}
BENCHMARK(BM_RenderSilentBuffer)->Arg(1024);

}  // namespace

BENCHMARK_MAIN();
