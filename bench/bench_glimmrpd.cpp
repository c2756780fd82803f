// links: picture_engine glimres_tools
// The picture program's drawing against a copy of the same bytes: a full
// screen unpacked, a full-screen buffer copied to the display, the screen
// redrawn over 40 masked actors, and a 64,000-pixel flood fill.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "picture/actors.h"
#include "picture/resources.h"
#include "picture/tests/screen13.h"
#include "picture/unpack.h"
#include "platform/kits/graphics/graphics.h"
#include "tools/glimres/pakf.h"

namespace {

namespace gx = kits::graphics;

// A picture like the program's: bands, outlines and flat areas.
std::vector<uint8_t> Screen() {
    std::vector<uint8_t> v(320 * 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            v[y * 320 + x] = static_cast<uint8_t>((x / 20 + y / 25) % 3 == 0 ? (x * 3 + y) % 17 + 100 : 40 + y / 10);
    return v;
}

void BM_Memcpy64000(benchmark::State& state) {
    const auto screen = Screen();
    std::vector<uint8_t> out(screen.size());
    for (auto _ : state) {
        std::memcpy(out.data(), screen.data(), screen.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * screen.size()));
}
BENCHMARK(BM_Memcpy64000);

void BM_UnpackFullScreen(benchmark::State& state) {
    const auto screen = Screen();
    const auto packed = glimres::PackImage(320, 200, screen);
    std::vector<uint8_t> out(screen.size());
    for (auto _ : state) {
        // The resource's 128-byte header comes first, the body after it.
        benchmark::DoNotOptimize(picture::unpack(packed.data() + 128, packed.size() - 128, out.data(), 320, 200));
        benchmark::ClobberMemory();
    }
    if (out != screen) state.SkipWithError("the unpacked screen differs");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * screen.size()));
}
BENCHMARK(BM_UnpackFullScreen);

void BM_CopyToDisplay(benchmark::State& state) {
    picture::Screen13 screen("");
    gx::mouseHide();
    gx::Buffer b;
    gx::createBuffer(b, gx::kBufferLinear, 320, 200);
    const auto pixels = Screen();
    std::memcpy(b.pixels, pixels.data(), pixels.size());
    for (auto _ : state) gx::copyToDisplay(b, 0, 0, 319, 199, 0, 0);
    gx::deleteBuffer(b);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pixels.size()));
}
BENCHMARK(BM_CopyToDisplay);

void BM_RedrawAreaWith40MaskedActors(benchmark::State& state) {
    picture::Screen13 screen("");
    gx::mouseHide();
    picture::InitFarHeap(1 << 20);
    gx::Buffer image, mask;
    gx::createBuffer(image, gx::kBufferLinear, 32, 32);
    gx::createBuffer(mask, gx::kBufferLinear, 32, 32);
    for (int i = 0; i < 32 * 32; ++i) {
        const int x = i % 32 - 16, y = i / 32 - 16;
        const bool inside = x * x + y * y < 256;
        image.pixels[i] = inside ? static_cast<uint8_t>(20 + i % 7) : 0;
        mask.pixels[i] = inside ? 0x00 : 0xFF;
    }
    picture::FrameRecord frame{&image, picture::Rect{0, 0, 31, 31}};
    picture::FrameRecord maskFrame{&mask, picture::Rect{0, 0, 31, 31}};
    picture::DisplayList list;
    picture::CreateDisplayList(list, picture::Rect{0, 0, 199, 319}, gx::kBufferLinear);
    for (int i = 0; i < 40; ++i) {
        picture::AnimActor* a = picture::AddActor(list, nullptr, 0, 0, &frame, &maskFrame, 1, -1);
        a->visible = 1;
        picture::MoveActor(a, 0, (i % 8) * 38, (i / 8) * 36);
    }
    for (auto _ : state) picture::RedrawArea(list, list.last, list.area, true);
    picture::FreeDisplayList(list);
    gx::deleteBuffer(image);
    gx::deleteBuffer(mask);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 320 * 200));
}
BENCHMARK(BM_RedrawAreaWith40MaskedActors);

void BM_FloodFill64000(benchmark::State& state) {
    picture::Screen13 screen("");
    gx::mouseHide();
    gx::Buffer b;
    gx::createBuffer(b, gx::kBufferLinear, 320, 200);
    std::vector<uint8_t> work(64 * 1024);
    int colour = 1;
    gx::selectTarget(&b);
    for (auto _ : state) {
        // Each fill recolours the whole buffer: 64,000 pixels.
        colour = colour == 1 ? 2 : 1;
        gx::setFillStyle(1, colour, 0);
        benchmark::DoNotOptimize(gx::seedFill(160, 100, work.data(), work.size()));
    }
    gx::selectTarget(nullptr);
    gx::deleteBuffer(b);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 320 * 200));
}
BENCHMARK(BM_FloodFill64000);

}  // namespace
