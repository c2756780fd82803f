// The module template every module is built on: its decisions (the screen
// transition of a change of view, the guide's aim at a walk target, the
// companion's choice of hint) and its actors (view manager, guide,
// companion, doors, information spots, walk areas, walls, mouse tracker,
// item bag, close-up and puzzle opener).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "exhibit/engine/actors.h"

namespace exhibit {

// The view manager's messages that change the view.
enum : uint16_t { kMsgJump = 11, kMsgLeft = 12, kMsgRight = 13, kMsgJumpKeep = 14 };
// 0 for the module's start.
int ViewTransition(uint16_t message, int previousView, int newView);

struct GuideSpeeds {
    bool boosted = false;
    int32_t boostedX = 0, boostedY = 0;  // 16.16, 0: the normal speed
};
struct GuideAim {
    bool arrived = false;
    int32_t vx = 0, vy = 0;  // 16.16 a frame
    int sequence = 0;        // offset from the guide's base: 2 sideways, 3 down, 4 up
    uint16_t blitFlags = 0;  // 4000 hex: mirrored (walking right)
};
// The walk from the guide's position towards the target (pixels).
GuideAim AimGuide(int dx, int dy, const GuideSpeeds& speeds);

constexpr int kGeneralHints = 7, kHintViews = 50;
struct HintTexts {
    uint16_t intro = 0, alt = 0, view = 0;
    std::array<uint16_t, kGeneralHints> general{};
};
struct HintState {
    std::array<int16_t, kHintViews> seen{};  // entry 0: the introduction was given
    int cycle = 0;                           // 0 ... 7
};
// The text list the companion gives next in `view` (0: none); `present`
// answers whether a list has any item (TextListPresent).
uint16_t NextHint(HintState& state, int view, const HintTexts& texts, bool hintsOff, bool taskDone,
                  const std::function<bool(uint16_t)>& present);

}  // namespace exhibit

// ---- the template's actors ----

