// links: platform_win16
// BitBlt and PatBlt between 8-bit memory bitmaps, each against memcpy of the
// same bytes. Every blit benchmark reports "x_memcpy": its time per blit
// divided by the time of one memcpy of the blit's bytes, measured in the same
// run (the goal is at most 3). The 600 x 400 SRCCOPY and the MERGEPAINT then
// SRCAND pair that draws a masked sprite are the trail game's cases; the
// 640 x 480 ones cover every common raster operation over a whole screen.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>
#include <vector>

#include "platform/win16/testing.h"
#include "platform/win16/windows.h"

using namespace win16;

namespace {

double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The processor time of one memcpy of `bytes` (cache-warm, best of several
// batches), measured once per size.
double memcpySeconds(size_t bytes) {
    static std::map<size_t, double> known;
    if (auto it = known.find(bytes); it != known.end()) return it->second;
    std::vector<uint8_t> a(bytes, 1), b(bytes);
    constexpr int kReps = 200;
    double best = 1e9;
    for (int batch = 0; batch < 7; ++batch) {
        double t0 = threadSeconds();
        for (int i = 0; i < kReps; ++i) {
            std::memcpy(b.data(), a.data(), bytes);
            benchmark::DoNotOptimize(b.data());
            benchmark::ClobberMemory();
        }
        best = std::min(best, (threadSeconds() - t0) / kReps);
    }
    known[bytes] = best;
    return best;
}

// Reports the benchmark's time per iteration against `blits` memcpy's of
// `bytes` each.
void reportRatio(benchmark::State& state, size_t bytes, int blits) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes) * blits);
    state.counters["x_memcpy"] = benchmark::Counter(
        memcpySeconds(bytes) * blits * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

struct Dcs {
    int w, h;
    HDC src, mask, dst;
    Dcs(int width, int height) : w(width), h(height) {
        test::useVirtualBackend();
        std::vector<uint8_t> bits(static_cast<size_t>(w) * h), maskBits(bits.size());
        for (size_t i = 0; i < bits.size(); ++i) {
            bits[i] = static_cast<uint8_t>(i * 7);
            maskBits[i] = (i / 13) % 3 ? 0x00 : 0xFF;
        }
        src = CreateCompatibleDC(HDC{});
        SelectObject(src, CreateBitmap(w, h, 1, 8, bits.data()));
        mask = CreateCompatibleDC(HDC{});
        SelectObject(mask, CreateBitmap(w, h, 1, 8, maskBits.data()));
        dst = CreateCompatibleDC(HDC{});
        SelectObject(dst, CreateBitmap(w, h, 1, 8, nullptr));
        // An 8 x 8 pattern brush, the harder case for the pattern operations.
        uint8_t pat[64];
        for (int i = 0; i < 64; ++i) pat[i] = static_cast<uint8_t>(i * 5);
        SelectObject(dst, CreatePatternBrush(CreateBitmap(8, 8, 1, 8, pat)));
    }
};

void BM_Memcpy(benchmark::State& state) {
    size_t bytes = static_cast<size_t>(state.range(0)) * static_cast<size_t>(state.range(1));
    std::vector<uint8_t> a(bytes, 1), b(bytes);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    reportRatio(state, bytes, 1);
}
BENCHMARK(BM_Memcpy)->Args({600, 400})->Args({640, 480});

void BM_BitBltSrcCopy(benchmark::State& state) {
    Dcs d(600, 400);
    for (auto _ : state) {
        BitBlt(d.dst, 0, 0, d.w, d.h, d.src, 0, 0, SRCCOPY);
        benchmark::ClobberMemory();
    }
    reportRatio(state, static_cast<size_t>(d.w) * d.h, 1);
}
BENCHMARK(BM_BitBltSrcCopy);

// Two blits per iteration; x_memcpy is per blit.
void BM_BitBltMergePaintThenSrcAnd(benchmark::State& state) {
    Dcs d(600, 400);
    for (auto _ : state) {
        BitBlt(d.dst, 0, 0, d.w, d.h, d.mask, 0, 0, MERGEPAINT);
        BitBlt(d.dst, 0, 0, d.w, d.h, d.src, 0, 0, SRCAND);
        benchmark::ClobberMemory();
    }
    reportRatio(state, static_cast<size_t>(d.w) * d.h, 2);
}
BENCHMARK(BM_BitBltMergePaintThenSrcAnd);

// A whole 640 x 480 screen in one raster operation (arg: the operation's index).
constexpr DWORD kRops[] = {SRCCOPY,    SRCAND,  SRCPAINT,  SRCINVERT, MERGEPAINT,
                           NOTSRCCOPY, PATCOPY, DSTINVERT, BLACKNESS, WHITENESS};
constexpr const char* kRopNames[] = {"SRCCOPY",    "SRCAND",  "SRCPAINT",  "SRCINVERT", "MERGEPAINT",
                                     "NOTSRCCOPY", "PATCOPY", "DSTINVERT", "BLACKNESS", "WHITENESS"};

void BM_Screen(benchmark::State& state) {
    Dcs d(640, 480);
    DWORD rop = kRops[state.range(0)];
    state.SetLabel(kRopNames[state.range(0)]);
    for (auto _ : state) {
        BitBlt(d.dst, 0, 0, d.w, d.h, d.src, 0, 0, rop);
        benchmark::ClobberMemory();
    }
    reportRatio(state, static_cast<size_t>(d.w) * d.h, 1);
}
BENCHMARK(BM_Screen)->DenseRange(0, static_cast<int>(std::size(kRops)) - 1);

// A sprite-sized blit in the middle of the screen: rows are not contiguous,
// so this is the per-row path.
void BM_Sprite(benchmark::State& state) {
    Dcs d(640, 480);
    DWORD rop = kRops[state.range(0)];
    state.SetLabel(kRopNames[state.range(0)]);
    for (auto _ : state) {
        BitBlt(d.dst, 20, 20, 600, 400, d.src, 20, 20, rop);
        benchmark::ClobberMemory();
    }
    reportRatio(state, 600 * 400, 1);
}
BENCHMARK(BM_Sprite)->Arg(0)->Arg(1)->Arg(4)->Arg(6);

}  // namespace
