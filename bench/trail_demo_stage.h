// The trail game's demo library on a main stage of 600 x 400, with the
// picture cache and a millisecond clock the benchmark moves, for a screen to
// be built on; and the copy of the changed rectangles that a tick ends with.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "tools/tavikres/tavikres.h"
#include "trail/data/tavikdata.h"
#include "trail/engine/alarmset.h"
#include "trail/engine/celsource.h"
#include "trail/engine/picture.h"
#include "trail/engine/resourcefile.h"
#include "trail/engine/stage.h"

namespace trail_bench {

constexpr int kWidth = 600, kHeight = 400;

inline uint32_t& milliseconds() {
    static uint32_t ms = 0;
    return ms;
}

class DemoStage {
public:
    explicit DemoStage(const char* name)
        : dir_(std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(getpid()))) {
        std::filesystem::create_directories(dir_);
        tavikres::LibraryWriter library;
        tavikdata::addAll(library, 1);
        library.write(dir_ / "TAVIKRES");
        file_ = trail::ResourceFile::openPath(dir_ / "TAVIKRES");
        trail::registerStandardTemplates(*file_);
        trail::gResourceFile = file_.get();
        trail::gPictureCache = new trail::PictureCache;
        trail::setMillisecondSource([] { return milliseconds(); });
        trail::Rect r(0, 0, kHeight, kWidth);
        stage_ = std::make_unique<trail::MainStage>(r, nullptr);
        trail::gMainStage = stage_.get();
    }
    ~DemoStage() {
        trail::gMainStage = nullptr;
        stage_.reset();
        delete trail::gPictureCache;
        trail::gPictureCache = nullptr;
        trail::gResourceFile = nullptr;
        std::filesystem::remove_all(dir_);
    }
    DemoStage(const DemoStage&) = delete;
    DemoStage& operator=(const DemoStage&) = delete;

    trail::Stage& stage() { return *stage_; }

    // One idle tick: 55 ms on, the stage animated and updated, and the
    // rectangles it changed copied out (as the stage copies them to the window).
    void tick() {
        milliseconds() += 55;
        stage_->update(nullptr, true);
        trail::Picture& off = *stage_->offscreen;
        const uint8_t* pixels = off.lockPixels();
        const trail::RectRegion& drawn = *stage_->drawnRegion;
        for (int i = 0; i < drawn.count() && pixels; ++i) {
            const trail::Rect r = drawn.rectAt(i);
            for (int y = r.top; y < r.bottom; ++y)
                std::memcpy(frame_.data() + static_cast<size_t>(y) * kWidth + r.left,
                            pixels + static_cast<size_t>(y) * off.rowLength + r.left, static_cast<size_t>(r.right - r.left));
        }
        off.unlockPixels();
    }
    const uint8_t* frame() const { return frame_.data(); }

private:
    std::filesystem::path dir_;
    std::unique_ptr<trail::ResourceFile> file_;
    std::unique_ptr<trail::MainStage> stage_;
    std::vector<uint8_t> frame_ = std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight);
};

// The measure a tick is held against: memcpy of the 600 x 400 frame (or of
// a view as wide as given).
inline void memcpyFrame(benchmark::State& state, int width = kWidth) {
    std::vector<uint8_t> a(static_cast<size_t>(width) * kHeight, 1), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(a.size()));
}

}  // namespace trail_bench
