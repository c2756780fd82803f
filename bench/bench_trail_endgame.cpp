// links: trail_game trail_engine
// The end of a trail game: the newspaper page drawn stretched as it grows
// (a 600 x 400 page at 95 percent), against memcpy of the page's bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "trail/engine/picture.h"

namespace {

constexpr int kWidth = 600, kHeight = 400;

void BM_StretchedPage600x400(benchmark::State& state) {
    trail::Picture page(trail::Rect(0, 0, kHeight, kWidth), 8, 7);
    trail::Picture screen(trail::Rect(0, 0, kHeight, kWidth), 8, 0);
    const trail::Rect to(10, 15, kHeight - 10, kWidth - 15);
    for (auto _ : state) {
        screen.copyStretchedTransparent(page, page.bounds, to, nullptr);
        benchmark::DoNotOptimize(screen.pixels);
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_StretchedPage600x400);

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
