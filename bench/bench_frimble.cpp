// links: frimble_game frimble_data qbl_writer
// The maths game's picture paths, each beside memcpy of the same bytes in the
// same run: decoding a 128 x 112 backdrop cell, the transparent row decoders
// over a 96 x 64 cel, BlitRect of a 392 x 310 view, and ToScreen's copy of
// that view from the work buffer into a window.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "math/blitters.h"
#include "math/celset.h"
#include "math/data/frimbledata.h"
#include "math/image.h"
#include "math/spriteworld.h"
#include "platform/win16/testing.h"
#include "platform/win16/windows.h"

namespace {

using namespace frimble;

void memcpyBytes(benchmark::State& state, size_t n) {
    std::vector<uint8_t> a(n, 1), b(n);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), n);
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

void BM_DecodeCell128x112(benchmark::State& state) {
    tavikres::Pixels cell = frimbledata::titlePicture();
    tavikres::Pixels part{128, 112, std::vector<uint8_t>(128 * 112)};
    for (int y = 0; y < 112; ++y) std::memcpy(&part.data[y * 128], &cell.data[(y + 200) * 512 + 64], 128);
    tavikres::Bytes image = tavikres::encodeBlockImage(part);
    const size_t size = image.size();
    image.resize(size + 4, 0);
    std::vector<uint8_t> pixels(128 * 112);
    for (auto _ : state) {
        DecodeToDib(image.data(), size, 128, 112, pixels.data(), 128);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(state.iterations() * 128 * 112);
}
BENCHMARK(BM_DecodeCell128x112);
void BM_MemcpyCell128x112(benchmark::State& state) { memcpyBytes(state, 128 * 112); }
BENCHMARK(BM_MemcpyCell128x112);

struct CelRows {
    std::vector<uint8_t> rles;
    std::vector<uint8_t> work = std::vector<uint8_t>(256 * 128);
    CelRows() {
        tavikres::Pixels cel{96, 64, std::vector<uint8_t>(96 * 64)};
        for (int i = 0; i < 96 * 64; ++i) cel.data[i] = (i % 96 < 20 || i % 96 > 80) ? 0 : static_cast<uint8_t>(10 + i % 7);
        rles = qbl::makeRles({cel});
    }
};

void BM_TransparentRows96x64(benchmark::State& state) {
    CelRows c;
    CRLE set(601, 0, c.rles);
    Bitmap work{c.work.data(), 256, 128, 256};
    for (auto _ : state) {
        set.Draw(work, state.range(0) != 0, 40, 30);
        benchmark::DoNotOptimize(c.work.data());
    }
    state.SetBytesProcessed(state.iterations() * 96 * 64);
}
BENCHMARK(BM_TransparentRows96x64)->Arg(0)->Arg(1);
void BM_MemcpyCel96x64(benchmark::State& state) { memcpyBytes(state, 96 * 64); }
BENCHMARK(BM_MemcpyCel96x64);

void BM_BlitRect392x310(benchmark::State& state) {
    std::vector<uint8_t> src(392 * 310, 7), dst(400 * 320);
    Bitmap s{src.data(), 392, 310, 392}, d{dst.data(), 400, 320, 400};
    for (auto _ : state) {
        BlitRect(s, 0, 0, 392, 310, d, 4, 3, static_cast<int>(state.range(0)), 0);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(state.iterations() * 392 * 310);
}
BENCHMARK(BM_BlitRect392x310)->Arg(1)->Arg(0);
void BM_Memcpy392x310(benchmark::State& state) { memcpyBytes(state, 392 * 310); }
BENCHMARK(BM_Memcpy392x310);

// The sprite world's copy of its 392 x 310 view from the bottom-up 8-bit
// work buffer into the pane's window, through the game palette.
void BM_ToScreen392x310(benchmark::State& state) {
    using namespace win16;
    test::useVirtualBackend();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = programInstance();
    wc.lpszClassName = "BenchPane";
    RegisterClass(&wc);
    HWND w = CreateWindow("BenchPane", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 320, HWND{}, HMENU{}, programInstance(),
                          nullptr);
    // The game's palette: the static colours of the system, the rest its own.
    std::vector<uint8_t> bytes(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto* log = reinterpret_cast<LOGPALETTE*>(bytes.data());
    log->palVersion = 0x300;
    log->palNumEntries = 256;
    HDC screen = GetDC(w);
    GetSystemPaletteEntries(screen, 0, 256, log->palPalEntry);
    ReleaseDC(w, screen);
    for (int i = 10; i <= 245; ++i)
        log->palPalEntry[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), PC_NOCOLLAPSE};
    gToScreenPalette = CreatePalette(log);
    WorkBuffer work;
    PrepGroup(work, {0, 0, 392, 310});
    for (size_t i = 0; i < work.block.size(); ++i) work.block[i] = static_cast<uint8_t>(10 + i % 200);
    for (auto _ : state) {
        ToScreen(work, w, {0, 0, 392, 310}, {0, 0, 392, 310});
        benchmark::ClobberMemory();
    }
    DestroyWindow(w);
    DeleteObject(gToScreenPalette);
    gToScreenPalette = HPALETTE{};
    resetForTest();
    state.SetBytesProcessed(state.iterations() * 392 * 310);
}
BENCHMARK(BM_ToScreen392x310);

}  // namespace
