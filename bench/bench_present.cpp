// links: platform_host
// Presenting one 640 x 480 frame of palette indices, against copying the
// same number of output bytes: the conversion should cost at most a few
// memcpy's.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/host_internal.h"

namespace {

// The converters get this count with a bare pointer to the frame's pixels, so it must not exceed
// the size that frame() sets, or they would read past the end.
constexpr size_t kPixels = 640 * 480;

host::Screen frame() {
    host::Screen s;
    s.setPixels(640, 480);
    // The casts wrap the green value modulo 256: entry 100 becomes (100, 44, 155), since 300 - 256
    // = 44.
    for (int i = 0; i < 256; ++i) s.palette[i] = {uint8_t(i), uint8_t(i * 3), uint8_t(255 - i)};
    // The multiply and shift scatter the indices, so neighbouring pixels look up distant table
    // entries: pixels 0, 1 and 2 get 0, 187 and 119.
    for (size_t i = 0; i < s.pixels.size(); ++i) s.pixels[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
    return s;
}

// The window's path: indices to 32-bit texture words.
void BM_IndicesToArgb(benchmark::State& state) {
    host::Screen s = frame();
    std::vector<uint32_t> out(kPixels);
    for (auto _ : state) {
        // The table is rebuilt in each pass, so the time includes turning the 256 palette entries
        // into words as well as the pixels.
        uint32_t table[256];
        host::detail::argbTable(s.palette, table);
        host::detail::indicesToArgb(s.pixels.data(), kPixels, table, out.data());
        benchmark::DoNotOptimize(out.data());
        // Together with the escaped pointer above, this makes the compiler treat the output as
        // read; without them it could drop the stores.
        benchmark::ClobberMemory();
    }
    // Counts output bytes, 307,200 x 4 = 1,228,800 a pass, as BM_MemcpyArgbBytes does, so the two
    // rates compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPixels * 4);
}
BENCHMARK(BM_IndicesToArgb);

void BM_MemcpyArgbBytes(benchmark::State& state) {
    std::vector<uint32_t> in(kPixels, 0x12345678), out(kPixels);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), kPixels * 4);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPixels * 4);
}
BENCHMARK(BM_MemcpyArgbBytes);

// The shot's path: indices to packed RGB bytes.
void BM_IndicesToRgb(benchmark::State& state) {
    host::Screen s = frame();
    std::vector<uint8_t> out(kPixels * 3);
    for (auto _ : state) {
        uint32_t table[256];
        host::detail::rgbTable(s.palette, table);
        host::detail::indicesToRgb(s.pixels.data(), kPixels, table, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Three bytes a pixel, 921,600 a pass, to match BM_MemcpyRgbBytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPixels * 3);
}
BENCHMARK(BM_IndicesToRgb);

void BM_MemcpyRgbBytes(benchmark::State& state) {
    std::vector<uint8_t> in(kPixels * 3, 0x5A), out(kPixels * 3);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), kPixels * 3);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPixels * 3);
}
BENCHMARK(BM_MemcpyRgbBytes);

// The whole renderScreen, allocation included.
void BM_RenderScreen(benchmark::State& state) {
    host::Screen s = frame();
    for (auto _ : state) {
        // The image is created and destroyed within the pass, so releasing its memory is timed
        // too.
        host::Image image = host::renderScreen(s);
        benchmark::DoNotOptimize(image.rgb.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPixels * 3);
}
BENCHMARK(BM_RenderScreen);

// An 80 x 25 text screen drawn with the font.
void BM_RenderText(benchmark::State& state) {
    host::Screen s;
    s.setText();
    // The low byte runs through all 256 values and repeats while the high byte stays 0x17: cell
    // 300 holds 0x172C.
    for (size_t i = 0; i < s.cells.size(); ++i) s.cells[i] = static_cast<uint16_t>(0x1700 | (i & 0xFF));
    // 80 x 25 cells fill 640 x 400 pixels at 8 x 16 each; the renderer gets only a pointer, so the
    // whole picture must fit.
    std::vector<uint32_t> out(640 * 400);
    for (auto _ : state) {
        host::detail::renderTextArgb(s, out.data());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_RenderText);

}  // namespace
