/*
 * Moves and animates the sprites of a level and keeps the map's cell codes in step with where they
 * stand. An Update typically saves the old position, waits for its clock, then plays frames or
 * asks TestMove what lies ahead and steps by the current frame's dx and dy. MarkMap puts back what
 * a sprite covered and writes the sprite's own code, which is how sprites find each other. The
 * level numbers and encountersArmed live in the shared game record, catches and meetings go to
 * gLevelEvents, and scene changes are posted to the main window.
 */
#include "math/actors.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "math/encounters.h"
#include "math/gamerecord.h"
#include "math/levelmap.h"
#include "math/scenes.h"
#include "math/shell.h"
#include "math/spriteworld.h"
#include "platform/crt/crt.h"

namespace frimble {

// May be null, so the code here tests it before calling through it.
CLevelEvents* gLevelEvents = nullptr;

CFrimGame* LevelGame() { return program().game.get(); }

// Posting returns before the message is handled, so a sprite can ask for a scene change from
// inside its own Update. Without a main window the message is dropped.
void PostToMain(unsigned message, int wParam, long lParam) {
    if (program().mainWindow)
        win16::PostMessage(program().mainWindow, message, static_cast<win16::WPARAM>(wParam),
                           static_cast<win16::LPARAM>(lParam));
}

// Null when the sprite is in no world or the world's map is of another type, so callers must test
// the result.
CWorldMap* MapOf(const CSprite& s) { return s.world ? dynamic_cast<CWorldMap*>(s.world->map()) : nullptr; }

// CSpDog::code leaves the dog's heading alone for these codes. The gaps 13, 16 and 19 are stuck
// kinds, which do halt it.
bool IsCreatureKind(int k) {
    switch (k) {
        case 11: case 12: case 14: case 15: case 17: case 18: case 20: case 21:
            return true;
        default:
            return false;
    }
}

bool IsStuckKind(int k) { return k == 13 || k == 16 || k == 19 || k == 22 || k == 23; }

namespace {

int level() {
    const CFrimGame* g = LevelGame();
    return g ? g->level : 1;
}
int highest() {
    const CFrimGame* g = LevelGame();
    return g ? g->highestLevel : 1;
}
// Gives a value below n, which must not be 0 because it is the divisor.
int pick(int n) { return crt::rand() % n; }

bool lastFrameShown(const CSprite& s) { return s.frame >= s.lastFrame; }

// Runs the frames of the playing sequence when their time has come.
void runFrames(CSprite& s) {
    if (SpriteClock() < s.nextTime) return;
    s.NextFrame(s.nextFrame);
}

}  // namespace

// ---- the dog ----

CSpDog::CSpDog() { soundPriority = 10; }

// The sign is the side: negative for a target to the left, with 1 and 5 for straight up and down,
// and 0 once both differences are 0. An offset of (-32, 16) gives -4, and (-32, 0) gives -3.
int CSpDog::HeadingFor(int dx, int dy) {
    if (dx < 0) return dy < 0 ? -2 : dy == 0 ? -3 : -4;
    if (dx == 0) return dy < 0 ? 1 : dy == 0 ? 0 : 5;
    return dy < 0 ? 2 : dy == 0 ? 3 : 4;
}

// Targets snap to a fixed point of their 16-pixel cell: 100 becomes 100 - 4 + 9 = 105. While the
// dog is busy or reacting, the new target is refused and the walk under way is dropped too.
void CSpDog::SetTarget(int tx, int ty) {
    if (busy || reaction) {
        heading = 0;
        detour = 0;
        return;
    }
    // Truncating remainders, as the grid's own arithmetic.
    CSprite::SetTarget(tx - tx % 16 + 9, ty - ty % 16 + 9);
}

// Stops the dog where it stands and plays n. The reaction field makes SetTarget refuse new targets
// until Update sees another sequence or the last frame. If n is already playing, clearing nextTime
// lets it go on without waiting.
void CSpDog::React(int n) {
    targetX = x;
    targetY = y;
    heading = 0;
    detour = 0;
    if (std::abs(sequence) == n) nextTime = 0;
    SetSequence(n);
    reaction = n;
}

// The holder link is cut before the dog's pointer is cleared. A digit's destructor writes through
// holder, so a digit that dies later must not reach back into the dog.
void CSpDog::RemoveDigits() {
    for (CSpNum** d : {&tens, &ones}) {
        if (*d) {
            (*d)->removeMe = true;
            (*d)->holder = nullptr;
        }
        *d = nullptr;
    }
}

void CSpDog::Eat() {
    const int dy = targetY - y;
    // A target more than 8 pixels above or below moves the dog one row of 16. This must precede
    // React, which copies the position into the target and would otherwise leave the target a row
    // off.
    if (std::abs(dy) > 8) MoveBy(0, dy < 0 ? -16 : 16);
    React(33);
    if (CFrimGame* g = LevelGame()) {
        g->score += 3;
        g->ChargeTick();
    }
}

void CSpDog::Collect() { React(26); }
void CSpDog::Give() { React(30); }

// The lives count must already be lowered when this is called: at 0, sequence 35 is queued behind
// the reaction and busy holds off new targets.
void CSpDog::Hurt() {
    RemoveDigits();
    React(31);
    if (const CFrimGame* g = LevelGame(); g && g->lives == 0) {
        Queue(35);
        busy = true;
    }
}

// Does nothing once no lives are left, so ClearQueue can't throw away the sequence 35 that Hurt
// queued.
void CSpDog::Alert() {
    const CFrimGame* g = LevelGame();
    if (!g || g->lives <= 0) return;
    React(29);
    ClearQueue();
}

// Besides halting the dog, this drops the first queue entry and moves the others up: a queue that
// begins 7, 20, 0 then begins 20, 0.
void CSpDog::Freeze() {
    targetX = x;
    targetY = y;
    heading = 0;
    detour = 0;
    busy = true;
    std::copy(queue.begin() + 1, queue.end(), queue.begin());
    queue.back() = 0;
}

void CSpDog::Dance() {
    RemoveDigits();
    busy = true;
    static constexpr int kSteps[] = {21, 22, 23, 24, 26, 16};
    // Four steps are drawn whatever the level, so the number of random values used doesn't depend
    // on it. Higher levels queue longer dances: level 5 plays p0 p1 p0 p1, and the default case
    // queues seven steps, nine entries with the closing 7 and 20.
    const int p0 = kSteps[pick(6)], p1 = kSteps[pick(6)], p2 = kSteps[pick(6)], p3 = kSteps[pick(6)];
    ClearQueue();
    switch (level()) {
        case 1: Queue(p0); break;
        case 2: Queue(p0), Queue(p0); break;
        case 3: Queue(p0), Queue(p1); break;
        case 4: Queue(p0), Queue(p1), Queue(p2); break;
        case 5: Queue(p0), Queue(p1), Queue(p0), Queue(p1); break;
        case 6: Queue(p0), Queue(p1), Queue(p0), Queue(p1), Queue(p3); break;
        case 7: Queue(p0), Queue(p1), Queue(p2), Queue(p0), Queue(p1), Queue(p2); break;
        default: Queue(p0), Queue(p1), Queue(p2), Queue(p0), Queue(p1), Queue(p2), Queue(p3); break;
    }
    Queue(7);
    Queue(20);
    targetX = x;
    targetY = y;
    heading = 0;
    if (sequence != 0) SetSequence(0);
    // Holds the standing sequence for 60 ticks of the sprite clock, since runFrames does nothing
    // before nextTime.
    nextTime = SpriteClock() + 60;
    idleCounter = 0;
    if (CFrimGame* g = LevelGame()) g->encountersArmed = 0;
}

// Takes the vertical coordinate first. A result of 1 means the click was used, 0 that it was not;
// the edges of the bounds count as inside.
int CSpDog::Click(int v, int h, int) {
    if (h < bounds.left || h > bounds.right || v < bounds.top || v > bounds.bottom) return 0;
    if (gLevelEvents && gLevelEvents->CalculatorState() == 2) {
        const int n = gLevelEvents->CreatureCount();
        gLevelEvents->GiveCount(n);
        RemoveDigits();
        if (!world) return 1;
        // The ones digit stands in front of the dog, on the side it faces, with the tens digit 16
        // pixels to its left. A count of 12 shows 1 and 2, while 7 shows no leading zero.
        const int x0 = mirrored ? x - 16 : x + 32;
        auto digit = [&](int px, int d, CSpNum** out) {
            auto* s = static_cast<CSpNum*>(world->Add(new CSpNum, nullptr, px, y, false, kDigitKind));
            if (!s || !s->added) {
                world->Remove(s);
                return;
            }
            // Digit d is sequence d + 1, so 0 plays sequence 1. The links are set only after the
            // world has taken the sprite, so a refused digit is never left in tens or ones.
            s->SetSequence(d + 1);
            s->Show();
            s->holder = out;
            *out = s;
        };
        if (n / 10 % 10) digit(x0 - 16, n / 10 % 10, &tens);
        digit(x0, n % 10, &ones);
        return 1;
    }
    // A click ahead of x on the facing side and more than 16 pixels above y plays 28, followed by
    // one of four random sequences.
    if ((mirrored ? h < x : h > x) && v < y - 16) {
        targetX = x;
        targetY = y;
        heading = 0;
        SetSequence(28);
        static constexpr int kTurns[] = {17, 20, 25, 26};
        Queue(kTurns[pick(4)]);
        return 1;
    }
    return 0;
}

// The old cell is restored before the new one is read, so a dog that has not moved reads the
// ground again rather than its own mark. If the new cell still holds kDogCell, the earlier under
// value is kept, since saving the mark would leave a false dog behind.
void CSpDog::MarkMap() {
    MapCells* map = world && added ? world->map() : nullptr;
    if (!map) return;
    if (map->Code(oldX, oldY) == kDogCell) map->SetCode(oldX, oldY, under);
    if (visible) {
        const int c = map->Code(x, y);
        under = c == kDogCell ? under : c;
        map->SetCode(x, y, kDogCell);
    }
}

// The map and the level together choose the next level: on map 1000, level 1 leads to 2 and any
// other level to 6. A map id not listed leaves next at 0, and no scene change is posted.
void CSpDog::jumpEnded() {
    CFrimGame* g = LevelGame();
    if (!g) return;
    g->score += 555;
    const CWorldMap* map = MapOf(*this);
    const int id = map ? map->id() : 0;
    int next = 0;
    if (id == 1000) next = g->level == 1 ? 2 : 6;
    if (id == 2000) next = g->level == 2 ? 3 : 5;
    if (id == 3000) next = 4;
    if (next) {
        g->level = static_cast<int16_t>(next);
        PostToMain(WM_CHANGESCENE, kSceneCrossover, kCrossoverScene);
    }
    // Update returns early for an invisible dog in sequence 32, so the score and the message come
    // once per jump.
    visible = false;
    hidden = true;
}

// A highest level above 3 opens the second set of routes: on map 2000, level 6 then goes to 7, and
// anything else goes to 1. The crossover is posted even when the level stays the same.
void CSpDog::backwardExit() {
    CFrimGame* g = LevelGame();
    const CWorldMap* map = MapOf(*this);
    if (!g || !map) return;
    g->score += 555;
    const bool far = g->highestLevel > 3;
    switch (map->id()) {
        case 1000:
            if (g->highestLevel >= 4 && g->level == 7) g->level = 8;
            break;
        case 2000: g->level = far && g->level == 6 ? 7 : 1; break;
        case 3000: g->level = far && g->level == 5 ? 6 : 2; break;
        case 4000: g->level = far && g->level == 4 ? 5 : 3; break;
        default: break;
    }
    PostToMain(WM_CHANGESCENE, kSceneCrossover, kCrossoverScene);
}

void CSpDog::forwardExit(int h) {
    CFrimGame* g = LevelGame();
    if (g && g->level == 8) {
        // Before the villain has come the way on leads nowhere: the dog stops.
        CWorldMap* map = MapOf(*this);
        if (!map || !map->villain()) {
            heading = 0;
            targetX = x;
            targetY = y;
            SetSequence(0);
            return;
        }
        map->StartFinale();
        React(35);
        return;
    }
    // The dog steps onto the exit and plays 32. Update runs that sequence to its end and then
    // calls jumpEnded, which changes the level, so encounters are disarmed meanwhile.
    int dx, dy;
    stepOf(h, dx, dy);
    MoveBy(dx, dy);
    React(32);
    if (g) g->encountersArmed = 0;
}

// Sets metWanderer first, because code calls this only while it is false. The dog is turned to the
// mirrored side if needed and moved 32 pixels down to a free cell.
void CSpDog::meetWanderer() {
    metWanderer = true;
    heading = 0;
    hidden = true;
    int offset = 0;
    if (!mirrored) {
        mirrored = true;
        offset = 48;
    }
    // The search goes right in steps of 16 and gives up at 176. A dog just turned starts at 48, so
    // if x + 48 is taken and x + 64 is free, it moves by 64.
    MapCells* map = world ? world->map() : nullptr;
    while (offset < 176 && map && map->CellAt(-1, -1, x + offset, y + 32) != kFree) offset += 16;
    MoveBy(offset, 32);
    hidden = false;
    targetX = x;
    targetY = y;
    React(6);
    // Sequence 6 is above 5, so Update leaves busy set until a sequence of 5 or less plays, and
    // SetTarget refuses targets until then.
    busy = true;
    if (CFrimGame* g = LevelGame()) {
        g->encountersArmed = 0;
        g->highestLevel = 5;
    }
    if (CWorldMap* m = MapOf(*this); m && m->wanderer()) {
        CSpFrimb* w = m->wanderer();
        w->SetSequence(6);
        w->heading = 0;
    }
    if (gLevelEvents) gLevelEvents->MetWanderer();
    if (world) {
        auto* n = static_cast<CSpNum*>(world->Add(new CSpNum, nullptr, x + 30, y + 3, false, 27));
        if (n && n->added) {
            n->Show();
            world->SetOverlay(n);
        } else {
            world->Remove(n);
        }
    }
}

// Acts on what TestMove found ahead: free ground is walked on, a wall or the outside stops the
// dog, and chambers and exits start their events.
void CSpDog::code(int c, int h) {
    switch (c) {
        case 0:
            walk(h);
            return;
        case 1:
        case kOutside:
            heading = 0;
            SetSequence(0);
            return;
        case kChamber1:
        case kChamber2:
        case kChamber3:
            // Event 6 carries 1, 2 or 3 for the chamber and is posted only while standsOn(c) is
            // false. The walk goes on either way.
            if (!standsOn(c)) {
                PostToMain(WM_SCENEEVENT, 6, c == kChamber1 ? 1 : c == kChamber2 ? 2 : 3);
                hidden = true;
            }
            walk(h);
            return;
        case kForwardExit:
            forwardExit(h);
            return;
        case kBackwardExit:
            if (!standsOn(c)) backwardExit();
            walk(h);
            return;
        case kWandererKind:
            if (!metWanderer) meetWanderer();
            return;
        default:
            break;
    }
    // Returning with heading still set makes the dog try the same way again on a later Update.
    // Other codes fire their trigger and end the walk.
    if (IsCreatureKind(c)) return;
    if (CWorldMap* map = MapOf(*this)) map->Trigger(c, this);
    heading = 0;
}

// The sequence is set first, because the step is read from its current frame. A step that would
// reach or pass the target is cut to the distance left: 5 pixels away with a frame of 8 moves 5.
// The dog thus lands exactly on the target, which the equality test below relies on.
void CSpDog::walk(int h) {
    SetSequence(h);
    int sx = 0, sy = 0;
    if (const FrameEntry* f = frameAt(frame)) {
        sx = mirrored ? -f->dx : f->dx;
        sy = f->dy;
    }
    const int rdx = targetX - x, rdy = targetY - y;
    if (std::abs(rdx) <= std::abs(sx)) sx = rdx;
    if (std::abs(rdy) <= std::abs(sy)) sy = rdy;
    if (sx || sy) MoveBy(sx, sy);
    if (x == targetX && y == targetY) {
        heading = 0;
        SetSequence(0);
    }
    layer = y;
}

void CSpDog::Update() {
    // SaveState must come before any move, since MarkMap lifts the old mark at oldX and oldY.
    SaveState();
    CFrimGame* g = LevelGame();
    const int seq = std::abs(sequence);
    // A reaction ends at its last frame or when another sequence has replaced it, which lets
    // SetTarget accept targets again.
    if (reaction && (seq != reaction || lastFrameShown(*this))) reaction = 0;
    if (busy && seq <= 5) {
        busy = false;
        if (g) g->encountersArmed = 1;
    }
    if (seq == 32) {
        if (!visible) return;
        if (lastFrameShown(*this) && SpriteClock() >= nextTime) {
            jumpEnded();
            return;
        }
        busy = true;
        if (g) g->encountersArmed = 0;
        runFrames(*this);
        return;
    }
    if (seq == 34 || seq == 35) {
        heading = 0;
        runFrames(*this);
        return;
    }
    // After 70 updates of standing idle with nothing queued, the dog plays 27, then at the next
    // such pause a random entry of the table, and so on in turn. The entry 0 means it just goes on
    // standing.
    if (!heading && !queue[0] && sequence == 0) {
        if (++idleCounter >= 70) {
            static constexpr int kIdle[] = {13, 12, 15, 11, 18, 19, 14, 0};
            idleChoice = idleChoice == 27 ? kIdle[pick(8)] : 27;
            SetSequence(idleChoice);
            idleCounter = 0;
        }
    }
    if (heading && SpriteClock() >= nextTime) {
        // The heading is worked out anew for each step, so a diagonal walk turns straight once one
        // axis is reached. A heading of 0 means arrival, and walk(0) ends the walk.
        const int h = HeadingFor(targetX - x, targetY - y);
        if (h == 0) {
            walk(h);
            return;
        }
        heading = h;
        const int c = TestMove(h);
        code(c, h);
        return;
    }
    if (!heading) runFrames(*this);
}

// ---- creatures ----

CSpFrim::~CSpFrim() {
    // The group must drop its pointer before the creature is gone.
    if (group) group->Forget(this);
}

// Returns 0 when the way is open. The dog's cell also counts as open: the catch is reported and
// detour is set to 7, which is no heading but the mark that makes Update start sequence 7.
int CSpFrim::TestMove(int h) {
    int dx, dy;
    stepOf(h, dx, dy);
    MapCells* map = world ? world->map() : nullptr;
    if (!map) return 0;
    const int toX = x + dx, toY = y + dy;
    int c = map->CellAt(x, y, toX, toY);
    if (c == kOutside) return c;
    if (c == kDogCell) {
        if (gLevelEvents) gLevelEvents->Catch();
        detour = 7;
        return 0;
    }
    if (c == 0 || c == id()) return c;
    // In bland mode walls can be crossed as long as the new place lies inside the margins: x = 33
    // passes, x = 32 doesn't.
    if (c == 1) return BlandMode() && toX > 32 && toX < 8160 && toY > 32 && toY < 880 ? 0 : 1;
    CWorldMap* wm = MapOf(*this);
    // On level 8, kinds such as 523 and 1023 don't block; plain 23 does, as it isn't above 500.
    if (wm && level() == 8 && wm->KindAt(c) % 500 == 23 && wm->KindAt(c) > 500) return 0;
    if (wm) wm->Trigger(c, this);
    return c;
}

void CSpFrim::SetSequence(int n) {
    CSprite::SetSequence(n);
    // Sequences 6 and 7 end the walk, and Update then only runs their frames. The size test guards
    // slots whose table is too short to hold n.
    if ((n == 6 || n == 7) && slot && slot->hasTables &&
        n < static_cast<int>(slot->tables.sequences.size())) {
        slot->tables.sequences[static_cast<size_t>(n)].next = -1;
        heading = 0;
        detour = 0;
        targetX = x;
        targetY = y;
    }
}

// Returns true whenever the creature stands in a beam, even if no free cell was found, so Update
// skips the normal walk.
bool CSpFrim::stepOutOfBeam() {
    MapCells* map = world ? world->map() : nullptr;
    if (!map) return false;
    const int here = map->Code(x, y);
    if (here != kBeamAKind && here != kBeamBKind) return false;
    int sx = oldX - x, sy = oldY - y;
    // A difference that isn't one whole cell is replaced by the direction of the target. If both
    // axes would be 0, sy becomes 16, so that the search below always leaves the present cell. It
    // tries 16, 32 and 48 pixels away.
    if (std::abs(sx) != 16) sx = x < targetX ? -16 : x > targetX ? 16 : 0;
    if (std::abs(sy) != 16) sy = y < targetY ? -16 : y > targetY ? 16 : (sx ? 0 : 16);
    for (int k = 1; k <= 3; ++k) {
        if (map->Code(x + k * sx, y + k * sy) == kFree) {
            MoveBy(k * sx, k * sy);
            break;
        }
    }
    return true;
}

void CSpFrim::Update() {
    if (!world) return;
    SaveState();
    if (SpriteClock() < nextTime) return;
    const int seq = std::abs(sequence);
    if (seq == 6 || seq == 7) {
        NextFrame(nextFrame);
        return;
    }
    if (detour == 7) {
        detour = 0;
        SetSequence(7);
        return;
    }
    if (stepOutOfBeam()) {
        layer = y;
        return;
    }
    if (!heading) {
        NextFrame(nextFrame);
        return;
    }
    const int dx = targetX - x, dy = targetY - y;
    if (!dx && !dy) {
        heading = 0;
        SetSequence(0);
        return;
    }
    // Sideways wins while ady is no more than adx, diagonals up to twice adx, and up or down
    // beyond that. An offset of (40, -60) gives heading 2, and (40, -90) gives 1.
    const int adx = std::abs(dx), ady = std::abs(dy);
    if (ady <= adx) heading = dx > 0 ? 3 : -3;
    else if (ady <= 2 * adx) heading = dy < 0 ? (dx > 0 ? 2 : -2) : (dx > 0 ? 4 : -4);
    else heading = dy < 0 ? 1 : (dx >= 0 ? 5 : -5);
    // Detours turn away from the target's quadrant, decided afresh when it changes.
    const int q = (dx < 0 ? 2 : 0) + (dy < 0 ? 1 : 0);
    const int wise = (dx < 0 && dy < 0) || (dx > 0 && dy > 0) ? 1 : 0;
    if (q != quadrant_) {
        quadrant_ = q;
        turnWise = wise;
    }
    int h = heading;
    if (TestMove(heading) == 0) {
        detour = 0;
    } else {
        if (detour == 7) return;
        if (!detour) turnWise = wise;
        // The search starts from the last detour, so the creature keeps following an obstacle
        // instead of turning back into it. After eight blocked turns it stands still until the
        // next try; a clear direct way ends the detour.
        h = detour ? detour : heading;
        int turns = 0;
        while (turns < 8 && TestMove(h) != 0) {
            if (detour == 7) return;
            Turn(h, turnWise != 0);
            ++turns;
        }
        if (turns == 8) {
            SetSequence(0);
            return;
        }
        detour = h;
    }
    SetSequence(h);
    int sx = 0, sy = 0;
    if (const FrameEntry* f = frameAt(frame)) {
        sx = mirrored ? -f->dx : f->dx;
        sy = f->dy;
    }
    if (std::abs(dx) <= std::abs(sx)) sx = dx;
    if (std::abs(dy) <= std::abs(sy)) sy = dy;
    if ((sx || sy) && TestMove(h) == 0) MoveBy(sx, sy);
    layer = y;
}

// ---- props ----

CSpProp::CSpProp() { soundPriority = 10; }

// The remainder of the id by 500 gives the role: 0 a chamber, 1 the forward exit, 2 the backward
// exit. zoneIndex matters only for chambers, and one outside 0 to 2 leaves zoneCode 0.
void CSpProp::Setup(int zoneIndex) {
    zoneCode = 0;
    const int k = id() % 500;
    if (k == 0 && id() > 500) {
        static constexpr int kZones[3] = {kChamber1, kChamber2, kChamber3};
        if (zoneIndex >= 0 && zoneIndex < 3) zoneCode = kZones[zoneIndex];
    } else if (k == 1 && id() > 500) {
        zoneCode = kForwardExit;
    } else if (k == 2 && id() > 500) {
        zoneCode = kBackwardExit;
    }
    const int lv = level(), hi = highest();
    const CFrimGame* g = LevelGame();
    int look = 0;
    switch (id()) {
        case 1500: case 2500: case 3500: case 4500: case 5501:
            look = 2;
            switchable = true;
            break;
        case 1501: case 2501: case 3501: case 4501:
            // Level 2 with highest level 3 starts in look 2, but with highest level 2 it starts in
            // look 0 and Update switches it later.
            look = lv < 5 && hi > lv ? 2 : 0;
            switchable = true;
            break;
        case 1502: case 2502: case 3502: case 4502:
            look = lv > 3 && hi > lv ? 2 : 0;
            switchable = true;
            break;
        case 5502:
            switchable = true;
            break;
        case 5500:
            look = zoneCode == kChamber3 && g && g->chamberStages[2] >= 3 ? 0 : 2;
            switchable = true;
            break;
        default:
            break;
    }
    nextTime = 0;
    SetSequence(look);
    MarkMap();
}

// stamp picks its mask by the current sequence, so the prop is hidden while the old sequence is
// still set and shown under the new one.
void CSpProp::switchTo(int n) {
    Hide();
    nextTime = 0;
    SetSequence(n);
    Show();
}

void CSpProp::Update() {
    // Stands before the view test, so it also counts for props out of sight. A charge of 0 becomes
    // 600 and falls by one per update until it rests at 3; values of 1 to 3 stay as they are.
    if (charge > 3) --charge;
    else if (charge == 0) charge = 600;
    if (!world || !Overlaps(bounds, world->view())) return;
    SaveState();
    if (SpriteClock() < nextTime) return;
    if (switchable) {
        const int k = id() % 500, lv = level(), hi = highest();
        const int seq = std::abs(sequence);
        const CFrimGame* g = LevelGame();
        if (k == 0) {
            if (lv == 8 && zoneCode == kChamber3 && g && g->chamberStages[2] >= 3) {
                if (seq != 0) switchTo(0);
            } else if (seq == 0) {
                switchTo(2);
            }
        } else if (k == 1 && seq == 0 && (lv == 8 || (lv <= 3 && hi > lv))) {
            switchTo(2);
        } else if (k == 2 && seq == 0 && hi > lv && lv > 3) {
            switchTo(2);
        }
    }
    NextFrame(nextFrame);
    if (const FrameEntry* f = frameAt(frame))
        if (f->dx || f->dy) MoveBy(mirrored ? -f->dx : f->dx, f->dy);
}

// Uses a cel as a picture of the map: one pixel stands for one 16-pixel cell, 0 leaves the cell
// alone, 183 and above write the object code, and lower values the zone code. Lifting needs the
// same position and sequence as stamping, and writes the single value under to all those cells.
void CSpProp::stamp(bool on) {
    MapCells* map = world && added ? world->map() : nullptr;
    if (!map || !slot || !slot->cels) return;
    CRLE& cels = *slot->cels;
    // SetCel changes the cel the sprite is showing, so the index is kept and put back at the end.
    const int shown = cels.cel();
    const int mask = switchable && std::abs(sequence) == 2 && cels.count() > 1 ? 1 : 0;
    if (!cels.SetCel(mask)) {
        map->SetCode(x, y, on ? objectCode : under);
        return;
    }
    const int w = cels.width(), h = cels.height();
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    cels.DecodeTo(pixels.data(), w, -1, -1, -1);
    int hx = 0, hy = 0;
    if (mask < static_cast<int>(slot->tables.hotSpots.size())) {
        hx = slot->tables.hotSpots[static_cast<size_t>(mask)].x;
        hy = slot->tables.hotSpots[static_cast<size_t>(mask)].y;
    }
    if (on) map->SetCode(x, y, 0);
    // The hot spot is counted in cells: with x = 160 and hx = 2, mask column 0 falls on x = (10 -
    // 2) * 16 = 128.
    const int left = x / 16 - hx, top = y / 16 - hy;
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            const uint8_t p = pixels[static_cast<size_t>(r * w + c)];
            if (!p) continue;
            const int cx = (left + c) * 16, cy = (top + r) * 16;
            if (on) map->SetCode(cx, cy, p >= 183 ? objectCode : zoneCode);
            else map->SetCode(cx, cy, under);
        }
    }
    if (shown >= 0) cels.SetCel(shown);
}

