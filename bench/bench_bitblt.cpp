// links: platform_win16
// BitBlt of a 600 x 400 picture between 8-bit memory bitmaps, against memcpy
// of the same bytes: SRCCOPY, and the MERGEPAINT then SRCAND pair that draws
// a masked sprite.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/win16/testing.h"
#include "platform/win16/windows.h"

using namespace win16;

namespace {

constexpr int kW = 600, kH = 400;

struct Dcs {
    HDC src, mask, dst;
    Dcs() {
        test::useVirtualBackend();
        std::vector<uint8_t> bits(kW * kH);
        for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<uint8_t>(i * 7);
        src = CreateCompatibleDC(HDC{});
        SelectObject(src, CreateBitmap(kW, kH, 1, 8, bits.data()));
        mask = CreateCompatibleDC(HDC{});
        SelectObject(mask, CreateBitmap(kW, kH, 1, 8, bits.data()));
        dst = CreateCompatibleDC(HDC{});
        SelectObject(dst, CreateBitmap(kW, kH, 1, 8, nullptr));
    }
};

void BM_Memcpy(benchmark::State& state) {
    std::vector<uint8_t> a(kW * kH, 1), b(kW * kH);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_Memcpy);

void BM_BitBltSrcCopy(benchmark::State& state) {
    Dcs d;
    for (auto _ : state) {
        BitBlt(d.dst, 0, 0, kW, kH, d.src, 0, 0, SRCCOPY);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_BitBltSrcCopy);

void BM_BitBltMergePaintThenSrcAnd(benchmark::State& state) {
    Dcs d;
    for (auto _ : state) {
        BitBlt(d.dst, 0, 0, kW, kH, d.mask, 0, 0, MERGEPAINT);
        BitBlt(d.dst, 0, 0, kW, kH, d.src, 0, 0, SRCAND);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_BitBltMergePaintThenSrcAnd);

}  // namespace
