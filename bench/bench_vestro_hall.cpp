// links: exhibit_hub exhibit_game exhibit_engine
// A frame of the hub's hall with its actors (the guide, the companion, the
// receptionist, the doors and spots; the stage rebuilt, drawn and flipped
// onto the VGA's planes), played in process on the demo data with the clock
// ticking at once, against a memcpy of one 64,000-byte page.
// Measured here: about 3.4 us of CPU a frame against 1.45 us for the memcpy
// (about 2.3 times). It was 40 while the copies between pages went through
// the latches a byte at a time and the pointer was drawn a pixel at a time,
// and 4.8 while the copies went a row at a time through the latch path, a
// discarded cel unpacked its whole set again and every region's rectangles
// were built through lists of bands.
#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <optional>
#include <vector>

#include "exhibit/engine/actors.h"
#include "exhibit/engine/archive.h"
#include "exhibit/engine/bytefile.h"
#include "exhibit/engine/display.h"
#include "exhibit/engine/input.h"
#include "exhibit/engine/memory.h"
#include "exhibit/engine/startup.h"
#include "exhibit/engine/text.h"
#include "exhibit/engine/video.h"
#include "exhibit/game/routines.h"
#include "exhibit/game/template.h"
#include "exhibit/hub/hub.h"
#include "exhibit/hub/state.h"
#include "bench/vestro_rig.h"

namespace {

using vestro_bench::Keys;

benchmark::State* g_state = nullptr;
int32_t g_lastFrame = -1;
bool g_ending = false;

// Skips the opening, times the hall's frames one an iteration, then leaves
// the game through the quit question and the closing screens.
bool keyWaiting() {
    using namespace exhibit;
    int view = ModuleState[kMsCurrentView];
    static uint32_t pressed = 0;
    // Her greeting and every text are closed with a press; the pointer
    // stays away from the top edge, where the bag opens.
    if (!g_ending) {
        MoveCursor(160, 150);
        if (DialogLevel() > 0 && Ticks() - pressed > 12) {
            AddButtons(0x0100);
            pressed = Ticks();
        }
    }
    static bool skipped = false;
    if (!skipped && (view == 3 || view == 8)) {
        Keys.push_back(0x011B);
        skipped = true;
    }
    if (!g_ending && view == kHallView && HallFrames > 6 && HallFrames != g_lastFrame) {
        g_lastFrame = HallFrames;
        if (!g_state->KeepRunning()) g_ending = true;
    }
    // One key a tick while leaving (a read empties the keyboard).
    static uint32_t keyed = 0;
    if (g_ending && Keys.empty() && Ticks() != keyed) {
        keyed = Ticks();
        Keys.push_back(DialogLevel() > 0 ? 0x3920 : 0x011B);
    }
    return !Keys.empty();
}

void BM_HallFrame(benchmark::State& state) {
    if (!std::filesystem::exists(vestro_bench::DemoData() + "vestro.NDX")) {
        state.SkipWithError("demo data not built");
        return;
    }
    vestro_bench::Rig rig(keyWaiting, vestro_bench::ReadKey);
    vestro_bench::ServeDemoData();
    exhibit::SetGameFiles(exhibit::GameFiles{[](const std::string&) -> std::optional<std::string> { return std::nullopt; },
                                             [](const std::string&, const std::string&) { return true; }});
    exhibit::StartGameRoutines();
    exhibit::ModuleTable[0] = exhibit::HubEntry;
    g_state = &state;
    g_lastFrame = -1;
    g_ending = false;
    Keys.clear();
    exhibit::VestroMain({"VESTRO", "-g0"});
    if (!g_ending)
        while (state.KeepRunning()) {}
    g_state = nullptr;
    exhibit::ModuleTable[0] = nullptr;
    exhibit::SetGameFiles(exhibit::GameFiles{});
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 64000);
}
BENCHMARK(BM_HallFrame);

void BM_MemcpyPage(benchmark::State& state) { vestro_bench::MemcpyPage(state); }
BENCHMARK(BM_MemcpyPage);

}  // namespace
