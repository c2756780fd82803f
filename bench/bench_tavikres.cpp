// links: trail_engine tavikres tavik_data
// The trail game's picture paths, each against memcpy of the same bytes:
// decoding a 600 x 400 picture, transparent and mirrored cel copies.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "tools/tavikres/tavikres.h"
#include "trail/data/demodraw.h"
#include "trail/engine/blockcodec.h"
#include "trail/engine/pixelops.h"

namespace {

constexpr int kWidth = 600, kHeight = 400;

const tavikres::Bytes& backgroundImage() {
    static const tavikres::Bytes image = [] {
        tavikres::Bytes b = tavikres::encodeBlockImage(tavikdata::labelledPicture(kWidth, kHeight, 4000, "BENCH", 3));
        b.resize(b.size() + 4, 0);
        return b;
    }();
    return image;
}

void BM_DecodePicture600x400(benchmark::State& state) {
    const auto& image = backgroundImage();
    std::vector<uint8_t> pixels(kWidth * kHeight);
    for (auto _ : state) {
        trail::decodeToRows(image.data(), image.size() - 4, kWidth, kHeight, pixels.data(), kWidth, kHeight);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_DecodePicture600x400);

void BM_Memcpy600x400(benchmark::State& state) {
    std::vector<uint8_t> a(kWidth * kHeight, 1), b(kWidth * kHeight);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_Memcpy600x400);

// A 96 x 64 cel, a third of it transparent, copied into a 600-pixel picture.
struct CelCopy {
    static constexpr int w = 96, h = 64;
    std::vector<uint8_t> cel = std::vector<uint8_t>(w * h);
    std::vector<uint8_t> picture = std::vector<uint8_t>(kWidth * kHeight);
    CelCopy() {
        for (int i = 0; i < w * h; ++i) cel[i] = (i % 3 == 0) ? 0 : static_cast<uint8_t>(10 + i % 200);
    }
};

void BM_TransparentCopy(benchmark::State& state) {
    CelCopy c;
    for (auto _ : state) {
        trail::transparentCopy(c.cel.data(), c.w, c.picture.data() + 100 * kWidth + 100, kWidth, c.w, c.h);
        benchmark::DoNotOptimize(c.picture.data());
    }
    state.SetBytesProcessed(state.iterations() * c.w * c.h);
}
BENCHMARK(BM_TransparentCopy);

void BM_MirroredTransparentCopy(benchmark::State& state) {
    CelCopy c;
    for (auto _ : state) {
        trail::mirroredTransparentCopy(c.cel.data() + c.w - 1, c.w, c.picture.data() + 100 * kWidth + 100, kWidth, c.w,
                                       c.h);
        benchmark::DoNotOptimize(c.picture.data());
    }
    state.SetBytesProcessed(state.iterations() * c.w * c.h);
}
BENCHMARK(BM_MirroredTransparentCopy);

void BM_MemcpyCelRows(benchmark::State& state) {
    CelCopy c;
    for (auto _ : state) {
        for (int y = 0; y < c.h; ++y) std::memcpy(c.picture.data() + (100 + y) * kWidth + 100, c.cel.data() + y * c.w, c.w);
        benchmark::DoNotOptimize(c.picture.data());
    }
    state.SetBytesProcessed(state.iterations() * c.w * c.h);
}
BENCHMARK(BM_MemcpyCelRows);

}  // namespace
