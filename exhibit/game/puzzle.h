// The picture puzzle a module opens over its view: pieces of a picture
// dragged into place on a board, joining into groups that move as one, a
// Help button that places a piece or a group by itself and, once the
// picture is whole, a Start/Stop button playing its animation.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "exhibit/engine/rect.h"

namespace exhibit {

constexpr int kMaxPuzzlePieces = 20, kMaxPuzzleGroups = 10;

struct PuzzleRecord;
// Called when the puzzle is found solved; non-zero closes the board.
using PuzzleSolvedHook = int (*)(PuzzleRecord& record);

// A puzzle as a module describes it. The displacements (each piece's offset
// from its home place; (0, 0) at home) are the puzzle's state: the board
// changes them in place, so a puzzle reopened shows the pieces where they
// were left.
struct PuzzleRecord {
    int16_t set = 0;     // index in the module's loaded sprite sets
    int16_t pieces = 0;  // sequence: frames 0 ... count - 1 the pieces, frame count the background
    std::array<ScreenPoint, kMaxPuzzlePieces> offsets{};
    ScreenRect board;
    int16_t movable = 0;     // the player may move pieces; the Help button exists
    int16_t grouping = 0;    // fitting pieces join into groups
    int16_t background = 0;  // the background frame is drawn under the pieces
    int16_t homeMode = 0;    // drops near home snap there; solved when all are home (else: all alike)
    int16_t count = 0;       // pieces, at most 20
    int16_t hasPicture = 0;  // the Start/Stop button exists
    int16_t animation = 0;   // sequence of the finished picture's animation
    int16_t hints = 0;       // Help uses left
    int16_t animationSound = 0;
    PuzzleSolvedHook solvedHook = nullptr;
};

// The puzzles of the running module; messages 23 and 24 name one by its
// index here.
extern std::vector<PuzzleRecord*> ModulePuzzles;

// Runs the board until the player leaves it: 1 when a movable puzzle is
// solved, else 0. `introText` (0: none) is asked once the board is drawn.
int PuzzleBoard(PuzzleRecord& record, uint16_t introText);
// The board for a puzzle of ModulePuzzles (0 for an unknown reference).
int PuzzleBoardByReference(int32_t reference, int32_t introText);

int IsPuzzleSolved(const PuzzleRecord& record);
// The displacement of step `step` (1 ... 30) of a piece flying from `from`
// to `to`: step 30 is `to` exactly.
ScreenPoint FlyStep(ScreenPoint from, ScreenPoint to, int step);
constexpr int kFlySteps = 30;

// The board's groups as they stand (for the tests): per piece its group or -1.
std::array<int, kMaxPuzzlePieces> PuzzlePieceGroups();
// The drawing order of the last board (first drawn first).
std::vector<int> PuzzleDrawOrder();
// Whether every change redraws the whole board (for the tests, to compare
// with drawing only where it changed).
void SetPuzzleRedrawsWhole(bool whole);
// The puzzle whose board is open (null when none is): for a player driven by a test.
const PuzzleRecord* OpenPuzzle();

}  // namespace exhibit
