// links: trail_game trail_engine tavikres tavik_data
// One idle tick of the card game on the demo data with ten cards moving (the
// deal of five to each hand: the stage's animation and its update into the
// off-screen picture, then the copy of the rectangles it changed, as to the
// window), against memcpy of the 600 x 400 frame.
#include <benchmark/benchmark.h>

#include "bench/trail_demo_stage.h"
#include "trail/game/card_game.h"

namespace {

using trail_bench::kHeight;
using trail_bench::kWidth;

// The deal's card positions: 12-16 to the computer's hand, 18-22 to the player's.
constexpr int16_t kDealt[10] = {12, 13, 14, 15, 16, 18, 19, 20, 21, 22};

void BM_CardGameTick(benchmark::State& state) {
    trail_bench::DemoStage demo("bench_cards");
    trail::CardGameScreen cards(0);
    demo.stage().update(nullptr, true);
    for (auto _ : state) {
        // A card that reached its hand is dealt again from the deck.
        for (int i = 0; i < 10; ++i) {
            trail::CardSprite* card = cards.card(i);
            if (card && card->place != kDealt[i]) card->goTo(kDealt[i]);
        }
        demo.tick();
        benchmark::DoNotOptimize(demo.frame());
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_CardGameTick);

void BM_Memcpy600x400(benchmark::State& state) { trail_bench::memcpyFrame(state); }
BENCHMARK(BM_Memcpy600x400);

}  // namespace
