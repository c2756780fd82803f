// links: exhibit_game exhibit_engine vestro_tools
// The puzzle board's redraw after a drop, against a memcpy of the board's
// bytes. A piece lying over a neighbour and the Help button is picked up,
// carried and dropped, and back again: 3 pixels aside, and across the board
// onto other pieces. What is timed is the drop alone: from the press to the
// board shown again with the arrow back (the pieces and the board under
// them drawn where the piece was and now is, that patch copied to the
// hidden page and the pages flipped).
// Medians of five repetitions here (a loaded machine): about 4.3 us for the
// short drop and 6.3 us across the board, against 2.2 us for the memcpy:
// 2 and 2.9 times. The short drop was 18.5 us while the background and a
// button it reached were drawn again from their frames and glyphs, every
// piece drawn sent its palette and the DAC was loaded at each showing.
// What is left is mostly the patch copied between the pages, the pieces
// drawn and the pointer moved to the page shown.
#include <benchmark/benchmark.h>

#include <chrono>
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

constexpr int kPieces = 10, kCarried = 9;
const exhibit::ScreenRect kBoard{20, 10, 300, 190};
// Piece 9's home is (246, 74); it starts 20 left and 40 down, over piece 8
// and reaching the Help button at (258, 172).
const exhibit::ScreenPoint kCarriedAt{-20, 40};
constexpr int kGripX = 256, kGripY = 144;

using Clock = std::chrono::steady_clock;
benchmark::State* g_state = nullptr;
int g_tick = 0, g_x = kGripX, g_y = kGripY, g_dx = 0, g_dy = 0;
uint32_t g_last = 0;
Clock::time_point g_dropped;

// A step a tick: a press picking the piece up (or ESC once the benchmark has
// its iterations), the pointer carried (g_dx, g_dy) away, or back, a press
// dropping it (the clock starts), and the next tick (the clock stops).
bool keyWaiting() {
    if (exhibit::Ticks() == g_last) return false;
    g_last = exhibit::Ticks();
    const int step = g_tick % 4;
    switch (step) {
    case 0:
        if (!g_state->KeepRunning()) {
            exhibit::LastKey = 0x011B;
            return false;
        }
        if (g_tick == 0) exhibit::MoveCursor(g_x, g_y);
        exhibit::AddButtons(0x0100);
        break;
    case 1: {
        const int sign = g_tick / 4 % 2 == 0 ? 1 : -1;
        g_x += sign * g_dx;
        g_y += sign * g_dy;
        exhibit::MoveCursor(g_x, g_y);
        break;
    }
    case 2:
        exhibit::AddButtons(0x0100);
        g_dropped = Clock::now();
        break;
    default:
        g_state->SetIterationTime(std::chrono::duration<double>(Clock::now() - g_dropped).count());
        break;
    }
    ++g_tick;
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
    record.offsets[kCarried] = kCarriedAt;
    g_state = &state;
    g_tick = 0;
    g_x = kGripX;
    g_y = kGripY;
    g_dx = static_cast<int>(state.range(0));
    g_dy = static_cast<int>(state.range(1));
    g_last = exhibit::Ticks();
    exhibit::PuzzleBoard(record, 0);
    g_state = nullptr;
    // Every press landed: the piece lies where the pointer last left it.
    if (record.offsets[kCarried].x != kCarriedAt.x + g_x - kGripX ||
        record.offsets[kCarried].y != kCarriedAt.y + g_y - kGripY)
        state.SkipWithError("the piece was not carried as scripted");

    exhibit::LoadedSpriteSets.fill(0);
    exhibit::ResetTextState();
    exhibit::DiscardSavedRects();
    exhibit::CloseArchive();
    exhibit::CloseDisplay();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 280 * 180);
}
// Carried 3 pixels aside, and across the board onto other pieces.
BENCHMARK(BM_PuzzleRedrawAfterDrop)->Args({3, 0})->Args({-150, -100})->UseManualTime();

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
