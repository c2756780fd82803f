/*
 * Settles rival requests by priority: actors offer themselves for a click or offer a cursor shape,
 * callers request a sound, and a later step acts on the one winner left in the globals. Low
 * numbers win for clicks and cursors, high ones for sounds. The reset functions must run before
 * each new round of click or cursor offers, or an old winner keeps blocking. The dialog wrappers
 * go through the same cursor path, and StartGameRoutines hooks the cursor and sound steps into the
 * frame loop.
 */
#include "exhibit/game/routines.h"

#include <cctype>

#include "exhibit/engine/actors.h"
#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/display.h"
#include "exhibit/engine/input.h"
#include "exhibit/engine/saverect.h"
#include "exhibit/engine/sound.h"
#include "exhibit/engine/startup.h"
#include "platform/crt/crt.h"
#include "platform/dos/clock.h"

namespace exhibit {

int32_t ClickBest = 300;
Actor* ClickTarget = nullptr;
uint16_t CursorOffer = 0;
int32_t CursorPriority = 300;
int CursorApplied = -1;
int16_t CuePending = 0, CueEffect = 0, CueParam = 0, CuePlaying = 0, EffectLoadedId = 0, CueStartCount = 0;
Handle EffectHandle = 0;

namespace {

Handle g_cursorBitmap = 0;
uint16_t g_textOpen = 0;

// A new cursor picture (0: the driver's arrow was set); the old one is freed.
void takeCursor(Handle bitmap) {
    // The new handle is stored first and the old bitmap freed last, so callers must already have
    // switched the driver to the new cursor or the arrow.
    Handle old = g_cursorBitmap;
    g_cursorBitmap = bitmap;
    if (old && old != bitmap && IsBitmap(old)) FreeBitmap(old);
}

// The shapes of the common set's sequence 14 as the mouse cursor.
void setCursorFrame(int shape) {
    Handle set = LoadedSpriteSets[0];
    if (set && shape < FrameCount(set, 14)) {
        ScreenRect b;
        FrameBounds(set, 14, shape, 0, 0, b);
        takeCursor(FrameCursor(set, 14, shape, b.left <= 0 ? b.left : 0, b.top <= 0 ? b.top : 0, 0));
    } else {
        DefineCursor(0, 0, 0, true);
        takeCursor(0);
    }
}

// The point of the current mouse message and whether it lies on the
// current actor's opaque pixels inside `rect`.
bool onActor(const Box& rect) {
    if (!CurrentMessage || !CurrentActor) return false;
    ScreenPoint p{static_cast<int16_t>(CurrentMessage->c), static_cast<int16_t>(CurrentMessage->d)};
    if (!PointInBox(p, rect)) return false;
    const Actor& a = *CurrentActor;
    Handle set = a.spriteSet < LoadedSpriteSets.size() ? LoadedSpriteSets[a.spriteSet] : 0;
    if (!set || a.sequence < 0) return false;
    // Positions are 16.16 fixed point, so x = 0x640000 is pixel 100; animPos keeps its frame
    // number above the low 8 bits.
    return FrameHit(set, a.sequence, a.animPos >> 8, p.x - (a.x >> 16), p.y - (a.y >> 16), a.blitFlags) != 0;
}

Box zoneBox() {
    if (!CurrentActor || CurrentActor->ownZone < 0) return Box{};
    const Zone& z = Zones[static_cast<size_t>(CurrentActor->ownZone)];
    return Box{z.x, z.y, z.width, z.height};
}

Box wallBox() {
    if (!CurrentActor || CurrentActor->ownWall < 0) return Box{};
    const Wall& w = Walls[static_cast<size_t>(CurrentActor->ownWall)];
    return Box{w.x, w.y, w.width, w.height};
}

// Priority -1 beats every ordinary offer, so shape 0 is applied before the dialog blocks, unless
// an item is carried.
int runDialog(const Item* items, int place, bool ask) {
    OfferCursorShape(0, -1);
    ApplyCursorShape();
    return RunDialog(items, place == 1, ask);
}

int runTextDialog(uint16_t id, int place, bool ask) {
    OfferCursorShape(0, -1);
    ApplyCursorShape();
    // Dialogs can nest: the outer id is put back afterwards, so OpenTextId names the innermost one
    // still open.
    uint16_t outer = g_textOpen;
    g_textOpen = id;
    int answer = DialogFromResource(id, place == 1, ask);
    g_textOpen = outer;
    return answer;
}

// Sets the flag bit without clearing others, then stores the zone's rectangle as it is now in
// user[2] to user[9], low byte first: x = 300 gives 0x2C, 0x01. Returns the depth as 16 bits, or 0
// when the actor has no zone.
int markZone(uint8_t bit) {
    if (!CurrentActor || CurrentActor->ownZone < 0) return 0;
    Zone& z = Zones[static_cast<size_t>(CurrentActor->ownZone)];
    z.user[0] |= bit;
    // The previous rectangle and the depth follow the flags in the zone's words.
    int16_t rect[4] = {z.x, z.y, z.width, z.height};
    for (int i = 0; i < 4; ++i) {
        z.user[static_cast<size_t>(2 + 2 * i)] = static_cast<uint8_t>(rect[i]);
        z.user[static_cast<size_t>(3 + 2 * i)] = static_cast<uint8_t>(rect[i] >> 8);
    }
    uint16_t depth = static_cast<uint16_t>(CurrentActor->z);
    z.user[10] = static_cast<uint8_t>(depth);
    z.user[11] = static_cast<uint8_t>(depth >> 8);
    return depth;
}

}  // namespace

// Handles are zeroed, not freed, so this belongs before any effect or cursor picture is loaded.
void StartGameRoutines() {
    ClickBest = 300;
    ClickTarget = nullptr;
    CursorOffer = 0;
    CursorPriority = 300;
    CursorApplied = -1;
    CuePending = 0;
    CueEffect = CueParam = 0;
    CuePlaying = 0;
    EffectLoadedId = 0;
    CueStartCount = 0;
    EffectHandle = 0;
    g_cursorBitmap = 0;
    exhibit::ConfirmQuitModule = [] { return exhibit::ConfirmQuitModuleQuestion() == 1; };
    ApplyCursorShapeStep = ApplyCursorShape;
    PlaySoundCuesStep = PlaySoundCues;
    StopSoundCueStep = StopSoundCue;
}

int ConfirmQuitModuleQuestion() {
    LastKey = 0;
    DispEx(DisplayList().cmd(ENABLECURSOR).cmdPtr(DEFINECURSOR, {}, nullptr).cmd(SHOWCURSOR));
    return AskText(101, 1) == 1 ? 1 : 0;
}

int ConfirmQuitHub() {
    LastKey = 0;
    DispEx(DisplayList().cmd(ENABLECURSOR).cmdPtr(DEFINECURSOR, {}, nullptr).cmd(SHOWCURSOR));
    return AskText(100, 1) == 1 ? 1 : 0;
}

int SayRandomRemark() { return AskText(static_cast<uint16_t>(102 + crt::rand() % 4), 1); }

void SeedRandom() { crt::srandFromClock(static_cast<uint32_t>(dos::crt::time())); }

// Fills the array with first to last, then swaps a random entry of the unsettled part into its end
// until one is left. For 3 to 5 the first swap picks index 0 to 2 and settles array[2]. If last is
// below first, nothing is written.
void ShuffleRange(int first, int last, int16_t* array) {
    int n = last - first + 1;
    for (int i = 0; i < n; ++i) array[i] = static_cast<int16_t>(first + i);
    while (n > 1) {
        int p = crt::rand() % n;
        --n;
        std::swap(array[p], array[n]);
    }
}

// The value must be in the array, since nothing else ends the search.
int IndexOfWord(const int16_t* array, int16_t value) {
    int i = 0;
    while (array[i] != value) ++i;
    return i;
}

void ResetClickTarget() {
    ClickBest = 300;
    ClickTarget = nullptr;
}

void OfferClickTarget() {
    // On equal z the earlier actor stays; a z of 300 or more never gets in.
    if (CurrentActor && CurrentActor->z < ClickBest) {
        ClickTarget = CurrentActor;
        ClickBest = CurrentActor->z;
    }
}

// A result of 1 means the actor was hit, not chosen: one with a lower z may still take the click,
// so ask IsClickTarget after all have offered.
int HitTestClick() {
    if (!CurrentMessage || !(CurrentMessage->e & 1)) return 0;
    if (!onActor(zoneBox())) return 0;
    OfferClickTarget();
    return 1;
}

int IsClickTarget() { return CurrentActor && CurrentActor == ClickTarget ? 1 : 0; }
int HasClickTarget() { return ClickTarget ? 1 : 0; }

void ResetCursorShape() {
    CursorOffer = 0;
    CursorPriority = 300;
}

void OfferCursorShape(uint16_t shape, int32_t priority) {
    // After a -1 offer, ordinary priorities are refused until ResetCursorShape.
    if (priority < CursorPriority || priority == -1) {
        CursorOffer = shape;
        CursorPriority = priority;
    }
}

void ApplyCursorShape() {
    // A carried item keeps its own picture as the cursor, so offers wait until kCarriedItem is -1
    // again.
    if (ModuleState[kCarriedItem] != -1 || CursorOffer == CursorApplied) return;
    CursorApplied = CursorOffer;
    setCursorFrame(CursorOffer);
    ModuleState[kCursorShape] = CursorOffer;
}

int HoverCursor(uint16_t shape) {
    if (!onActor(zoneBox())) return 0;
    OfferCursorShape(shape, CurrentActor->z);
    return 1;
}

int HoverCursorWall(uint16_t shape) {
    if (!onActor(wallBox())) return 0;
    OfferCursorShape(shape, CurrentActor->z);
    return 1;
}

int ShowText(uint16_t id, int place) { return runTextDialog(id, place, false); }
uint16_t OpenTextId() { return g_textOpen; }
int AskText(uint16_t id, int place) { return runTextDialog(id, place, true); }
int ShowInlineDialog(const Item* items, int place) { return runDialog(items, place, false); }
int AskInlineDialog(const Item* items, int place) { return runDialog(items, place, true); }

void RequestSoundCue(int16_t priority, int16_t effect, int16_t param) {
    // Of equal priorities the first request stays.
    if (effect == -1 || CuePending >= priority) return;
    CuePending = priority;
    CueEffect = effect;
    CueParam = param;
}

void PlaySoundCues() {
    // The first call only counts, leaving a pending cue for the next one.
    if (!DriverLoaded() || CueStartCount == 0) {
        ++CueStartCount;
    } else {
        // A finished effect gives up its priority but stays loaded, so it can be played again
        // without loading.
        if (EffectHandle && !EffectPlaying()) {
            StopEffect(EffectHandle);
            CuePlaying = -1;
        }
        // Only a higher priority interrupts: with 5 playing, another 5 is dropped, not queued,
        // because the pending cue is cleared below either way.
        if (CuePending != -1 && CuePending > CuePlaying) {
            // The id alone is not enough, because StopSoundCue frees the effect but leaves
            // EffectLoadedId set.
            if (!(EffectLoadedId == CueEffect && EffectHandle)) {
                if (EffectHandle) {
                    StopEffect(EffectHandle);
                    FreeEffect(EffectHandle);
                }
                EffectLoadedId = CueEffect;
                EffectHandle = LoadEffect(static_cast<uint16_t>(CueEffect));
            }
            if (EffectHandle) PlayEffect(EffectHandle, static_cast<uint16_t>(CueParam));
            CuePlaying = CuePending;
        }
        CuePending = -1;
    }
    if (EffectsOn == 0) CuePlaying = -1;
}

void ForgetSoundCue() { CuePlaying = -1; }

void StopSoundCue() {
    if (!EffectHandle) return;
    StopEffect(EffectHandle);
    FreeEffect(EffectHandle);
    CuePlaying = -1;
    CuePending = -1;
    EffectHandle = 0;
}

void SetItemCursor(int set, int sequence, int frame) {
    Handle h = set >= 0 && static_cast<size_t>(set) < LoadedSpriteSets.size() ? LoadedSpriteSets[static_cast<size_t>(set)] : 0;
    if (h && frame < FrameCount(h, sequence)) {
        takeCursor(FrameCursor(h, sequence, frame, 1, 1, 0));
    } else {
        DefineCursor(0, 0, 0, true);
        takeCursor(0);
    }
    // No offer equals -1, so the next ApplyCursorShape sets its shape even if it is the one
    // applied before the item.
    CursorApplied = -1;
}

int MarkZoneMoving() { return markZone(2); }
int MarkZoneAtRest() { return markZone(1); }

}  // namespace exhibit
