// What the parts of module 5 share: its kinds, the memory of its actors and
// the small steps its behaviours are made of.
#pragma once

#include <array>
#include <cstdint>

#include "exhibit/engine/actors.h"
#include "exhibit/game/template.h"
#include "exhibit/exhibit5/exhibit5.h"

namespace exhibit::five {

// The module's own actor kinds; the zone kind of each is in the table of
// kinds (KindZone), its sequences start at its base in set 1.
enum : uint8_t {
    kDialButton = 7, kObject = 8, kCharacterA = 9, kCharacterB = 10, kPuzzleObject = 11, kHolder = 12,
    kMachine = 13, kGift = 14, kPairStand = 15, kDisplay = 16, kSmallPart = 17, kLevelMarker = 18,
    kWorkbench = 22, kLinkSpot = 23,
};
// The template's kinds in this module.
constexpr TemplateKinds kFiveKinds{6, 19, 20, 0, 0, 21, 17, 0, 18, 3};

// The module's own messages (slot 6 unless a caller names slot 0).
enum : uint16_t {
    kShowGift = 71, kPuzzleADone = 72, kRunStart = 72, kShowPuzzleObject = 73, kLevelMove = 73, kRunSpeed = 73,
    kLevelBack = 74, kRunFailed = 74, kCallB = 75, kCallA = 76, kPairBuilt = 77, kPairIn = 78, kFinaleMet = 79,
};
constexpr int kOwnSlot = 6, kDisplaySlot = 0;

// The sets' sequences the module draws besides its kinds' bases.
enum : int16_t {
    kItemSequence = 6, kPuzzleAPieces = 19, kPuzzleBPieces = 26, kBenchPicture = 27, kBenchParts = 28,
    kLinksConnected = 39, kLinkBoardPicture = 40, kLinksLoose = 41,
};

// The return mark of a character called back.
constexpr int kReturnMark = 122;

// What an actor of the module remembers besides the engine's fields.
struct Extra {
    bool clicked = false;  // a press on it, marked by a message
    int dropped = 0;       // the module-state entry of an item dropped on it (0: none)
    int order = 0;         // what a message asked for, done in the next step
    int32_t value = 0;     // the order's value
    int steps = 0;         // the walk's steps, the run's counter
    int mark = 0;          // kReturnMark while coming back
    int target = 80;       // the level marker's target
    bool later = false;    // something to do on the next step
    uint16_t savedState = 0;
    int16_t savedSequence = -1;
};
Extra& ex();
void ResetExtras();

int32_t& ms(int entry);
bool has(int entry, int32_t bits);
void setBits(int entry, int32_t bits);
void clearBits(int entry, int32_t bits);

// Mouse messages of the current actor.
bool LeftPress();
bool MessageInZone();
// A left press while carrying `entry` that hits the actor.
bool DroppedHere(int entry);

// The plain arrow as the mouse cursor, and the cursor off and on.
void PlainArrow();
void DisableMouse();
void EnableMouse();

// A picture that stays on the stage (state 0): it appears when the stage is
// rebuilt; one that changes or goes away redraws the view through the zone.
void ShowStill(int rel);
void ChangeStill(int rel);
void HideStill();

// The companion's texts of a view: its hint, seven general hints and the
// alternative, from `first` on.
void SetViewHints(uint16_t first);

// The kinds' routines of views 2 to 4 (tasks.cpp).
void InstallTasks(RoutineTables& tables);

}  // namespace exhibit::five