namespace exhibit {

// Module-state entries of the template.
enum : int {
    kMsReturnView = 0, kMsPreviousView = 1, kMsCurrentView = 2, kMsRedrawFrame = 3, kMsNoViewLine = 4,
    kMsCloseUpOpen = 5, kMsCloseUpSet = 6, kMsCloseUpSequence = 7, kMsCloseUpFrame = 8, kMsCloseUpX = 9,
    kMsCloseUpY = 10, kMsGuideMoving = 13, kMsGuideNextX = 14, kMsGuideNextY = 15, kMsGuideFacing = 16,
    kMsGuideWantedItem = 17, kMsGuideBoosted = 18, kMsGuideBase = 19, kMsGuideBoostedBase = 20,
    kMsGuideBoostedSpeedX = 21, kMsGuideBoostedSpeedY = 22, kMsCompanionMute = 23, kMsInfoSpotsOff = 24,
    kMsDoorsOff = 25, kMsConversing = 31,
};

// The template's message codes.
enum : uint16_t {
    kMsgRedraw = 16, kMsgRedrawShow = 18, kMsgOpenCloseUp = 21, kMsgOpenPuzzle = 23, kMsgPuzzleSolved = 24,
    kMsgFreeze = 25, kMsgThaw = 26, kMsgSpotClicked = 30, kMsgOpenBag = 31, kMsgHover = 41, kMsgButtons = 42,
    kMsgButtonsCarrying = 43, kMsgDoorReached = 61, kMsgStand = 131, kMsgStandOther = 132, kMsgWalkTo = 133,
    kMsgPlace = 134, kMsgArrived = 135, kMsgMoved = 136, kMsgCome = 137, kMsgCompanionStand = 138,
    kMsgPush = 141, kMsgClearMarks = 151, kMsgSetX = 161, kMsgSetY = 162,
};

// The message slot (class) of a template message code.
int MessageSlot(uint16_t code);

// Button bits of the mouse tracker.
enum : uint16_t {
    kLeftPressed = 0x01, kLeftHeld = 0x02, kLeftReleased = 0x04, kLeftDouble = 0x08,
    kRightPressed = 0x10, kRightHeld = 0x20, kRightReleased = 0x40,
};
// The tracker's new bits from the old ones and the mouse's button word.
uint16_t TrackButtons(uint16_t bits, uint16_t mouseButtons);

// The kinds a module gives the template's roles (0: the module has none).
// The view manager, guide, companion, door and information spot are actor
// kinds 5, 1, 2, 3, 4 in every module, their zones 1 to 4, the body and
// floor walls 1 and 2.
struct TemplateKinds {
    uint8_t bag = 0, tracker = 0, walkArea = 0, noWalkArea = 0, closeUp = 0, puzzle = 0;
    uint8_t trackerZone = 0, closeUpZone = 0, puzzleZone = 0, walkWall = 0;
};
enum : uint8_t { kKindGuide = 1, kKindCompanion = 2, kKindDoor = 3, kKindInfoSpot = 4, kKindViewManager = 5 };

struct ModuleData {
    TemplateKinds kinds;
    std::vector<const SceneRecord*> viewTable;  // entry v: view v's scene (entry 0 unused)
    std::vector<int16_t> viewPictures;          // entry v: the sequence of set 1
    std::vector<uint16_t> viewTexts;            // entry 0: the introduction
    int bagFirstIndex = 32;
    bool exhibitTexts = false;  // spot indices count from 4 (the exhibits)
};

// The routine tables of a module: the template's kinds installed, the
// module's own added by the module.
struct RoutineTables {
    std::array<Routine, 256> actorInit{}, actorBehaviour{}, actorMessage{}, zoneInit{}, zoneTest{}, wallTest{};
    // An actor kind's three routines.
    void kind(uint8_t n, Routine init, Routine behaviour, Routine message) {
        actorInit[n] = init;
        actorBehaviour[n] = behaviour;
        actorMessage[n] = message;
    }
    SceneTables tables() const {
        return SceneTables{actorInit.data(), actorBehaviour.data(), actorMessage.data(),
                           zoneInit.data(), zoneTest.data(),      wallTest.data()};
    }
};
void InstallTemplate(RoutineTables& tables, const TemplateKinds& kinds);

// The module being run and the template's process-wide values.
extern const ModuleData* Module;
extern int16_t ViewBusy, CompanionHintsOff, ViewTaskDone;
extern HintState Hints;
extern HintTexts CompanionHints;
extern uint16_t GuideBlit, CompanionBlit;
extern Box ViewRect;

// Back to the values of a module's start (the module entry calls it).
void StartTemplate(const ModuleData& module);
void DrawView();
void DrawScreenFrame();
void ShowTextList(uint16_t id);
uint16_t TextListPresent(uint16_t id);

// Signals a zone sends to the actors of the zone pass: the owner queues a
// message in its behaviour, its zone posts it to every actor tested in that
// frame's zone pass, and the next behaviour of the owner starts a fresh queue.
void ZoneSend(uint16_t code, int32_t a = 0, int32_t b = 0, uint16_t c = 0, uint16_t d = 0, uint16_t e = 0);
// The same for a module's own message on the slot the module gives it.
void ZoneSendOn(int slot, uint16_t code, int32_t a = 0, int32_t b = 0, uint16_t c = 0, uint16_t d = 0, uint16_t e = 0);
void ZoneSendPoint(uint16_t code, int x, int y);
void ClearZoneSends();
// The zone test that posts the owner's queue (for a module's own zone kinds).
void PostZoneSends();

// ---- scene records as the modules write them ----
// flagsB of an actor that owns a zone and takes part in the zone pass; flagsA
// of one that stays when the view changes.
constexpr uint8_t kZoneSignals = 0x80 | 0x40, kPersistentActor = 0x08;
// An actor with a zone of `zoneKind` over `zone` (none when the flags own none).
SceneRecord ActorRecord(uint8_t kind, uint16_t mask, int x, int y, uint8_t flagsA, uint8_t flagsB, uint16_t set,
                        uint16_t base, int32_t user0, uint8_t zoneKind, Box zone);
// A walk or no-walk area over (x, y, w, h) with a wall of `wallKind` (0: none).
SceneRecord AreaRecord(uint8_t kind, uint8_t wallKind, int x, int y, int w, int h, bool persistent);
// A door at the left or right edge of a view (its first user value 1: right).
SceneRecord DoorRecord(bool right);
SceneRecord EndRecord();

// Freeze (25) and thaw (26) of the current actor; true when the message was one.
bool FreezeOrThaw();
bool Frozen();
// What the puzzle opener calls: the board of the module's puzzle `record`
// (PuzzleBoardByReference); 1 when solved.
using PuzzleBoardFn = int (*)(int32_t record, int32_t text);
extern PuzzleBoardFn PuzzleOpener;

}  // namespace exhibit