void CSpProp::MarkMap() {
    if (!objectCode) return;  // not placed yet
    stamp(visible);
}

// Fills a block of four by two cells. The block is lifted at the present position, not the old
// one, and only if its first cell still holds this object's code.
void CSpStuck::MarkMap() {
    MapCells* map = world && added ? world->map() : nullptr;
    if (!map || !objectCode) return;
    if (map->Code(x, y) == objectCode)
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 4; ++c) map->SetCode(x + c * 16, y + r * 16, under);
    if (visible)
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 4; ++c) map->SetCode(x + c * 16, y + r * 16, objectCode);
}

void CSpBisc::Update() {
    if (!world || removeMe || !Overlaps(bounds, world->view())) return;
    SaveState();
    if (SpriteClock() < nextTime) return;
    NextFrame(nextFrame);
    const FrameEntry* f = frameAt(frame);
    if (f && (f->dx || f->dy)) MoveBy(mirrored ? -f->dx : f->dx, f->dy);
    else MarkMap();
}

// Takes only free cells, so the mark of a sprite standing there is not overwritten. Update calls
// this again while the sprite stays in place, which claims the cells once they are free.
void CSpBisc::MarkMap() {
    MapCells* map = world && added ? world->map() : nullptr;
    if (!map || !objectCode) return;
    for (int dx : {0, 16})
        if (map->Code(oldX + dx, oldY) == objectCode) map->SetCode(oldX + dx, oldY, under);
    if (visible)
        for (int dx : {0, 16})
            if (map->Code(x + dx, y) == kFree) map->SetCode(x + dx, y, objectCode);
}

