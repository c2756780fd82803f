// links: exhibit_exhibit4 exhibit_game exhibit_engine
// A frame of the machine hall's view 4 with all its parts at work (both
// lamps and the beam lit, the impulse machine pushing, the wheel running,
// the cart, the selectors, the gauge, the guide and the companion), played
// in process on the demo data with the clock ticking at once, against a
// memcpy of one 64,000-byte page.
// Measured here: about 15 us a frame against 1.45 us for the memcpy (10
// times; it was 60 us); a frame lasts two timer ticks (110 ms), so the hall
// runs some 7,000 times faster than real time. Drawing is under half of it:
// the copy of the view picture's 289 x 178 pixels between pages about an
// eighth, the seventeen or so cels dealt into the planes about a seventh;
// the actors' behaviours, zone tests and messages take about a quarter, the
// display lists and regions most of the rest.
#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>
#include <filesystem>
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
#include "exhibit/exhibit4/exhibit4.h"
#include "exhibit/game/routines.h"
#include "exhibit/game/template.h"
#include "bench/vestro_rig.h"

namespace {

using vestro_bench::Keys;

benchmark::State* g_state = nullptr;
bool g_ending = false;
int g_frames = 0;

// Closes the texts, walks to view 4 through the doors (a double-click each),
// powers every circuit, sets the wheel going and times view 4's frames one
// an iteration; then leaves through the quit question.
bool keyWaiting() {
    using namespace exhibit;
    static uint32_t acted = 0;
    if (DialogLevel() > 0) {
        if (Ticks() - acted > 6) {
            AddButtons(g_ending ? 0 : 0x0100);
            if (g_ending) Keys.push_back(0x1C0D);  // Enter: yes, leave
            acted = Ticks();
        }
        return !Keys.empty();
    }
    if (g_ending) {
        if (Keys.empty() && Ticks() != acted) {
            Keys.push_back(0x011B);
            acted = Ticks();
        }
        return !Keys.empty();
    }
    int view = ModuleState[kMsCurrentView];
    if (view < 4) {
        if (Ticks() - acted > 8) {
            MoveCursor(310, 170);
            if (Ticks() - acted > 12) {
                AddButtons(0x1100);
                acted = Ticks();
            }
        }
        return false;
    }
    MoveCursor(160, 150);
    ModuleState[kPowerBits] = 31;
    ModuleState[kBlockedBits] = 0;
    ModuleState[kSelectorA] = 1;
    if (ModuleState[kMsPreviousView] == 4 && ++g_frames > 20 && !g_state->KeepRunning()) g_ending = true;
    return false;
}
void BM_MachineHallFrame(benchmark::State& state) {
    if (!std::filesystem::exists(vestro_bench::DemoData() + "vestro.NDX")) {
        state.SkipWithError("demo data not built");
        return;
    }
    vestro_bench::Rig rig(keyWaiting, vestro_bench::ReadKey);
    vestro_bench::ServeDemoData();
    exhibit::StartGameRoutines();
    exhibit::ModuleTable[4] = exhibit::ExhibitFourEntry;
    g_state = &state;
    g_ending = false;
    g_frames = 0;
    Keys.clear();
    exhibit::VestroMain({"VESTRO", "-g4"});
    if (!g_ending)
        while (state.KeepRunning()) {}
    g_state = nullptr;
    exhibit::ModuleTable[4] = nullptr;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 64000);
}
BENCHMARK(BM_MachineHallFrame);

void BM_MemcpyPage(benchmark::State& state) { vestro_bench::MemcpyPage(state); }
BENCHMARK(BM_MemcpyPage);

}  // namespace
