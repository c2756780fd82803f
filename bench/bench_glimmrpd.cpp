// links: picture_engine glimres_tools glimmrpd_demo platform_audio
// The picture program's drawing against a copy of the same bytes: a full
// screen unpacked, a full-screen buffer copied to the display, the screen
// redrawn over 40 masked actors, a 64,000-pixel flood fill, an album page
// composed, a full-screen print and a tick of the busiest scene; and a second
// of the hub's tune on the FM chip through the program's driver against
// AdPlug's emulator alone rendering the same register writes. Counter
// "x_realtime" = seconds of sound per second of processor time.
//
// Measured on the development machine, against memcpy of the 64,000 bytes:
// unpack 6x (a line's samples taken a word at a time, runs doubled out,
// literals copied a word at a time), the copy to the display 3x, the redraw
// of 40 masked actors 10x (the kit combines eight pixels at a time), the
// flood fill 17x (runs found and skipped a word of pixels at a time); an
// album page composed from 40 objects and 100 stamps about 2.7x (140 small
// transparent copies: an eight-pixel stamp a row a step, a row's rest laid
// as one more step overlapping the last; each set looked up once); a full-screen print at 300 dots an
// inch about 2,400x (3.7 ms: the rows scaled and deflated into the PDF by
// cairo, once a print); one tick of scene 4 with every prop started and ten
// items floating about 6x (9 us, some 4,000 times faster than the tick's
// 34 ms). The
// tune costs the FM emulator's time plus the machine's 70 pictures a second
// (1.5x the emulator alone; the pictures are presented a line at a time).
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <tuple>
#include <vector>

#include "picture/actors.h"
#include "picture/albumfile.h"
#include "picture/config.h"
#include "picture/frame.h"
#include "picture/guide.h"
#include "picture/minigame.h"
#include "picture/scenes.h"
#include "picture/data/glimmrpd_demo.h"
#include "picture/print.h"
#include "picture/screens.h"
#include "picture/sound.h"
#include "platform/audio/opl.h"
#include "platform/audio/output.h"
#include "platform/dos/crt.h"
#include "platform/dos/pit.h"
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

// The demo data written into a scratch directory for the benchmarks that read it.
struct DemoDir {
    std::filesystem::path dir;
    explicit DemoDir(const char* name) : dir(std::filesystem::temp_directory_path() / name) {
        std::filesystem::create_directories(dir);
        put("MAIN.RES", glimmrpd_demo::MainRes());
        put("MCGA.RES", glimmrpd_demo::McgaRes());
        put("BD.PDT", glimmrpd_demo::PrinterTable());
    }
    ~DemoDir() { std::filesystem::remove_all(dir); }
    void put(const char* name, const std::vector<uint8_t>& bytes) const {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

// An album page of the hub drawn from 40 objects (masked props and opaque
// ones) and 100 stamps, all through masks, with its border; against the
// 64,000 bytes of the page.
void BM_ComposeAlbumPage(benchmark::State& state) {
    DemoDir data("glimmrpd_bench_album");
    picture::Screen13 screen("", data.dir.string(), false);
    picture::InitFarHeap(400000);
    picture::resinit(0, "main.res");
    picture::resinit(1, "mcga.res");
    picture::FrameSet* page = picture::NewFrameSetHandle(2000);
    picture::FrameSet* stamps = picture::NewFrameSetHandle(2701);
    picture::FrameSet* parts = picture::NewFrameSetHandle(2702);
    picture::AlbumPicture p;
    p.screen = 2;
    p.borderStyle = 2;
    for (int i = 0; i < picture::kAlbumObjects; ++i)
        p.objects.push_back({static_cast<int16_t>(2001 + i % 3), 0, static_cast<int16_t>(10 + (i / 8) * 34),
                             static_cast<int16_t>(8 + (i % 8) * 38), static_cast<int16_t>(i % 3 == 2 ? 0 : -1)});
    for (int i = 0; i < picture::kAlbumStamps; ++i)
        p.stamps.push_back({static_cast<int16_t>(1 + i % 35 + (i / 35) * 36), static_cast<int16_t>(20 + (i / 10) * 15),
                            static_cast<int16_t>(10 + (i % 10) * 30)});
    // The props' sets are held, as while their scene is up: the page's cost, not their loading.
    picture::FrameSet* props[3] = {picture::NewFrameSetHandle(2001), picture::NewFrameSetHandle(2002), picture::NewFrameSetHandle(2003)};
    for (auto _ : state) picture::ComposeAlbumPage(page->frames[0], p, stamps, parts);
    for (picture::FrameSet* set : props) picture::FreeFrameSet(set);
    picture::FreeFrameSet(parts);
    picture::FreeFrameSet(stamps);
    picture::FreeFrameSet(page);
    picture::ResClose();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 320 * 200));
}
BENCHMARK(BM_ComposeAlbumPage);