// ---- the wanderer of level 4 ----

CSpFrimb::CSpFrimb() { soundPriority = 12; }

// Gives a block three cells wide and two high with (px, py) in the middle of the lower row: (100,
// 80) runs from (84, 64) to (116, 80). MarkMap pairs saved[i] with this order.
void CSpFrimb::cells(int px, int py, std::array<std::array<int, 2>, 6>& out) const {
    int i = 0;
    for (int r : {-16, 0})
        for (int c : {-16, 0, 16}) out[static_cast<size_t>(i++)] = {px + c, py + r};
}

// The first of the six cells that isn't free or its own mark decides the result. Codes 1 and 2 are
// returned without a trigger.
int CSpFrimb::TestMove(int h) {
    int dx, dy;
    stepOf(h, dx, dy);
    MapCells* map = world ? world->map() : nullptr;
    if (!map) return 0;
    std::array<std::array<int, 2>, 6> around;
    cells(x + dx, y + dy, around);
    for (const auto& p : around) {
        const int c = map->CellAt(-1, -1, p[0], p[1]);
        if (c == kOutside) return c;
        if (c == 0 || c == kWandererKind) continue;
        if (c == 1) {
            if (BlandMode() && p[0] > 32 && p[0] < 8160 && p[1] > 32 && p[1] < 880) continue;
            return 1;
        }
        if (c == 2) return 2;
        if (CWorldMap* wm = MapOf(*this)) wm->Trigger(c, this);
        return c;
    }
    return 0;
}

