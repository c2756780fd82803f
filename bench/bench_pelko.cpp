// links: reef_game reef_data tools_reefres
// The reef game's blitters and play tick against memcpy of the same bytes:
// BitBlastTrans and FishToBuff over 512 x 320, BuffToWind of 512 x 342, and
// one reef tick with ten fish shown (the manager tick, the fish moved, the
// animator's redraw) and the program's play tick (Swim) on the demo
// libraries with ten fish shown, beside that BuffToWind in the same run; an
// attract frame with 29 channels, and the drawing of a full Reef Rulers list.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/crt/crt.h"
#include "platform/win16/backend.h"
#include "platform/win16/testing.h"
#include "reef/animator.h"
#include "reef/attract.h"
#include "reef/data/demodata.h"
#include "reef/data/demokinds.h"
#include "reef/main.h"
#include "reef/reefmgr.h"
#include "reef/rule.h"
#include "reef/swim.h"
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
        // The game's palette selected and realised in the window as the
        // program does at start: its copies to the window then need no
        // colour translation.
        std::vector<win16::PALETTEENTRY> colours;
        for (const auto& c : demo::DemoPalette()) colours.push_back({c.r, c.g, c.b, 0});
        UsePalette(colours, dc);
    }
    ~Window() {
        DeletePalette(dc);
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

// The demo libraries compiled into the process, as a disc's would be loaded.
struct DemoLibraries {
    std::vector<std::vector<win16::ResourceEntry>> entries;
    std::vector<std::vector<win16::CompiledResource>> tables;
    DemoLibraries() {
        const std::pair<const char*, std::vector<win16::ResourceEntry>> libs[] = {
            {"IMGRES", demo::ImgresResources()}, {"FISHRES", demo::FishresResources()},
            {"DATARES", demo::DataresResources()}, {"ATTRES", demo::AttresResources()}};
        for (const auto& [name, resources] : libs) {
            entries.push_back(resources);
            std::vector<win16::CompiledResource> table;
            for (const win16::ResourceEntry& e : entries.back())
                table.push_back({e.type.isName() ? uint16_t{0} : e.type.number,
                                 e.type.isName() ? e.type.name.c_str() : nullptr,
                                 e.name.isName() ? uint16_t{0} : e.name.number,
                                 e.name.isName() ? e.name.name.c_str() : nullptr, e.flags, e.bytes.data(),
                                 static_cast<uint32_t>(e.bytes.size())});
            tables.push_back(std::move(table));
            win16::BuiltinLibrary lib;
            lib.moduleName = name;
            lib.resources = tables.back().data();
            lib.count = tables.back().size();
            win16::registerBuiltinLibrary(lib);
        }
    }
};

// One play tick of the program (Swim) on the demo libraries with ten fish
// on the shown screen: the manager tick, the player's fish steered, every
// object's animation, the sponges and the animator's redraw into the window.
void BM_PlayTickSwim(benchmark::State& state) {
    Window w;
    DemoLibraries libraries;
    hWndMain = w.hwnd;
    hImgInst = win16::LoadLibrary("IMGRES.DLL");
    hAnimImgInst = win16::LoadLibrary("FISHRES.DLL");
    hFAnimInst = win16::LoadLibrary("DATARES.DLL");
    LoadAnimInit();
    // Nobody hunts the player's kind: the fish lives through every tick.
    auto kinds = demo::DemoFishKinds();
    for (auto& t : kinds) t.food[demo::kPracticeKind] = 2;
    ReefInitFrom(WriteFishKinds(kinds));
    FishInCellInit();
    pBuff = CreateBuffer(512, 342);
    game = GAME{};
    crt::srand(7);
    ReefMgrInit(demo::kPracticeKind, 1);
    fish[0].status = kPlayer;
    // Ten swimmers on the player's screen, the player's fish in the middle.
    fish[0].where = fish[0].whereto = {256, 160};
    FixWhere(0);
    int placed = 1;
    for (int s = 1; s < kFirstStationary; ++s) {
        FISH_DATA& f = fish[static_cast<size_t>(s)];
        if (f.status & kDead) continue;
        if (placed < 10)
            f.where = f.whereto = {static_cast<int16_t>(40 + 45 * placed), static_cast<int16_t>(30 + 25 * placed)};
        else
            f.where = f.whereto = {768, 480};  // the others wait in the middle screen
        FixWhere(s);
        ++placed;
    }
    InitSwim();
    int shown = 0;
    for (Object* o = hGroup->firstobject; o; o = o->nextobject)
        shown += o->reefdata && !o->killflag && GetInfo(o->reefdata->kind)->movement != 2;
    win16::POINT origin{0, 0};
    win16::ClientToScreen(w.hwnd, &origin);
    for (auto _ : state) {
        // The pointer rests on the fish and the fish never starves, so the
        // screen stays the same.
        const POINT16 p = ReefToScreen(fish[0].where);
        win16::SetCursorPos(origin.x + p.x, origin.y + p.y);
        fish[0].energy = 8000;
        fish[0].health = 8000;
        waitforupdate = false;
        Swim();
        win16::detail::backend().waitUntil(win16::test::nowUs() + 50000);
    }
    state.counters["swimmers"] = shown;
    StopSwim();
    ReefMgrEnd();
    LoadAnimShutdown();
    DeleteBuffer(pBuff);
    pBuff = nullptr;
}
BENCHMARK(BM_PlayTickSwim);

// One frame of the attract sequence's first animation, its 29 channels
// drawn over the title, beside memcpy of the 512 x 342 buffer.
void BM_AttractFrame29Channels(benchmark::State& state) {
    Window w;
    DemoLibraries libraries;
    hWndMain = w.hwnd;
    hImgInst = win16::LoadLibrary("IMGRES.DLL");
    hAnimImgInst = win16::LoadLibrary("FISHRES.DLL");
    pBuff = CreateBuffer(512, 342);
    AttractSetup(0, 0);
    int channels = 0;
    for (int c = 1; c <= kChannels; ++c) channels += ChannelInUse(c);
    for (auto _ : state) {
        if (mainWndState != 0 || currentframe > 50) {
            state.PauseTiming();
            AttractSetup(0, 0);
            state.ResumeTiming();
        }
        AttractPhase();
        win16::detail::backend().waitUntil(win16::test::nowUs() + 100000);
    }
    state.counters["channels"] = channels;
    AttractKill();
    DeleteBuffer(pBuff);
    pBuff = nullptr;
}
BENCHMARK(BM_AttractFrame29Channels);

void BM_Memcpy512x342(benchmark::State& state) {
    std::vector<uint8_t> a(512 * 342, 1), b(512 * 342);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 512 * 342);
}
BENCHMARK(BM_Memcpy512x342);

// PrintRuler of a full list into the buffer (through the DIB driver), and
// BuffToWind of the whole buffer in the same run.
void BM_PrintRulerFullList(benchmark::State& state) {
    Window w;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bench_rulers_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    win16::setFileRoots(dir.string(), dir.string());
    rule_list = "C:\\RULE.LST";
    LoadRulers();
    for (int i = 0; i < kRulersPerList; ++i) SetRuler(0, i, "Ruler " + std::to_string(i), 90000u - 7000u * i);
    SaveRulers();
    DisposeRulers();
    OFFSCREENBUFFER* buf = CreateBuffer(512, 342);
    win16::HDC dc = CreateDIBDC(buf);
    for (auto _ : state) {
        if (state.range(0)) BuffToWind(w.dc, buf, 0, 0, {0, 0}, 512, 342);
        else PrintRuler(dc, 0, {30, 70, 482, 342});
    }
    win16::DeleteDC(dc);
    DeleteBuffer(buf);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PrintRulerFullList)->Arg(0)->Arg(1);

}  // namespace