// One tick of scene 4 (the periodic step: props, the game, the actors and
// the floating items drawn) with every prop started and ten items floating,
// the lever turned over every 40 ticks so that they keep moving; against
// the 64,000 bytes of the screen.
void BM_Scene4Tick(benchmark::State& state) {
    DemoDir demo("glimmrpd_bench_scene4");
    picture::Screen13 screen("", demo.dir.string(), false);
    dos::PitDevice pit(*screen.machine);
    picture::InitFarHeap(400000);
    picture::ResetSoundManager();
    picture::InstallDriver();
    picture::resinit(0, "main.res");
    picture::resinit(1, "mcga.res");
    picture::settings() = picture::Settings{};
    picture::settings().size = 10;
    picture::pResetJobs();
    picture::pAddJob(picture::kInitialMcpJob);
    for (int16_t id : {1, 5}) {
        picture::JobRecord job;
        job.id = id;
        job.kind = id;
        picture::pAddJob(job);
    }
    picture::InitScreenTable();
    picture::ChangeScreen();
    picture::ResetScene4();
    picture::ForgetMiniGame();
    picture::ForgetGuide();
    picture::LoadPanelImages();
    for (uint32_t seed = 1; seed < 60; ++seed) {
        dos::crt::srand(seed);
        picture::SelectScreen(4);
        picture::EnterSelectedScreen();
        picture::Callbacks().a();
        if (picture::MiniGameCount() == 10) break;
        picture::ReleaseMiniGame();
        picture::SetUpMiniGame(4);
    }
    auto click = [](int v, int h) {
        gx::setMousePosition(h, v);
        picture::InputEvent e;
        e.type = 1;
        e.v = static_cast<int16_t>(v);
        e.h = static_cast<int16_t>(h);
        picture::ClickHotSpot(e);
    };
    const uint16_t data = 2220;
    for (const picture::Rect& r : picture::ReadSceneSpots(picture::loadres(picture::kDATA, data), picture::ResourceSize(picture::kDATA, data)))
        click((r.top + r.bottom) / 2, (r.left + r.right) / 2);
    // Every item uncovered, picked up and let go where it lies.
    for (int i = 0; i < picture::MiniGameCount(); ++i) {
        const picture::Rect r = picture::MiniGameItemSpot(i)->rect;
        for (int n = 0; n < 3; ++n) {
            click((r.top + r.bottom) / 2, (r.left + r.right) / 2);
            picture::MiniGameStep();
        }
    }
    picture::HotSpot* lever = picture::LeverSpot();
    click((lever->rect.top + lever->rect.bottom) / 2, (lever->rect.left + lever->rect.right) / 2);
    int ticks = 0;
    for (auto _ : state) {
        if (ticks++ % 40 == 0) gx::setMousePosition(310, (ticks / 40) % 2 ? 170 : 20);
        picture::Callbacks().b();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 320 * 200));
    picture::Callbacks().c();
    picture::ClearPanel();
    picture::RemoveAllHotSpots();
    picture::FreeDisplayList(picture::MainList());
    picture::FreePanelImages();
    picture::RemoveDriver();
    picture::ResetSoundManager();
    picture::ResetFrame();
    picture::ResClose();
}
BENCHMARK(BM_Scene4Tick);


