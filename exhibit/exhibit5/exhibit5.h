// Exhibit module 5: four views joined by doors and two characters who
// belong to every view. In the first view the player talks to both, puts a
// picture puzzle together and takes a gift; each of the other three views
// holds a task one of the characters comes to explain (a level raised by two
// holders and three dials, a machine assembled from a second puzzle and
// started with the right pair of parts, a board of four links). After each
// task a character comes back; after the third both come back and the
// module ends completed.
#pragma once

#include <cstdint>

#include "exhibit/game/puzzle.h"
#include "exhibit/game/routines.h"

namespace exhibit {

// Module-state entries of the module.
enum : int {
    kFirstViewBits = 32, kHolderBits = 33, kMachineBits = 34, kLinkBits = 35, kGiftBits = 36,
    kDialA = 37, kDialB = 38, kDialC = 39, kLevelY = 40, kDialCombination = 41, kTasksDone = 42,
    kPairItem = 43, kCharacterBPlace = 44, kCharacterAPlace = 45, kReopenBag = 46, kFinaleWait = 47,
    kFiveItems = 50,  // items 0 ... 17
};
// Bits of FirstViewBits, HolderBits, MachineBits, LinkBits.
enum : int32_t {
    kATalked = 0x01, kBTalked = 0x02, kPuzzleObjectOut = 0x04, kGiftOut = 0x10, kPuzzleASolved = 0x20,
    kLeftOn = 0x01, kRightOn = 0x02, kLeftFilled = 0x04, kRightFilled = 0x08, kHoldersTold = 0x10, kHoldersDone = 0x20,
    kAssembled = 0x01, kMachineTextShown = 0x04, kMachineTold = 0x10, kMachineDone = 0x20, kPairInStand = 0x100,
    kSmallPartIn = 0x200, kDisplaySignalled = 0x400, kSmallPartTaken = 0x800,
    kLinksTold = 0x01, kLinksDone = 0x02, kObjectTaken = 0x04, kLinkPiecesMade = 0x08, kLinkConnected0 = 0x10,
};
// The module-state entries of the items (item n at kFiveItems + n).
constexpr int kGiftItemFirst = kFiveItems + 6, kStarterItem = kFiveItems + 6, kLinkToolItem = kFiveItems + 7,
              kHolderItem = kFiveItems + 8, kPairFirst = kFiveItems + 9, kRightPair = kFiveItems + 10,
              kSmallPartItem = kFiveItems + 12, kLinkObjectItem = kFiveItems + 13, kLinkPieceFirst = kFiveItems + 14;

// The module's process-wide values.
extern int16_t HoldersReady, HoldersCount, RunLength;
extern int32_t RunStart;
// Puzzle A (the first view) and puzzle B (the machine).
extern PuzzleRecord PuzzleA, PuzzleB;

// ModuleTable entry 5.
void ExhibitFiveEntry();
// Item 7 used on item 13 in the item panel makes the four link pieces.
int ExhibitFiveItemHook(PanelEntry* entries, int index, int set, int sequence, int doubleClick);

// The workbench of view 3: the module-state entry of the pair built (59,
// 60 or 61), or -1.
int PairBuilder();
// The link board of view 4: 1 when left with all four links connected.
int LinkBoard(int viewOnly);

// The board open (for a player driven by a test): 0 none, 1 the workbench,
// 2 the link board.
enum : int { kNoBoard = 0, kBenchOpen = 1, kLinksOpen = 2 };
int OpenBoard();

// The level marker's height for the dials, and their combination.
int LevelTarget(int dialA, int dialB, int dialC);
int DialCombination(int dialA, int dialB, int dialC);
// The pair the workbench's two slots make: 59, 60, 61 or -1 (-1: a slot empty).
int PairFromSlots(int upper, int lower);

}  // namespace exhibit