void CSpFrimb::MarkMap() {
    MapCells* map = world && added ? world->map() : nullptr;
    if (!map) return;
    std::array<std::array<int, 2>, 6> old;
    cells(oldX, oldY, old);
    // All six old cells are restored before the new ones are read, because the two blocks overlap
    // after a short step. A cell is restored only if it still holds this mark, and marked prevents
    // a second restore.
    if (marked) {
        for (size_t i = 0; i < 6; ++i)
            if (map->Code(old[i][0], old[i][1]) == kWandererKind) map->SetCode(old[i][0], old[i][1], saved[i]);
        marked = false;
    }
    if (!visible) {
        wanderCounter = pick(40);
        return;
    }
    std::array<std::array<int, 2>, 6> now;
    cells(x, y, now);
    for (size_t i = 0; i < 6; ++i) {
        const int c = map->Code(now[i][0], now[i][1]);
        saved[i] = c == kWandererKind ? 0 : c;
        if (c == kFree) map->SetCode(now[i][0], now[i][1], kWandererKind);
    }
    marked = true;
}

CSpFrimb::~CSpFrimb() {
    // The companion goes with the wanderer.
    if (companion) {
        companion->removeMe = true;
        companion->leader = nullptr;
    }
}

// The two sprites point at each other, and each destructor clears the other's pointer, so either
// may go first. A refused companion is removed before any link is made.
void CSpFrimb::AddCompanion() {
    if (companion || !world) return;
    auto* c = static_cast<CSpCompanion*>(
        world->Add(new CSpCompanion, nullptr, x + kCompanionDx, y + kCompanionDy, false, kCompanionKind));
    if (!c || !c->added) {
        world->Remove(c);
        return;
    }
    c->leader = this;
    companion = c;
    c->Show();
}

