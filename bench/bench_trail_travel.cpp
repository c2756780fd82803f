// links: trail_game trail_engine tavikres tavik_data
// The travel screens' costs: the trail recolouring of a whole 600 x 400 map
// picture (every row, the trail turned and turned back) against memcpy of its
// bytes; and one world-map tick with scrolling (the tiles that came into
// view, the stage's update, the copy of the 448 x 400 view) against memcpy
// of the view.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/trail_demo_stage.h"
#include "trail/data/traveldata.h"
#include "trail/engine/port.h"
#include "trail/game/route_map.h"
#include "trail/game/travel_screen.h"
#include "trail/game/world_map.h"

namespace {

using trail_bench::kHeight;
using trail_bench::kWidth;

void BM_TrailRecolouring(benchmark::State& state) {
    tavikres::Pixels map = tavikdata::drawTrailPicture(30010);
    bool back = false;
    for (auto _ : state) {
        // Forward the trail turns to the walked colour, walking back it turns back.
        const auto span = back ? trail::recolourRows(map.data.data(), kWidth, kWidth, kHeight, 0, kHeight - 1,
                                                     trail::kWalkedColour, trail::kTrailColour)
                               : trail::recolourRows(map.data.data(), kWidth, kWidth, kHeight, kHeight - 1, 0,
                                                     trail::kTrailColour, trail::kWalkedColour);
        benchmark::DoNotOptimize(span);
        back = !back;
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_TrailRecolouring);

void BM_Memcpy600x400(benchmark::State& state) { trail_bench::memcpyFrame(state); }
BENCHMARK(BM_Memcpy600x400);

constexpr int kViewWidth = 448;

// The demo rapids map on a world-map stage, scrolled a row of pixels each
// tick from the bottom to the top and back.
void BM_WorldMapScrollingTick(benchmark::State& state) {
    trail_bench::DemoStage demo("bench_world_map");
    trail::WorldGrid grid(tavikdata::worldMapBytes());
    const std::vector<uint8_t> tiles = tavikdata::worldTileBytes();
    trail::Rect area(0, 0, kHeight, kViewWidth);
    trail::WorldMapStage stage(area, nullptr, trail::Rect(0, 0, 25, 28), &grid, &tiles);
    std::vector<uint8_t> view(static_cast<size_t>(kViewWidth) * kHeight);
    const int16_t top = 16, bottom = static_cast<int16_t>((grid.rows() - 25) * 16);
    int16_t y = bottom, dy = -1;
    for (auto _ : state) {
        y = static_cast<int16_t>(y + dy);
        if (y <= top || y >= bottom) dy = static_cast<int16_t>(-dy);
        stage.scrollTo(0, y);
        stage.update(nullptr, true);
        trail::Picture& off = *stage.offscreen;
        const uint8_t* pixels = off.lockPixels();
        for (int row = 0; row < kHeight && pixels; ++row)
            std::memcpy(view.data() + static_cast<size_t>(row) * kViewWidth,
                        pixels + static_cast<size_t>(row) * off.rowLength, kViewWidth);
        off.unlockPixels();
        benchmark::DoNotOptimize(view.data());
    }
    state.SetBytesProcessed(state.iterations() * kViewWidth * kHeight);
}
BENCHMARK(BM_WorldMapScrollingTick);

void BM_Memcpy448x400(benchmark::State& state) { trail_bench::memcpyFrame(state, kViewWidth); }
BENCHMARK(BM_Memcpy448x400);

}  // namespace
