// links: trail_game trail_engine tavikres
// The end of a trail game: the newspaper page (a 600 x 400 picture) drawn by
// its ZoomSprite at 95 percent as it grows, against memcpy of the page's
// bytes. On the development machine: about 15 us against 5.4 us, 2.8 times
// (3.4 before blocks of several pieces became one shuffled load, 10 before
// the rows were laid sixteen pixels a step).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "tools/tavikres/tavikres.h"
#include "trail/engine/celsource.h"
#include "trail/engine/picture.h"
#include "trail/engine/resourcefile.h"
#include "trail/game/newspaper_screen.h"

namespace {

constexpr int kWidth = 600, kHeight = 400;

void BM_ZoomSpritePage600x400(benchmark::State& state) {
    const tavikres::Pixels page{kWidth, kHeight, std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight, 7)};
    trail::ResourceBlock block(trail::makeTag("CBMP"), 1, tavikres::makeCbmp({page}));
    trail::CbmpCelGroup cels(block, 1);
    trail::Picture screen(trail::Rect(0, 0, kHeight, kWidth), 8, 0);
    trail::ZoomSprite sprite(nullptr, &cels);
    sprite.moveTo(0, 0);
    sprite.scale = 95;
    for (auto _ : state) {
        sprite.draw(screen);
        benchmark::DoNotOptimize(screen.pixels);
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ZoomSpritePage600x400);

void BM_MemcpyPage600x400(benchmark::State& state) {
    std::vector<uint8_t> a(kWidth * kHeight, 1), b(kWidth * kHeight);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_MemcpyPage600x400);

}  // namespace