// Sequences 7 and 8 cue the companion, whether started here or reached by
// the follow-on of the one before.
void CSpFrimb::cue(int n) {
    // Both SetSequence and Update report the playing sequence, so a repeat is ignored; otherwise
    // the companion would restart on each update.
    if (n == cued_) return;
    cued_ = n;
    if (companion && (n == 7 || n == 8)) {
        companion->nextTime = 0;
        companion->SetSequence(n == 7 ? 1 : 2);
    }
}

void CSpFrimb::SetSequence(int n) {
    CSprite::SetSequence(n);
    // Update picks a new target when the counter reaches 40, so -500 puts that off for 540
    // updates.
    if (n == 6) wanderCounter = -500;
    cue(std::abs(sequence));
}

CSpCompanion::~CSpCompanion() {
    if (leader && leader->companion == this) leader->companion = nullptr;
}

void CSpCompanion::Update() {
    if (!world) return;
    SaveState();
    // The place is taken from the leader rather than stepped, so the companion can't drift.
    // Mirroring swaps the side, and the layer stays one above the leader's.
    if (leader) {
        mirrored = leader->mirrored;
        const int side = mirrored ? -CSpFrimb::kCompanionDx : CSpFrimb::kCompanionDx;
        MoveBy(leader->x + side - x, leader->y + CSpFrimb::kCompanionDy - y);
        layer = leader->layer + 1;
    }
    runFrames(*this);
}

