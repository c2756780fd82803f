// links: story_engine
// The story maker's LZHUF on a 43,776-byte page against a copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "story/engine/lzhuf.h"

namespace {

// A page image: bands of colour, a sky gradient and some text-like noise.
std::vector<uint8_t> Page() {
    std::vector<uint8_t> v(43776);
    for (size_t i = 0; i < v.size(); ++i) {
        const size_t x = i % 256, y = i / 256;
        v[i] = static_cast<uint8_t>(y < 57 ? 100 + y / 8 : (x / 16 + y / 12) % 5 == 0 ? (x * 7 + y) % 13 + 158 : 40 + y / 20);
    }
    return v;
}

void BM_LzhufDecodePage(benchmark::State& state) {
    const auto page = Page();
    const auto block = story::LzhufEncode(page.data(), page.size());
    std::vector<uint8_t> out(page.size());
    for (auto _ : state) {
        story::MemorySource src(block.data(), block.size());
        benchmark::DoNotOptimize(story::LzhufDecode(src, out.data(), out.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_LzhufDecodePage);

void BM_LzhufEncodePage(benchmark::State& state) {
    const auto page = Page();
    std::vector<uint8_t> out(page.size() * 2);
    for (auto _ : state) benchmark::DoNotOptimize(story::LzhufEncode(page.data(), out.data(), out.size(), page.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_LzhufEncodePage);

void BM_MemcpyPage(benchmark::State& state) {
    const auto page = Page();
    std::vector<uint8_t> out(page.size());
    for (auto _ : state) {
        std::memcpy(out.data(), page.data(), page.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_MemcpyPage);

}  // namespace