// The whole display printed at 300 dots an inch on the demo's second
// printer: the rows pulled from the display, scaled and written as a PDF.
void BM_PrintFullScreen300Dpi(benchmark::State& state) {
    DemoDir data("glimmrpd_bench_print");
    picture::Screen13 screen("", data.dir.string(), false);
    gx::mouseHide();
    picture::InitFarHeap(400000);
    picture::resinit(0, "main.res");
    picture::resinit(1, "mcga.res");
    const auto pixels = Screen();
    for (int y = 0; y < 200; ++y) gx::writeDisplay(0, y, &pixels[static_cast<size_t>(y) * 320], 320);
    picture::settings().resolution = 2;
    const auto printouts = screen.dir / "printouts";
    for (auto _ : state) {
        picture::PrintDisplayRect(picture::Rect{0, 0, 199, 319});
        state.PauseTiming();
        std::filesystem::remove_all(printouts);
        state.ResumeTiming();
    }
    picture::ResClose();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 320 * 200));
}
BENCHMARK(BM_PrintFullScreen300Dpi)->Unit(benchmark::kMillisecond);

// The hub's tune (the forced effect 18 of bank 2) on the demo data, played
// by the program's driver on a headless machine whose mixer renders the FM
// chip as the clock moves on. Every register write is kept with its time.
struct HubTune {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "glimmrpd_bench_data";
    std::unique_ptr<picture::Screen13> screen;
    std::unique_ptr<dos::PitDevice> pit;
    std::vector<std::tuple<uint64_t, uint8_t, uint8_t>> writes;
    HubTune() {
        std::filesystem::create_directories(dir);
        auto put = [&](const char* name, const std::vector<uint8_t>& bytes) {
            std::ofstream(dir / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        };
        put("MAIN.RES", glimmrpd_demo::MainRes());
        put("MCGA.RES", glimmrpd_demo::McgaRes());
        screen = std::make_unique<picture::Screen13>("", dir.string(), false);
        pit = std::make_unique<dos::PitDevice>(*screen->machine);
        audio::restartOutput();
        picture::InitFarHeap(400000);
        picture::resinit(0, "main.res");
        picture::resinit(1, "mcga.res");
        picture::ResetSoundManager();
        picture::StartSound();
        picture::SetFmTrace([this](uint8_t r, uint8_t v) { writes.emplace_back(screen->machine->nowUs(), r, v); });
        picture::LoadMusicBank(2);
        picture::PlaySound(32768 + 18);
    }
    ~HubTune() {
        picture::SetFmTrace(nullptr);
        picture::RemoveDriver();
        picture::ResetSoundManager();
        picture::ResClose();
        pit.reset();
        screen.reset();
        std::filesystem::remove_all(dir);
    }
    void second() { screen->machine->waitUntil(screen->machine->nowUs() + 1000000); }
};

void BM_HubTuneSecond(benchmark::State& state) {
    HubTune tune;
    for (auto _ : state) tune.second();
    if (tune.writes.empty()) state.SkipWithError("the tune wrote nothing to the chip");
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HubTuneSecond)->Unit(benchmark::kMillisecond);

void BM_AdplugSameWrites(benchmark::State& state) {
    std::vector<std::tuple<uint64_t, uint8_t, uint8_t>> writes;
    uint64_t from = 0;
    {
        HubTune tune;
        from = tune.screen->machine->nowUs();
        tune.second();
        writes = tune.writes;
    }
    audio::OplChip chip;
    const int rate = 44100;
    chip.prepare(rate);
    std::vector<int32_t> acc(static_cast<size_t>(rate) * 2);
    uint64_t frame = 0;
    for (auto _ : state) {
        const uint64_t startUs = frame * 1000000 / rate;
        for (const auto& [at, reg, value] : writes) chip.write(startUs + (at > from ? at - from : 0), reg, value);
        std::fill(acc.begin(), acc.end(), 0);
        chip.render(acc.data(), static_cast<size_t>(rate), frame);
        frame += static_cast<uint64_t>(rate);
        benchmark::DoNotOptimize(acc.data());
    }
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AdplugSameWrites)->Unit(benchmark::kMillisecond);

}  // namespace