void CSpFrimb::Update() {
    if (!world) return;
    SaveState();
    const int seq = std::abs(sequence);
    if (seq == 9 && lastFrameShown(*this) && SpriteClock() >= nextTime) {
        if (gLevelEvents) gLevelEvents->WandererGone();
        PostToMain(WM_SCENETEXT, 0, 2308);
        if (companion) {
            companion->removeMe = true;
            companion->leader = nullptr;
            companion = nullptr;
        }
        removeMe = true;
        return;
    }
    // The new count of 0 to 39 makes the next choice come after 1 to 40 updates. Targets lie in x
    // 72 to 1095 and y 140 to 839.
    if (++wanderCounter >= 40) {
        wanderCounter = pick(40);
        CSprite::SetTarget(72 + pick(1024), 140 + pick(700));
    }
    if (seq >= 6 && seq <= 9) {
        runFrames(*this);
        cue(std::abs(sequence));
        return;
    }
    if (SpriteClock() < nextTime || !heading) {
        if (!heading) runFrames(*this);
        return;
    }
    const int dx = targetX - x, dy = targetY - y;
    if (!dx && !dy) {
        heading = 0;
        SetSequence(0);
        return;
    }
    heading = CSpDog::HeadingFor(dx, dy);
    int h = detour ? detour : heading;
    int c = TestMove(h);
    // A wall straight ahead ends the walk instead of starting a detour, and the wanderer waits for
    // its next target. The turning side is swapped for next time.
    if (c == 1 && !detour) {
        heading = 0;
        turnWise ^= 1;
        SetSequence(0);
        return;
    }
    for (int turns = 0; c != 0 && turns < 8; ++turns) {
        Turn(h, turnWise != 0);
        c = TestMove(h);
        if (c == 1) turnWise ^= 1;
    }
    if (c != 0) {
        SetSequence(0);
        return;
    }
    detour = h == heading ? 0 : h;
    SetSequence(h);
    int sx = 0, sy = 0;
    if (const FrameEntry* f = frameAt(frame)) {
        sx = mirrored ? -f->dx : f->dx;
        sy = f->dy;
    }
    if (std::abs(dx) <= std::abs(sx)) sx = dx;
    if (std::abs(dy) <= std::abs(sy)) sy = dy;
    MoveBy(sx, sy);
    layer = y;
}

