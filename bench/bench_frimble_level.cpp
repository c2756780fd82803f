// links: frimble_game frimble_data qbl_writer
// A level of the maths game on its demo data, beside memcpy of the 512 x 448
// work buffer in the same run: one step (the encounter's steering, every
// figure's update and the draw into the play field's window) on the full
// draw over backdrop cells and on the faster graphics' changed rectangles
// over a plain colour; and one simulated second of play (60 steps), whose
// real-time ratio is 1 s over its time. The copies go through the game's
// own palette, as in the game.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "math/actors.h"
#include "math/backdrop.h"
#include "math/data/frimbledata.h"
#include "math/encounters.h"
#include "math/gamerecord.h"
#include "math/levelmap.h"
#include "math/qbllib.h"
#include "math/shell.h"
#include "math/spriteworld.h"
#include "platform/crt/crt.h"
#include "platform/win16/testing.h"
#include "platform/win16/windows.h"
#include "tools/qbl/qbl.h"

namespace {

using namespace frimble;

int32_t gClock = 1;

// Level 1 populated, the dog walking to and fro, a running encounter of
// three groups closing in.
struct Level {
    win16::HWND window{};
    std::unique_ptr<CWorldMap> map;
    std::unique_ptr<CSpriteWorld> world;
    std::unique_ptr<CBackGnd> backdrop;
    std::unique_ptr<CEncounter> encounter;
    CSpDog* dog = nullptr;
    int steps = 0;

    explicit Level(bool fast) {
        using namespace win16;
        static QuobFiles* files = [] {
            auto* f = memoryFiles("data.qbl", frimbledata::dataLibrary()).release();
            gDataLib = new CQUOBLib(2, "data.qbl", "frimlib", *f);
            gSpriteHooks.gameClock = [] { return gClock; };
            return f;
        }();
        (void)files;
        test::useVirtualBackend();
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.hInstance = programInstance();
        wc.lpszClassName = "BenchLevel";
        RegisterClass(&wc);
        window = CreateWindow("BenchLevel", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 320, HWND{}, HMENU{},
                              programInstance(), nullptr);
        HDC dc = GetDC(window);
        const auto table = qbl::makeColourTable(frimbledata::demoPalette());
        gToScreenPalette = CreateGamePalette(dc, table.data());
        ReleaseDC(window, dc);
        crt::srand(1);
        program().game = std::make_unique<CFrimGame>();
        map = std::make_unique<CWorldMap>(1000);
        world = std::make_unique<CSpriteWorld>(window, CelRect{0, 0, 512, 448}, CelRect{0, 0, 392, 310});
        world->SetMap(map.get());
        dog = static_cast<CSpDog*>(world->Add(new CSpDog, nullptr, 200, 152, false, kDogKind));
        dog->Show();
        world->SetTracked(dog);
        world->CenterOn(200, 152);
        map->Populate(*program().game);
        if (fast) {
            backdrop = std::make_unique<CBlandBk>(126);
        } else {
            CelRect buffer = world->buffer();
            backdrop = std::make_unique<CCellBG>(1001, buffer);
        }
        world->SetBackdrop(backdrop.get());
        encounter = std::make_unique<CEncounter>(*world, world->view());
        for (int size : {3, 4, 2}) encounter->AddGroup(11, 2, size);
    }
    ~Level() {
        encounter.reset();
        world.reset();
        map.reset();
        backdrop.reset();
        program().game.reset();
        win16::DeleteObject(std::exchange(gToScreenPalette, win16::HPALETTE{}));
        win16::DestroyWindow(window);
        win16::resetForTest();
    }
    void step(bool fast) {
        ++gClock;
        if (steps++ % 120 == 0) dog->SetTarget(steps % 240 ? 200 : 360, 152);
        encounter->SteerAll(dog->x, dog->y);
        if (fast) world->DrawFast(nullptr, true, true);
        else world->Draw(nullptr, true, true);
    }
};

void BM_LevelStep(benchmark::State& state) {
    const bool fast = state.range(0) != 0;
    Level level(fast);
    for (auto _ : state) level.step(fast);
    state.SetBytesProcessed(state.iterations() * 512 * 448);
}
BENCHMARK(BM_LevelStep)->Arg(0)->Arg(1);

void BM_LevelSecond(benchmark::State& state) {
    const bool fast = state.range(0) != 0;
    Level level(fast);
    for (auto _ : state)
        for (int i = 0; i < 60; ++i) level.step(fast);
}
BENCHMARK(BM_LevelSecond)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Memcpy512x448(benchmark::State& state) {
    std::vector<uint8_t> a(512 * 448, 1), b(512 * 448);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * a.size()));
}
BENCHMARK(BM_Memcpy512x448);

}  // namespace
