// links: exhibit_game exhibit_engine vestro_tools
// The puzzle board's redraw after a drop (the background, the buttons and
// ten pieces, patched onto the shown page), a piece picked up and dropped
// again an iteration, against a memcpy of the board's bytes.
// Measured here (a loaded machine): about 27 us of CPU an iteration (two
// redraws and the carried piece's pointer picture) against 2.2 us for the
// memcpy. It was 0.6 ms while the pointer picture was filled a pixel at a
// time and every redraw drew the whole board; what is left is mostly the
// pointer saved and drawn as it moves, the palette loaded into the DAC at
// each showing and the board's pages patched through the latches.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "exhibit/engine/actors.h"
#include "exhibit/engine/archive.h"
#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/bytefile.h"
#include "exhibit/engine/display.h"
#include "exhibit/engine/input.h"
#include "exhibit/engine/memory.h"
#include "exhibit/engine/saverect.h"
#include "exhibit/engine/tests/font_support.h"
#include "exhibit/engine/text.h"
#include "exhibit/engine/video.h"
#include "exhibit/game/puzzle.h"
#include "exhibit/game/routines.h"
#include "bench/vestro_rig.h"
#include "tools/vestro/archive_writer.h"
#include "tools/vestro/spriteset_writer.h"

namespace {

constexpr int kPieces = 10;
const exhibit::ScreenRect kBoard{20, 10, 300, 190};

benchmark::State* g_state = nullptr;
int g_presses = 0;
uint32_t g_last = 0;

// A press a tick on piece 0, which is picked up and dropped in turn; ESC
// once the benchmark has its iterations.
bool keyWaiting() {
    if (exhibit::Ticks() == g_last) return false;
    g_last = exhibit::Ticks();
    if (g_presses % 2 == 1 && !g_state->KeepRunning()) {
        exhibit::LastKey = 0x011B;
        return false;
    }
    int phase = g_presses % 4;  // pick, drop 3 pixels right, pick, drop back
    exhibit::MoveCursor(60 + (phase == 1 || phase == 2 ? 3 : 0), 40);
    exhibit::AddButtons(0x0100);
    ++g_presses;
    return false;
}

std::vector<uint8_t> g_index, g_data;

void BM_PuzzleRedrawAfterDrop(benchmark::State& state) {
    vestro_bench::Rig rig(keyWaiting, [] { return uint16_t{0}; });
    exhibit::OpenDisplay(320, 200);

    // Ten 60 x 60 pieces in two rows of five, overlapping their neighbours,
    // and a background the size of the board.
    vestro::ArchiveWriter w;
    w.add(32033, vestro::BuildFont(exhibit::testing::TestFont()), true);
    vestro::SpriteSetDef set;
    set.palettes.push_back(vestro::PaletteDef{});
    std::vector<vestro::FrameDef> frames;
    for (int k = 0; k < kPieces; ++k) {
        std::vector<uint8_t> px(60 * 60);
        for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(1 + (i % 60 + k * 13) % 250);
        set.cels.push_back(vestro::CelDef{60, 60, 0, px});
        frames.push_back(vestro::FrameDef{0, {vestro::PlacementDef{static_cast<uint16_t>(k),
                                                                    static_cast<int16_t>(30 + k % 5 * 54),
                                                                    static_cast<int16_t>(20 + k / 5 * 54), 0}}});
    }
    set.cels.push_back(vestro::CelDef{280, 180, 0, std::vector<uint8_t>(280 * 180, 30)});
    frames.push_back(vestro::FrameDef{0, {vestro::PlacementDef{static_cast<uint16_t>(kPieces), 20, 10, 0}}});
    set.sequences = {frames};
    vestro::AddSpriteSet(w, 100, set, false);
    w.build(g_index, g_data);
    exhibit::SetFileOpener([](const std::string& name) -> std::unique_ptr<exhibit::ByteFile> {
        return std::make_unique<exhibit::MemoryFile>(name == "vestro.NDX" ? g_index : g_data);
    });
    exhibit::OpenArchive("vestro");
    exhibit::ResetTextState();
    exhibit::StartGameRoutines();
    exhibit::SetFont(exhibit::LoadFont(32033));
    int16_t present = 0;
    exhibit::DispEx(exhibit::DisplayList().cmdPtr(exhibit::STARTMOUSE, {}, &present).cmd(exhibit::ENABLECURSOR));
    exhibit::LoadedSpriteSets.fill(0);
    exhibit::LoadedSpriteSets[1] = exhibit::LoadSpriteSet(100, true);

    exhibit::PuzzleRecord record;
    record.set = 1;
    record.board = kBoard;
    record.movable = 1;
    record.background = 1;
    record.count = kPieces;
    record.hints = 3;
    record.animationSound = -1;
    for (int k = 0; k < kPieces; ++k) record.offsets[static_cast<size_t>(k)] = exhibit::ScreenPoint{0, 0};
    record.offsets[0] = exhibit::ScreenPoint{20, 20};  // the piece carried, kept away from home
    g_state = &state;
    g_presses = 0;
    exhibit::PuzzleBoard(record, 0);
    g_state = nullptr;

    exhibit::LoadedSpriteSets.fill(0);
    exhibit::ResetTextState();
    exhibit::DiscardSavedRects();
    exhibit::CloseArchive();
    exhibit::CloseDisplay();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 280 * 180);
}
BENCHMARK(BM_PuzzleRedrawAfterDrop);

void BM_MemcpyBoard(benchmark::State& state) {
    std::vector<uint8_t> from(320 * 200, 7), to(320 * 200);
    for (auto _ : state) {
        for (int y = 0; y < 180; ++y) std::memcpy(&to[(10 + y) * 320 + 20], &from[(10 + y) * 320 + 20], 280);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 280 * 180);
}
BENCHMARK(BM_MemcpyBoard);

}  // namespace