// ---- the villain of level 8 ----

CSpFrank::CSpFrank() { soundPriority = 13; }

// Its own mark counts as free; otherwise it would block itself.
int CSpFrank::TestMove(int h) {
    const int c = CSprite::TestMove(h);
    return c == kVillainKind ? 0 : c;
}

void CSpFrank::addBalloon() {
    if (balloon || !world) return;
    balloon = world->Add(nullptr, nullptr, x - 30, y - 72, false, 28);
    if (!balloon || !balloon->added) {
        world->Remove(balloon);
        balloon = nullptr;
        return;
    }
    balloon->Show();
    world->SetOverlay(balloon);
}

void CSpFrank::removeBalloon() {
    if (!balloon || !world) return;
    // The overlay is cleared before the balloon is marked for removal, so the world doesn't keep a
    // pointer to it.
    if (world->overlay() == balloon) world->SetOverlay(nullptr);
    balloon->removeMe = true;
    balloon = nullptr;
}

void CSpFrank::SetSequence(int n) {
    // Sequences 0 to 3 can't interrupt a higher one: a request for 0 during 6 is ignored.
    if (std::abs(n) <= 3 && std::abs(sequence) > 3) return;
    CSprite::SetSequence(n);
    if (n == 1) addBalloon();
    else removeBalloon();
}

void CSpFrank::Update() {
    if (!world || !Overlaps(bounds, world->view())) return;
    SaveState();
    if (SpriteClock() < nextTime) return;
    const int seq = std::abs(sequence);
    const bool last = lastFrameShown(*this);
    CWorldMap* map = MapOf(*this);
    switch (seq) {
        case 0:
            if (++steps >= 21) {
                steps = 0;
                CSprite::SetSequence(2 + pick(2));
                return;
            }
            break;
        case 4:
            // Runs at the end of sequence 4 while prop is null, so the added sprite is made once.
            // A negative marker means there is no such object and is skipped.
            if (last && map && !prop) {
                const auto& m = map->markers();
                auto play = [&](int marker, int n) {
                    if (m[static_cast<size_t>(marker)] >= 0)
                        if (CSprite* p = map->object(m[static_cast<size_t>(marker)])) p->SetSequence(n);
                };
                play(0, 3);
                play(1, 2);
                play(2, 2);
                if (m[1] >= 0)
                    if (CSprite* p34 = map->object(m[1])) {
                        prop = world->Add(nullptr, nullptr, p34->x + 80, p34->y + 12, false, 24);
                        if (prop && prop->added) {
                            prop->soundPriority = 14;
                            prop->Show();
                        } else {
                            world->Remove(prop);
                            prop = nullptr;
                        }
                    }
            }
            break;
        case 6:
            if (!balloon) {
                balloon = world->Add(nullptr, nullptr, x - 30, y - 72, false, 28);
                if (balloon && balloon->added) {
                    balloon->Show();
                    world->SetOverlay(balloon);
                } else {
                    world->Remove(balloon);
                    balloon = nullptr;
                }
            }
            if (last) {
                if (prop) prop->SetSequence(1);
                removeBalloon();
            }
            break;
        case 7:
        case 8:
        case 9:
            if (last) {
                removeBalloon();
                removeMe = true;
                PostToMain(WM_SCENETEXT, 0, 2316);
                // When the villain leaves, the dog is switched to 34, in which its Update allows
                // no walking.
                for (CSprite* s = world->head(); s; s = s->next)
                    if (s->id() == kDogKind) s->SetSequence(34);
                return;
            }
            break;
        default:
            break;
    }
    NextFrame(nextFrame);
    if (const FrameEntry* f = frameAt(frame))
        if (f->dx || f->dy) MoveBy(mirrored ? -f->dx : f->dx, f->dy);
    layer = y;
}

