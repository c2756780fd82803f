// The shared game routines every module uses: the quit questions and
// remarks, random numbers, the one actor a click belongs to, the cursor
// shape of the frame, the dialog wrappers, the sound-effect cues and the
// marks on an actor's zone.
#pragma once

#include <cstdint>
#include <vector>

#include "exhibit/engine/memory.h"
#include "exhibit/engine/rect.h"
#include "exhibit/engine/text.h"

namespace exhibit {

// Module-state entries shared by every module.
enum : int {
    kCarriedItem = 26,
    kCursorShape = 27,
    kItemPanelFixed = 28,
    kItemNamesId = 29,
    kPanelBlocked = 30,
};

struct Actor;

// The click choice and the cursor offer of the frame.
extern int32_t ClickBest;
extern Actor* ClickTarget;
extern uint16_t CursorOffer;
extern int32_t CursorPriority;
extern int CursorApplied;

// The sound cues.
extern int16_t CuePending, CueEffect, CueParam, CuePlaying, EffectLoadedId, CueStartCount;
extern Handle EffectHandle;

// Back to the values of a program start; binds the frame loop's steps.
void StartGameRoutines();

// The question asked when ESC is pressed in an exhibit (text 101): 1 yes.
int ConfirmQuitModuleQuestion();
int ConfirmQuitHub();
int SayRandomRemark();

void SeedRandom();
void ShuffleRange(int first, int last, int16_t* array);
int IndexOfWord(const int16_t* array, int16_t value);

void ResetClickTarget();
void OfferClickTarget();
int HitTestClick();
int IsClickTarget();
int HasClickTarget();

void ResetCursorShape();
void OfferCursorShape(uint16_t shape, int32_t priority);
void ApplyCursorShape();
int HoverCursor(uint16_t shape);
int HoverCursorWall(uint16_t shape);

int ShowText(uint16_t id, int place);
int AskText(uint16_t id, int place);
// The archive text of the innermost dialog open (0 none): for a player
// driven by a test.
uint16_t OpenTextId();
int ShowInlineDialog(const Item* items, int place);
int AskInlineDialog(const Item* items, int place);

void RequestSoundCue(int16_t priority, int16_t effect, int16_t param);
void PlaySoundCues();
void ForgetSoundCue();
void StopSoundCue();

int MarkZoneMoving();
int MarkZoneAtRest();

// ---- the item panel ----
constexpr int kMaxPanelEntries = 24;

struct PanelEntry {
    int16_t item = 0;  // the frame of the item's picture, and its offset from the first flag
    int16_t x = 0, y = 0;
    ScreenRect box;
    int16_t hover = 0;
};

// Called on a press (doubleClick 0; 0 refuses the pick-up) or a double-click
// (1; the answer is ignored) over entry `index`.
using ItemPanelHookFn = int (*)(PanelEntry* entries, int index, int set, int sequence, int doubleClick);
extern ItemPanelHookFn ItemPanelHook;

// The modal panel of the items found (module-state flags from firstIndex,
// one frame of set/sequence per item); a press picks one up.
void ItemPanel(int set, int sequence, int firstIndex, int fixed, int spare);
// The entries of the panel while it is open (null when it is not), in
// screen places: for a player driven by a test.
const std::vector<PanelEntry>* OpenItemPanel();
// The mouse cursor becomes a frame of a loaded sprite set centred on the
// mouse, or the plain arrow (set < 0); the previous cursor picture is freed.
// The next ApplyCursorShape sets the frame's shape again.
void SetItemCursor(int set, int sequence, int frame);

}  // namespace exhibit
