// links: trail_game trail_engine tavikres tavik_data
// One idle tick of place 4000 on the demo data with its script sprites (the
// stage's animation and its update into the off-screen picture, then the
// copy of the rectangles it changed), against memcpy of the 600 x 400 frame.
#include <benchmark/benchmark.h>

#include "bench/trail_demo_stage.h"
#include "trail/game/place_screen.h"

namespace {

using trail_bench::kHeight;
using trail_bench::kWidth;

void BM_PlaceIdleTick(benchmark::State& state) {
    trail_bench::DemoStage demo("bench_place");
    trail::PlaceScreen place(4000);
    demo.stage().update(nullptr, true);
    for (auto _ : state) {
        demo.tick();
        benchmark::DoNotOptimize(demo.frame());
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_PlaceIdleTick);

void BM_Memcpy600x400(benchmark::State& state) { trail_bench::memcpyFrame(state); }
BENCHMARK(BM_Memcpy600x400);

}  // namespace
