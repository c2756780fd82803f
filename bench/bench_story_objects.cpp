// links: story_engine
// The story maker's page of 50 objects at size 999 (the demo's pebble,
// each scaled and tinted from its set file) drawn into the page buffer,
// against a copy of the 64,000-byte buffer.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/dos/machine.h"
#include "story/engine/app.h"
#include "story/engine/appinit.h"
#include "story/engine/display.h"
#include "story/engine/document.h"
#include "story/engine/objects.h"

namespace {

// The demo data beside the benchmark's directory.
std::string DemoData() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (self.parent_path().parent_path() / "data" / "fablor").string();
}

void BM_DrawFiftyObjectsAt999(benchmark::State& state) {
    dos::MachineConfig config;
    config.dataDir = DemoData();
    dos::Machine machine{config};
    dos::Machine::Scope scope{machine};
    story::app() = story::AppState{};
    story::app().programPath = "C:\\FABLOR.EXE";
    story::InitVirtualMemory(1200, 0, {-1});
    story::InitLockTable();
    story::MakeBuffers();
    story::MakeLayout();
    story::ReadSceneryFile();
    story::Story() = story::StoryState{};
    story::InitObjectLists();
    story::ObjectList& list = story::Story().pageObjects;
    for (int i = 0; i < 50; ++i) {
        story::ObjectRecord r;
        r.set = 7;
        r.entry = 11;
        r.size = 999;
        r.tint1 = static_cast<uint8_t>(159 + (i % 16) * 6);
        const int x = 64 + (i % 10) * 25, y = (i / 10) * 25;
        r.bounds = story::Rect{static_cast<int16_t>(y), static_cast<int16_t>(x), static_cast<int16_t>(y + 12), static_cast<int16_t>(x + 12)};
        story::AppendObject(list, r);
    }
    story::ResetClip();
    for (auto _ : state) {
        story::DrawObjects(list);
        benchmark::ClobberMemory();
    }
    story::ShutdownVirtualMemory();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 64000));
}
BENCHMARK(BM_DrawFiftyObjectsAt999)->Unit(benchmark::kMicrosecond);

void BM_MemcpyPageBuffer(benchmark::State& state) {
    std::vector<uint8_t> a(64000, 3), b(64000);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 64000));
}
BENCHMARK(BM_MemcpyPageBuffer)->Unit(benchmark::kMicrosecond);

}  // namespace
