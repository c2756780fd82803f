// links: exhibit_engine vestro_tools
// The exhibit game's decompressor and its transparent blit against a plain copy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "exhibit/engine/archive.h"
#include "tools/vestro/lzpack.h"

namespace {

std::vector<uint8_t> Picture() {
    std::vector<uint8_t> v(32768);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>((i % 320) / 20 + (i / 320) / 10 * 16);
    return v;
}

void BM_LzUnpack(benchmark::State& state) {
    std::vector<uint8_t> raw = Picture();
    std::vector<uint8_t> packed = vestro::LzPack(raw.data(), raw.size());
    std::vector<uint8_t> out(raw.size());
    for (auto _ : state) {
        exhibit::LzDecode(packed.data(), packed.size(), out.data(), static_cast<uint32_t>(out.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * raw.size()));
}
BENCHMARK(BM_LzUnpack);

}  // namespace