void CSpFrank::MarkMap() {
    MapCells* map = world && added ? world->map() : nullptr;
    if (!map) return;
    if (map->Code(oldX, oldY) == kVillainKind) map->SetCode(oldX, oldY, under);
    if (visible) {
        const int c = map->Code(x, y);
        if (c != kVillainKind) under = c;
        if (c == kFree) map->SetCode(x, y, kVillainKind);
    }
}

// ---- the calculator's beams ----

std::array<std::array<int, 9>, 3> CSpSafe::covered{};

// The table of covered cells is shared by all beams of a kind: beam A has rows 0 and 1, the other
// row 2. It is cleared here so that values left by an earlier beam can't be put back.
CSpSafe::CSpSafe(int kind) : kind_(kind) {
    if (kind == kBeamAKind) covered[0].fill(0), covered[1].fill(0);
    else covered[2].fill(0);
}

void CSpSafe::Update() {
    if (!world) return;
    SaveState();
    // Time is counted in world frames here, not by the sprite clock, so nextTime must not be mixed
    // with that of other sprites. The companion gets the same value to stay in step.
    const auto frames = static_cast<int32_t>(world->frameCount());
    if (frames < nextTime) return;
    NextFrame(nextFrame);
    const FrameEntry* f = frameAt(frame);
    const SequenceEntry* s = sequenceAt(sequence);
    nextTime = frames + (f && f->delay ? f->delay : s ? s->delay : 1);
    if (companion) companion->nextTime = nextTime;
}

void CSpSafe::MarkMap() {
    MapCells* map = world && added ? world->map() : nullptr;
    if (!map) return;
    struct Row {
        int table, dx, dy;
    };
    const Row rowsA[2] = {{0, -64, 0}, {1, -80, -16}};
    const Row rowsC[1] = {{2, -96, 0}};
    const Row* rows = kind_ == kBeamAKind ? rowsA : rowsC;
    const int n = kind_ == kBeamAKind ? 2 : 1;
    if (marked_ && !(visible && x == markX_ && y == markY_)) {
        // A hidden beam leaves its marks in place if gLevelEvents says a beam of this kind is
        // still shown.
        if (!(gLevelEvents && !visible && gLevelEvents->BeamShown(kind_)))
            for (int r = 0; r < n; ++r)
                for (int i = 0; i < 9; ++i) {
                    const int cx = markX_ + rows[r].dx + i * 16, cy = markY_ + rows[r].dy;
                    if (map->Code(cx, cy) == kind_) map->SetCode(cx, cy, covered[static_cast<size_t>(rows[r].table)][static_cast<size_t>(i)]);
                }
        marked_ = false;
    }
    if (!visible || marked_) return;
    CWorldMap* wm = MapOf(*this);
    for (int r = 0; r < n; ++r)
        for (int i = 0; i < 9; ++i) {
            const int cx = x + rows[r].dx + i * 16, cy = y + rows[r].dy;
            int c = map->Code(cx, cy);
            if (c == kOutside) continue;
            int keep = 0;
            // The codes left out, 11, 12, 14, 15, 17, 18, 20 and 21, are the creature kinds. They
            // move on, so restoring one later would leave a mark with no creature.
            if ((c >= 1 && c <= 10) || c == 13 || c == 16 || c == 19 || (c >= 22 && c <= 254)) keep = c;
            // The other beam's mark is no part of the map: it goes with that beam.
            if (c == kBeamAKind || c == kBeamBKind) keep = 0;
            if (wm && c >= kObjectBase) {
                const int k = wm->KindAt(c);
                if (k == kBiscuitKind || k == kCrystalKind) {
                    wm->Trigger(c, this);
                    keep = 0;
                }
            }
            // Where this kind's mark already lies, the value saved earlier is carried over. This
            // must follow the beam test above, which has just set keep to 0.
            if (c == kind_) keep = covered[static_cast<size_t>(rows[r].table)][static_cast<size_t>(i)];
            covered[static_cast<size_t>(rows[r].table)][static_cast<size_t>(i)] = keep;
            map->SetCode(cx, cy, kind_);
        }
    marked_ = true;
    markX_ = x;
    markY_ = y;
    nextTime = static_cast<int32_t>(world->frameCount());
}

// ---- floating digits ----

CSpNum::~CSpNum() {
    // The test leaves the pointer alone if a newer digit has taken its place.
    if (holder && *holder == this) *holder = nullptr;
}

void CSpNum::Update() {
    if (!world) return;
    SaveState();
    layer = 900;
    // The digit is removed once the top of the view reaches its y.
    if (world->view().top >= y) {
        removeMe = true;
        return;
    }
    if (SpriteClock() < nextTime) return;
    NextFrame(nextFrame);
    if (const FrameEntry* f = frameAt(frame))
        if (f->dx || f->dy) MoveBy(f->dx, f->dy);
    layer = 900;
}

}  // namespace frimble
