// links: reef_game reef_data tools_reefres
// The reef game's blitters and play tick against memcpy of the same bytes:
// BitBlastTrans and FishToBuff over 512 x 320, BuffToWind of 512 x 342, and
// one reef tick with ten fish shown (the manager tick, the fish moved, the
// animator's redraw), beside that BuffToWind in the same run.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/crt/crt.h"
#include "platform/win16/testing.h"
#include "reef/animator.h"
#include "reef/data/demokinds.h"
#include "reef/reefmgr.h"
#include "tools/reefres/reefres.h"

namespace {

using namespace reef;

std::unique_ptr<IMAGE_LIST> Picture(int w, int h) {
    tools::reefres::PictureSpec p;
    p.width = w, p.height = h;
    p.pixels.resize(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = static_cast<uint8_t>(i % 7 ? 16 + i % 200 : 0);
    p.transparent = -1;
    return IMAGE_LIST::Read(tools::reefres::WriteImageList({p}));
}

void BM_Memcpy512x320(benchmark::State& state) {
    std::vector<uint8_t> a(512 * 320, 1), b(512 * 320);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 512 * 320);
}
BENCHMARK(BM_Memcpy512x320);

void BM_BitBlastTrans512x320(benchmark::State& state) {
    auto pic = Picture(512, 320);
    OFFSCREENBUFFER* buf = CreateBuffer(512, 342);
    for (auto _ : state) {
        ImageToBuff(buf, pic.get(), 0, 0, 0, 0, 0, 0, 0, 0, false);
        benchmark::DoNotOptimize(buf->bits());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 512 * 320);
    DeleteBuffer(buf);
}
BENCHMARK(BM_BitBlastTrans512x320);

void BM_FishToBuff512x320(benchmark::State& state) {
    auto pic = Picture(512, 320);
    OFFSCREENBUFFER* buf = CreateBuffer(512, 342);
    Object o;
    o.images = pic.get();
    o.width = 512;
    o.nw.bounds = {0, 0, 512, 320};
    o.nw.rect = {0, 0, 512, 320};
    o.flippedflag = state.range(0) != 0;
    for (auto _ : state) {
        FishToBuff(buf, &o);
        benchmark::DoNotOptimize(buf->bits());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 512 * 320);
    DeleteBuffer(buf);
}
BENCHMARK(BM_FishToBuff512x320)->Arg(0)->Arg(1);

struct Window {
    win16::HWND hwnd;
    win16::HDC dc;
    Window() {
        win16::test::useVirtualBackend();
        win16::WNDCLASS wc;
        wc.lpfnWndProc = win16::DefWindowProc;
        wc.lpszClassName = "ReefBench";
        win16::RegisterClass(&wc);
        hwnd = win16::CreateWindow("ReefBench", "", win16::WS_POPUP | win16::WS_VISIBLE, 0, 0, 512, 342, win16::HWND{},
                                   win16::HMENU{}, win16::programInstance(), nullptr);
        dc = win16::GetDC(hwnd);
    }
    ~Window() {
        win16::ReleaseDC(hwnd, dc);
        win16::resetForTest();
    }
};

void BM_BuffToWind512x342(benchmark::State& state) {
    Window w;
    OFFSCREENBUFFER* buf = CreateBuffer(512, 342);
    for (auto _ : state) BuffToWind(w.dc, buf, 0, 0, {0, 0}, 512, 342);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 512 * 342);
    DeleteBuffer(buf);
}
BENCHMARK(BM_BuffToWind512x342);

void BM_ReefTickTenFish(benchmark::State& state) {
    Window w;
    ReefInitFrom(WriteFishKinds(demo::DemoFishKinds()));
    crt::srand(7);
    ReefMgrInit(demo::kPracticeKind, 1);
    fish[0].status = kPlayer;
    auto bg = Picture(512, 320);
    OFFSCREENBUFFER* buf = CreateBuffer(512, 342);
    auto fishPic = Picture(60, 30);
    Group g;
    AnimatorOpen(&g, {0, 0, 512, 320});
    std::vector<Object*> shown;
    for (int i = 0; i < 10; ++i) {
        Object* o = NewObject();
        AppendObject(&g, o, true);
        o->images = fishPic.get();
        o->width = 60;
        o->nw.visible = true;
        o->nw.bounds = {0, 0, 60, 30};
        o->nw.pnt = {static_cast<int16_t>(40 * i), static_cast<int16_t>(25 * i)};
        ObjPntToRect(o);
        o->changedflag = true;
        shown.push_back(o);
    }
    waitforupdate = false;
    int t = 0;
    for (auto _ : state) {
        ReefMgrMain();
        for (Object* o : shown) MoveObj(&g, o, (t & 8) ? -2 : 2, (t & 16) ? -1 : 1);
        AnimatorUpdate(&g, buf, bg.get(), w.dc, false, nullptr);
        ++t;
    }
    for (Object* o : shown) DisposObject(&g, o);
    DeleteBuffer(buf);
}
BENCHMARK(BM_ReefTickTenFish);

}  // namespace
