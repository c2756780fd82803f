// links: codecs trail_engine tavikres tavik_data
// The trail game's picture paths, each against memcpy of the same bytes:
// decoding a 600 x 400 picture, transparent and mirrored cel copies, and one
// stage update with 50 moving sprites.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "tools/tavikres/tavikres.h"
#include "trail/data/demodraw.h"
#include "codecs/blockcodec.h"
#include "codecs/pixelops.h"
#include "trail/engine/celsource.h"
#include "trail/engine/stage.h"

namespace {

// Each benchmark builds its data before its timing loop, repeats one operation in the loop and
// reports a byte count worked out from picture or cel dimensions. A drawing path and the memcpy it
// is set against count the same number of bytes, so their rates compare directly; change the size
// of one and its partner must follow. DoNotOptimize keeps the compiler from dropping writes that
// nothing reads. Only the encoded picture is shared between runs.
constexpr int kWidth = 600, kHeight = 400;

// Encoded on the first call and kept for later ones. The last four bytes are zero padding and not
// part of the encoded data, so a caller must pass size() - 4 as the length.
const tavikres::Bytes& backgroundImage() {
    static const tavikres::Bytes image = [] {
        tavikres::Bytes b = tavikres::encodeBlockImage(tavikdata::labelledPicture(kWidth, kHeight, 4000, "BENCH", 3));
        b.resize(b.size() + 4, 0);
        return b;
    }();
    return image;
}

void BM_DecodePicture600x400(benchmark::State& state) {
    // Fetched ahead of the loop so that the one-time encoding is not timed.
    const auto& image = backgroundImage();
    std::vector<uint8_t> pixels(kWidth * kHeight);
    for (auto _ : state) {
        codecs::decodeToRows(image.data(), image.size() - 4, kWidth, kHeight, pixels.data(), kWidth, kHeight);
        benchmark::DoNotOptimize(pixels.data());
    }
    // Counts the 240,000 decoded pixels, not the smaller or larger encoded input.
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
        // Opaque values run from 10 to 209 and so never collide with the transparent 0. As 96
        // divides by 3, the zeros fall in the same columns of every row: 0, 3, 6 and so on.
        for (int i = 0; i < w * h; ++i) cel[i] = (i % 3 == 0) ? 0 : static_cast<uint8_t>(10 + i % 200);
    }
};

void BM_TransparentCopy(benchmark::State& state) {
    CelCopy c;
    for (auto _ : state) {
        // The cel lands at row 100, column 100 and ends at row 163, column 195, well inside the
        // picture.
        codecs::transparentCopy(c.cel.data(), c.w, c.picture.data() + 100 * kWidth + 100, kWidth, c.w, c.h);
        benchmark::DoNotOptimize(c.picture.data());
    }
    state.SetBytesProcessed(state.iterations() * c.w * c.h);
}
BENCHMARK(BM_TransparentCopy);

void BM_MirroredTransparentCopy(benchmark::State& state) {
    CelCopy c;
    for (auto _ : state) {
        // The source starts at the last pixel of the cel's first row, index 95, because a mirrored
        // row is read from right to left.
        codecs::mirroredTransparentCopy(c.cel.data() + c.w - 1, c.w, c.picture.data() + 100 * kWidth + 100, kWidth, c.w,
                                       c.h);
        benchmark::DoNotOptimize(c.picture.data());
    }
    state.SetBytesProcessed(state.iterations() * c.w * c.h);
}
BENCHMARK(BM_MirroredTransparentCopy);

void BM_MemcpyCelRows(benchmark::State& state) {
    CelCopy c;
    for (auto _ : state) {
        // Copied row by row, as cel rows lie 96 bytes apart and picture rows 600.
        for (int y = 0; y < c.h; ++y) std::memcpy(c.picture.data() + (100 + y) * kWidth + 100, c.cel.data() + y * c.w, c.w);
        benchmark::DoNotOptimize(c.picture.data());
    }
    state.SetBytesProcessed(state.iterations() * c.w * c.h);
}
BENCHMARK(BM_MemcpyCelRows);

// One update of the stage with 50 sprites of 48 x 48 moving each time: erase,
// redraw and collect the changed rectangles (no port: the copy to the window
// is the Windows layer's).
void BM_StageUpdate50MovingSprites(benchmark::State& state) {
    tavikres::Pixels bgPixels = tavikdata::labelledPicture(kWidth, kHeight, 4000, "BENCH", 3);
    trail::ResourceBlock bgBlock(trail::makeTag("CBMP"), 1, tavikres::makeCbmp({bgPixels}));
    trail::CbmpCelGroup background(bgBlock, 1);
    tavikres::Pixels cel{48, 48, std::vector<uint8_t>(48 * 48, 0)};
    // Draws a disc around 24, 24 and leaves the rest transparent. Its middle row spans x = 3 to
    // 45, giving colours 43 to 85, never 0.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            if ((x - 24) * (x - 24) + (y - 24) * (y - 24) < 22 * 22) cel.data[y * 48 + x] = static_cast<uint8_t>(40 + x);
    trail::ResourceBlock celBlock(trail::makeTag("CBMP"), 2, tavikres::makeCbmp({cel}));
    trail::CbmpCelGroup cels(celBlock, 2);
    // Rect takes top, left, bottom, right, so the height comes before the width.
    trail::Rect r(0, 0, kHeight, kWidth);
    trail::Stage stage(r, nullptr);
    stage.setBackground(&background);
    std::vector<trail::Sprite*> sprites;
    for (int i = 0; i < 50; ++i) {
        auto* s = new trail::Sprite(&stage, &cels);
        // The wrapped multiples scatter the sprites identically on every run: sprite 7 gets 129
        // and 21.
        s->moveTo(static_cast<int16_t>((i * 97) % 550), static_cast<int16_t>((i * 53) % 350));
        s->mirrored = i % 2;
        sprites.push_back(s);
    }
    // Keeps the stage's first drawing out of the timed loop.
    stage.update(nullptr, true);
    int step = 0;
    for (auto _ : state) {
        // Ten steps of 3 out and ten back return each sprite to its start after 20 iterations, so
        // they never drift away however long the run. Sprite 0 swings between 0, 0 and 30, -30.
        const int16_t d = (step++ % 20) < 10 ? 3 : -3;
        for (trail::Sprite* s : sprites) s->moveBy(d, static_cast<int16_t>(-d));
        stage.update(nullptr, true);
        benchmark::DoNotOptimize(stage.offscreen.get());
    }
    // A nominal 115,200 bytes, each sprite's full square once; erasing and transparent pixels are
    // not counted separately.
    state.SetBytesProcessed(state.iterations() * 50 * 48 * 48);
}
BENCHMARK(BM_StageUpdate50MovingSprites);

// The same bytes as the sprites' pixels, moved by memcpy.
void BM_MemcpySpriteBytes(benchmark::State& state) {
    std::vector<uint8_t> a(50 * 48 * 48, 1), b(50 * 48 * 48);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(state.iterations() * 50 * 48 * 48);
}
BENCHMARK(BM_MemcpySpriteBytes);

}  // namespace
