// links: trail_game trail_engine tavikres tavik_data
// One idle tick of place 4000 on the demo data with its script sprites (the
// stage's animation and its update into the off-screen picture, then the
// copy of that frame), against memcpy of the 600 x 400 frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "tools/tavikres/tavikres.h"
#include "trail/data/tavikdata.h"
#include "trail/engine/alarmset.h"
#include "trail/engine/celsource.h"
#include "trail/engine/picture.h"
#include "trail/engine/resourcefile.h"
#include "trail/engine/stage.h"
#include "trail/game/place_screen.h"

namespace {

constexpr int kWidth = 600, kHeight = 400;
uint32_t gMs = 0;
uint32_t clock() { return gMs; }

void BM_PlaceIdleTick(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / ("bench_place_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    tavikres::LibraryWriter library;
    tavikdata::addAll(library, 1);
    library.write(dir / "TAVIKRES");
    auto file = trail::ResourceFile::openPath(dir / "TAVIKRES");
    trail::registerStandardTemplates(*file);
    trail::gResourceFile = file.get();
    trail::gPictureCache = new trail::PictureCache;
    trail::setMillisecondSource(clock);
    trail::Rect r(0, 0, kHeight, kWidth);
    auto stage = std::make_unique<trail::MainStage>(r, nullptr);
    trail::gMainStage = stage.get();
    {
        trail::PlaceScreen place(4000);
        std::vector<uint8_t> frame(static_cast<size_t>(kWidth) * kHeight);
        stage->update(nullptr, true);
        trail::Picture& off = *stage->offscreen;
        for (auto _ : state) {
            gMs += 55;
            stage->update(nullptr, true);
            const uint8_t* pixels = off.lockPixels();
            for (int y = 0; y < kHeight && pixels; ++y)
                std::memcpy(frame.data() + static_cast<size_t>(y) * kWidth, pixels + static_cast<size_t>(y) * off.rowLength,
                            kWidth);
            off.unlockPixels();
            benchmark::DoNotOptimize(frame.data());
        }
        state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
    }
    trail::gMainStage = nullptr;
    stage.reset();
    delete trail::gPictureCache;
    trail::gPictureCache = nullptr;
    trail::gResourceFile = nullptr;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PlaceIdleTick);

void BM_Memcpy600x400(benchmark::State& state) {
    std::vector<uint8_t> a(static_cast<size_t>(kWidth) * kHeight, 1), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_Memcpy600x400);

}  // namespace
