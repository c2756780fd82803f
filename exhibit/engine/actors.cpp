/*
 * Keeps fixed arrays of actors, zones and walls, fills them from scene records, and steps and
 * draws the actors frame by frame. RunActors calls behaviours and applies velocity, then tests
 * actors against zones and afterwards walls, handing messages posted by those tests to the actor
 * under test. Routines take no arguments and work on CurrentActor, CurrentZone, CurrentWall and
 * CurrentMessage, so these must be set before a call. Actor positions and velocities are 16.16
 * fixed point, while zones and walls use whole pixels. StartScene installs the tables in which
 * records find their routines.
 */
#include "exhibit/engine/actors.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/display.h"
#include "platform/crt/crt.h"

namespace exhibit {

std::array<Actor, kMaxActors> Actors;
std::array<Zone, kMaxZones> Zones;
std::array<Wall, kMaxWalls> Walls;
// These are upper bounds for scanning, not numbers of live entries. Slots below them can be free,
// which kind 0 marks, so loops have to test kind.
int ActorCount = 0, ZoneCount = 0, WallCount = 0;
Actor* CurrentActor = nullptr;
int CurrentActorIndex = -1;
Zone* CurrentZone = nullptr;
int CurrentZoneIndex = -1;
Wall* CurrentWall = nullptr;
int CurrentWallIndex = -1;
Message* CurrentMessage = nullptr;
int Pass = 0;
// The depth tests leave an offset here, but the WallCross tests leave a complete new actor
// coordinate. Both are 16.16.
int32_t HitDX = 0, HitDY = 0;
bool RebuildStage = false, ResortActors = false, KeepClip = false;
Box PlayArea{0, 0, 320, 200};
std::array<int32_t, 100> ModuleState{};
std::array<Handle, 16> LoadedSpriteSets{};

namespace {

// Hands out array indices. Unused slots come from raising *count, and freed slots below the top
// wait in the ring. Ring entries stay below *count, and the last slot of the array never enters
// the ring, so at most size - 1 entries wait and head == tail can only mean empty.
struct Pool {
    int size;
    int* count;
    std::vector<int> ring;
    int head = 0, tail = 0;
    Pool(int n, int* c) : size(n), count(c), ring(static_cast<size_t>(n)) {}
    void reset() {
        *count = 0;
        head = tail = 0;
    }
    int take() {
        if (head == tail) {
            if (*count >= size) return -1;
            return (*count)++;
        }
        // The slot freed longest ago is reused first, and *count grows only when the ring is
        // empty.
        int i = ring[head];
        head = (head + 1) % size;
        return i;
    }
    void give(int i) {
        // Freeing the top slot lowers the bound instead of queueing the index. With *count at 3,
        // give(2) makes it 2, while give(0) leaves it at 3 and puts 0 in the ring.
        if (i == *count - 1) {
            --*count;
            return;
        }
        ring[tail] = i;
        tail = (tail + 1) % size;
    }
};

Pool g_actorPool(kMaxActors, &ActorCount), g_zonePool(kMaxZones, &ZoneCount), g_wallPool(kMaxWalls, &WallCount);
SceneTables g_tables;

// Holds up to four messages for each of 16 classes. Bit n of pending is set once class n has a
// message, which lets deliver match it against an actor's messageMask.
struct MessageQueue {
    std::array<std::array<Message, 4>, 16> slots{};
    std::array<int, 16> counts{};
    uint16_t pending = 0;
};
MessageQueue g_messages;

struct DrawEntry {
    int index;
    int32_t z;
};
// Cached between frames, so a change of z or state affects it only after ResortActors is set.
std::vector<DrawEntry> g_drawList;

Routine at(const Routine* table, int kind) { return table ? table[kind] : nullptr; }

void freeZone(int i) {
    // The kind test makes a second free harmless. Without it the same index could enter the ring
    // twice and be handed to two owners.
    if (i < 0 || i >= kMaxZones || Zones[i].kind == 0) return;
    Zones[i] = Zone{};
    g_zonePool.give(i);
}
void freeWall(int i) {
    if (i < 0 || i >= kMaxWalls || Walls[i].kind == 0) return;
    Walls[i] = Wall{};
    g_wallPool.give(i);
}

// Passes the queued messages to CurrentActor in ascending class order, then empties the queue,
// including classes the actor's mask rejected. The next actor therefore starts with no leftovers.
void deliver() {
    uint16_t mask = g_messages.pending & CurrentActor->messageMask;
    for (int cls = 0; cls < 16; ++cls) {
        if (!(mask & (1 << cls))) continue;
        // The count is read again on every turn, so a message that a handler adds to the class
        // being delivered is also seen.
        for (int k = 0; k < g_messages.counts[cls]; ++k) {
            CurrentMessage = &g_messages.slots[cls][k];
            if (CurrentActor->onMessage) CurrentActor->onMessage();
        }
    }
    ClearMessages();
}

void makeCurrent(int i) {
    CurrentActorIndex = i;
    CurrentActor = &Actors[i];
}

// Builds the back-to-front order by insertion, so smaller z is drawn later and ends up on top.
// State 0 selects the static actors, and a negative sequence hides an actor from both lists.
std::vector<DrawEntry> sortedActors(bool statics) {
    std::vector<DrawEntry> list;
    for (int i = 0; i < ActorCount; ++i) {
        const Actor& a = Actors[i];
        if (a.kind == 0 || a.sequence < 0 || ((a.state == 0) != statics)) continue;
        // Larger keys first; equal keys keep their order.
        auto pos = std::find_if(list.begin(), list.end(), [&](const DrawEntry& e) { return e.z < a.z; });
        list.insert(pos, DrawEntry{i, a.z});
    }
    return list;
}

void drawOne(Actor& a) {
    if (!KeepClip) {
        // This flag lets the actor draw outside PlayArea. The window is set again for each actor
        // because the previous one may have used the other setting.
        if (a.flagsA & 0x10) {
            DispEx(DisplayList().cmd(RESETWINDOW));
        } else {
            Box pa = PlayArea;
            DispEx(DisplayList().cmdPtr(SETWINDOW, {}, &pa));
        }
    }
    Handle set = a.spriteSet < LoadedSpriteSets.size() ? LoadedSpriteSets[a.spriteSet] : 0;
    int n = DrawFrame(set, a.sequence, (a.animPos >> 8) & 0xFF, a.x >> 16, a.y >> 16, a.blitFlags);
    // Animation advances by drawing, so a hidden actor stands still. The n > 0 test is needed
    // because AdvanceAnimation would never leave its loop with a span of zero.
    if (a.animSpeed != 0 && n > 0) AdvanceAnimation(a, n);
}

int32_t intPart(int32_t v) { return v >> 16; }

}  // namespace

// animPos counts in 1/256 frames. With n = 4 the span is 1024, so position 768 plus speed 256
// wraps to 0. A loops value of 0 repeats forever, otherwise each wrap uses one up.
void AdvanceAnimation(Actor& a, int n) {
    int32_t pos = a.animPos + a.animSpeed;
    int32_t span = 256 * n;
    while (pos >= span) {
        pos -= span;
        if (a.loops != 0 && --a.loops == 0) {
            a.animPos = 0;
            a.animSpeed = 0;
            return;
        }
    }
    while (pos < 0) {
        pos += span;
        if (a.loops != 0 && --a.loops == 0) {
            // A finished backward animation rests on its last frame, whereas a forward one rests
            // on frame 0.
            a.animPos = static_cast<int16_t>(256 * (n - 1));
            a.animSpeed = 0;
            return;
        }
    }
    a.animPos = static_cast<int16_t>(pos);
}

void ResetActors() {
    Actors.fill(Actor{});
    Zones.fill(Zone{});
    Walls.fill(Wall{});
    g_actorPool.reset();
    g_zonePool.reset();
    g_wallPool.reset();
    ModuleState.fill(0);
    g_drawList.clear();
    ClearMessages();
    CurrentActor = nullptr;
    CurrentActorIndex = -1;
}

// Creates the actor, zone and wall a record asks for, or nothing at all: if a pool runs out, the
// parts already taken are given back and null is returned. An actorKind outside 1 to 254 makes no
// actor, but its zone and wall are still created.
Actor* CreateFromRecord(const SceneRecord& r) {
    int ai = -1, zi = -1, wi = -1;
    uint8_t flagsB = static_cast<uint8_t>(r.flags >> 8);
    if (r.actorKind >= 1 && r.actorKind <= 254) {
        ai = g_actorPool.take();
        if (ai < 0) return nullptr;
        Actor& a = Actors[ai];
        a = Actor{};
        a.kind = r.actorKind;
        a.messageMask = r.messageMask;
        a.flagsA = static_cast<uint8_t>(r.flags);
        a.flagsB = flagsB;
        a.x = r.x;
        a.y = r.y;
        a.z = r.z;
        a.spriteSet = r.spriteSet;
        a.baseSequence = r.baseSequence;
        a.user0 = r.user0;
        a.behaviour = at(g_tables.actorBehaviour, a.kind);
        a.onMessage = at(g_tables.actorMessage, a.kind);
    }
    auto undo = [&] {
        if (zi >= 0) freeZone(zi);
        if (wi >= 0) freeWall(wi);
        if (ai >= 0) {
            Actors[ai] = Actor{};
            g_actorPool.give(ai);
        }
        return nullptr;
    };
    if (flagsB & 0x80) {
        zi = g_zonePool.take();
        if (zi < 0) return undo();
        Zone& z = Zones[zi];
        z = Zone{};
        // Storing 0 would mark the slot as free, and freeZone would then refuse to return it to
        // the pool.
        z.kind = r.zoneKind ? r.zoneKind : 0xFF;  // in use even without a kind
        z.x = r.zoneX;
        z.y = r.zoneY;
        z.width = r.zoneW;
        z.height = r.zoneH;
        z.test = r.zoneKind ? at(g_tables.zoneTest, r.zoneKind) : nullptr;
        if (r.zoneKind >= 1 && r.zoneKind <= 254) {
            // The init routine works on CurrentZone, so the caller's selection is saved around it.
            // A record may be created while RunActors is in the middle of its own loop.
            Zone* savedZone = CurrentZone;
            int savedIndex = CurrentZoneIndex;
            CurrentZone = &z;
            CurrentZoneIndex = zi;
            if (Routine init = at(g_tables.zoneInit, r.zoneKind)) init();
            CurrentZone = savedZone;
            CurrentZoneIndex = savedIndex;
        }
        if (ai >= 0) Actors[ai].ownZone = static_cast<int16_t>(zi);
    }
    if (flagsB & 0x08) {
        wi = g_wallPool.take();
        if (wi < 0) return undo();
        Wall& w = Walls[wi];
        w = Wall{};
        w.kind = r.wallKind ? r.wallKind : 0xFF;
        w.x = r.wallX;
        w.y = r.wallY;
        w.width = r.wallW;
        w.height = r.wallH;
        w.test = r.wallKind ? at(g_tables.wallTest, r.wallKind) : nullptr;
        if (ai >= 0) Actors[ai].ownWall = static_cast<int16_t>(wi);
    }
    // A record with no actor must still return non-null, or AddScene would take it for a failure
    // and stop.
    static Actor noActor;  // the success value of a record without an actor
    Actor* result = &noActor;
    if (ai >= 0) {
        Actor* saved = CurrentActor;
        int savedIndex = CurrentActorIndex;
        // The actor's init comes last so that it can already use ownZone and ownWall.
        makeCurrent(ai);
        if (Routine init = at(g_tables.actorInit, Actors[ai].kind)) init();
        result = &Actors[ai];
        CurrentActor = saved;
        CurrentActorIndex = savedIndex;
    }
    ResortActors = true;
    return result;
}

void AddScene(const SceneRecord* script) {
    // The script ends at actorKind 0xFF, and the first record that cannot be created also ends the
    // loading.
    for (const SceneRecord* r = script; r && r->actorKind != 0xFF; ++r)
        if (!CreateFromRecord(*r)) break;
}

void StartScene(const SceneRecord* script, const SceneTables& tables) {
    g_tables = tables;
    AddScene(script);
}

void FreeActor(int index) {
    if (index < 0 || index >= kMaxActors || Actors[index].kind == 0) return;
    Actor& a = Actors[index];
    // The attachments go first, because clearing the actor erases the indices that lead to them.
    freeZone(a.ownZone);
    freeWall(a.ownWall);
    a = Actor{};
    g_actorPool.give(index);
    ResortActors = true;
}

void ClearScene() {
    // ActorCount can shrink during the loop, but only when the slot just visited was the top one,
    // so no live actor is skipped. Actors with flag 0x08 survive.
    for (int i = 0; i < ActorCount; ++i)
        if (Actors[i].kind && !(Actors[i].flagsA & 0x08)) FreeActor(i);
}

void ClearMarkedActors() {
    for (int i = 0; i < ActorCount; ++i)
        if (Actors[i].kind && (Actors[i].flagsA & 0x04)) FreeActor(i);
}

void MoveBy(int32_t dx, int32_t dy, int32_t dz) {
    Actor& a = *CurrentActor;
    int32_t oldX = intPart(a.x), oldY = intPart(a.y);
    a.x += dx;
    a.y += dy;
    a.z += dz;
    // Attachments move by the change in whole pixels, not by dx itself. From x = 1.75, a step of
    // 0.5 gives 2.25, so the zone moves 1 pixel and small steps are not lost.
    int16_t ix = static_cast<int16_t>(intPart(a.x) - oldX), iy = static_cast<int16_t>(intPart(a.y) - oldY);
    // Both bits are required: 0x80 gives the actor a zone and 0x20 makes it follow. For walls the
    // pair is 0x08 and 0x02.
    if ((a.flagsB & 0xA0) == 0xA0 && a.ownZone >= 0) {
        Zones[a.ownZone].x = static_cast<int16_t>(Zones[a.ownZone].x + ix);
        Zones[a.ownZone].y = static_cast<int16_t>(Zones[a.ownZone].y + iy);
    }
    if ((a.flagsB & 0x0A) == 0x0A && a.ownWall >= 0) {
        Walls[a.ownWall].x = static_cast<int16_t>(Walls[a.ownWall].x + ix);
        Walls[a.ownWall].y = static_cast<int16_t>(Walls[a.ownWall].y + iy);
    }
}

void MoveTo(int32_t x, int32_t y, int32_t z) {
    MoveBy(x - CurrentActor->x, y - CurrentActor->y, z - CurrentActor->z);
}
// Position and velocity change by the same amount, so x - vx stays the same. The WallCross tests
// use that difference as the position before this frame's motion.
void MoveAndAccelerate(int32_t dx, int32_t dy, int32_t dz) {
    MoveBy(dx, dy, dz);
    Accelerate(dx, dy, dz);
}
void Accelerate(int32_t dx, int32_t dy, int32_t dz) {
    CurrentActor->vx += dx;
    CurrentActor->vy += dy;
    CurrentActor->vz += dz;
}
void SetVelocity(int32_t vx, int32_t vy, int32_t vz) {
    CurrentActor->vx = vx;
    CurrentActor->vy = vy;
    CurrentActor->vz = vz;
}
void ChangeVelocity(int32_t vx, int32_t vy, int32_t vz) {
    // Replaces the step already taken with one at the new speed. Going from vx = 3 to 0 moves the
    // actor back by 3.
    MoveBy(vx - CurrentActor->vx, vy - CurrentActor->vy, vz - CurrentActor->vz);
    SetVelocity(vx, vy, vz);
}
// Sets the attachments to an absolute place without moving the actor, and ignores the follow flags
// that MoveBy checks.
void PlaceAttachments(int32_t x, int32_t y) {
    Actor& a = *CurrentActor;
    if (a.ownZone >= 0) {
        Zones[a.ownZone].x = static_cast<int16_t>(intPart(x));
        Zones[a.ownZone].y = static_cast<int16_t>(intPart(y));
    }
    if (a.ownWall >= 0) {
        Walls[a.ownWall].x = static_cast<int16_t>(intPart(x));
        Walls[a.ownWall].y = static_cast<int16_t>(intPart(y));
    }
}

// Restarts the animation at frame 0. State also steers other code: 0 puts the actor among the
// static ones, and 1 stops RunActors from applying velocity. A speed of 0x100 is one frame per
// draw.
void SetAnimAbs(uint16_t state, int seq, int loops, int speed, uint16_t flags) {
    Actor& a = *CurrentActor;
    a.state = state;
    a.sequence = static_cast<int16_t>(seq);
    a.loops = static_cast<uint8_t>(loops);
    a.animSpeed = static_cast<int16_t>(speed);
    a.blitFlags = flags;
    a.animPos = 0;
}
void SetAnim(uint16_t state, int rel, int loops, int speed, uint16_t flags) {
    SetAnimAbs(state, rel < 0 ? -1 : CurrentActor->baseSequence + rel, loops, speed, flags);
}
void PlayAnim(uint16_t state, int rel, int loops) { SetAnim(state, rel, loops, 0x100, 0); }
void LoopAnim(uint16_t state, int rel) { SetAnim(state, rel, 0, 0x100, 0); }
void HoldAnim(uint16_t state, int rel) { SetAnim(state, rel, 0, 0, 0); }
void PlayAnimAbs(uint16_t state, int seq, int loops) { SetAnimAbs(state, seq, loops, 0x100, 0); }
void LoopAnimAbs(uint16_t state, int seq) { SetAnimAbs(state, seq, 0, 0x100, 0); }
void HoldAnimAbs(uint16_t state, int seq) { SetAnimAbs(state, seq, 0, 0, 0); }
// Unlike HoldAnim, this keeps animPos, so the frame number carries over to the new sequence.
void SetSequence(uint16_t state, int rel) {
    Actor& a = *CurrentActor;
    a.state = state;
    a.sequence = static_cast<int16_t>(rel < 0 ? -1 : a.baseSequence + rel);
    a.loops = 0;
    a.animSpeed = 0;
    a.blitFlags = 0;
}

// Returns a cleared slot for the caller to fill, or null for a class outside 0 to 15 or one that
// already holds four messages.
Message* PostMessage(int cls) {
    if (cls < 0 || cls > 15 || g_messages.counts[cls] >= 4) return nullptr;
    Message* m = &g_messages.slots[cls][g_messages.counts[cls]++];
    *m = Message{};
    g_messages.pending = static_cast<uint16_t>(g_messages.pending | (1 << cls));
    return m;
}
int PostCopy(int cls, const Message& msg) {
    Message* m = PostMessage(cls);
    if (!m) return 1;
    *m = msg;
    return 0;
}
int PostFull(int cls, uint16_t code, int32_t a, int32_t b, uint16_t c, uint16_t d) {
    return PostCopy(cls, Message{code, a, b, c, d, 0});
}
int PostCode(int cls, uint16_t code, uint16_t c) { return PostFull(cls, code, 0, 0, c, 0); }
int PostCode2(int cls, uint16_t code, uint16_t c, uint16_t d) { return PostFull(cls, code, 0, 0, c, d); }
int PostCodeLong(int cls, uint16_t code, int32_t value, uint16_t e) {
    // The value is split into its low and high 16 bits, so 0x00012345 is sent as 0x2345 and 1.
    return PostCopy(cls, Message{code, 0, 0, static_cast<uint16_t>(value), static_cast<uint16_t>(value >> 16), e});
}
int PostCodeAB(int cls, uint16_t code, int32_t a, int32_t b) { return PostFull(cls, code, a, b, 0, 0); }
void ClearMessages() {
    // The slots keep their old contents, which is harmless because PostMessage clears a slot
    // before handing it out.
    g_messages.counts.fill(0);
    g_messages.pending = 0;
}

// ---- hit tests ----

namespace {
struct Body {
    bool rect;
    int x, y, w, h;
};
// With flag 0x40 the actor's own wall serves as its collision rectangle. Otherwise the actor is
// tested as a single point.
Body body() {
    const Actor& a = *CurrentActor;
    if ((a.flagsA & 0x40) && a.ownWall >= 0) {
        const Wall& b = Walls[a.ownWall];
        return Body{true, b.x, b.y, b.width, b.height};
    }
    return Body{false, intPart(a.x), intPart(a.y), 0, 0};
}
bool hitRect(const Body& b, int zx, int zy, int zw, int zh) {
    if (b.rect) return b.x + b.w >= zx && b.y + b.h >= zy && zx + zw > b.x && zy + zh > b.y;
    return b.x - zx >= 0 && b.x - zx < zw && b.y - zy >= 0 && b.y - zy < zh;
}
int depth(const Body& b, int zx, int zy, int zw, int zh) {
    if (!hitRect(b, zx, zy, zw, zh)) return 0;
    if (b.rect) {
        // The offset moves the body out on the side where its centre lies. A body at x = 8 with
        // width 4 against a zone at x = 10 with width 20 gives 10 - 4 - 8 = -2, which puts its
        // right edge on 10.
        int dx = (b.x + (b.w >> 1) < zx + (zw >> 1)) ? zx - b.w - b.x : zx + zw - b.x;
        int dy = (b.y + (b.h >> 1) < zy + (zh >> 1)) ? zy - b.h - b.y : zy + zh - b.y;
        HitDX = dx * 65536;
        HitDY = dy * 65536;
    } else {
        HitDX = ((zw >> 1) + (b.x - zx)) * 65536;
        HitDY = ((zh >> 1) + (b.y - zy)) * 65536;
    }
    return 1;
}
}  // namespace

int ZoneHit() {
    const Zone& z = *CurrentZone;
    return hitRect(body(), z.x, z.y, z.width, z.height) ? 1 : 0;
}
int ZoneHitDepth() {
    const Zone& z = *CurrentZone;
    return depth(body(), z.x, z.y, z.width, z.height);
}
int WallHitDepth() {
    const Wall& w = *CurrentWall;
    if (!depth(body(), w.x, w.y, w.width, w.height)) return 0;
    // Keeps the axis with the shorter way out, so -2 across and 5 down leaves only -2. On a tie
    // the vertical offset stays.
    if (std::abs(HitDY) > std::abs(HitDX)) HitDY = 0;
    else HitDX = 0;
    return 1;
}

namespace {
// The reference coordinate now and before this frame's motion.
void positions(bool horizontal, int& now, int& before, int& other, int& size) {
    const Actor& a = *CurrentActor;
    Body b = body();
    // The steps are differences of whole pixels, matching how MoveBy shifts an attached wall, so
    // subtracting them gives back the wall's earlier place.
    int stepX = intPart(a.x) - intPart(a.x - a.vx), stepY = intPart(a.y) - intPart(a.y - a.vy);
    if (b.rect) {
        now = horizontal ? b.x : b.y;
        before = horizontal ? b.x - stepX : b.y - stepY;
        other = horizontal ? b.y - stepY : b.x - stepX;
        size = horizontal ? b.w : b.h;
    } else {
        now = horizontal ? intPart(a.x) : intPart(a.y);
        before = horizontal ? intPart(a.x - a.vx) : intPart(a.y - a.vy);
        other = horizontal ? intPart(a.y - a.vy) : intPart(a.x - a.vx);
        size = 0;
    }
}
// Joins a new whole part to the old fraction, so a corrected actor keeps its subpixel position.
int32_t withInt(int32_t v, int integer) { return static_cast<int32_t>((static_cast<uint32_t>(integer) << 16) | (v & 0xFFFF)); }
}  // namespace

int WallCrossLeft() {
    const Wall& w = *CurrentWall;
    int now, before, other, size;
    positions(true, now, before, other, size);
    // The position along the wall is taken from before the motion, so the actor must have started
    // within the wall's extent.
    if (other < w.y || other >= w.y + w.height) return 0;
    if (before >= w.x && now < w.x) {
        // Puts the reference edge back on the wall line. With w.x = 100 and now = 97, the actor's
        // whole x grows by 3.
        HitDX = withInt(CurrentActor->x, intPart(CurrentActor->x) + (w.x - now));
        return 1;
    }
    return 0;
}
int WallCrossRight() {
    const Wall& w = *CurrentWall;
    int now, before, other, size;
    positions(true, now, before, other, size);
    if (other < w.y || other >= w.y + w.height) return 0;
    // The leading edge is the far side of the body, so the line is moved back by its size. For w.x
    // = 100 and size 8 the line is 92, and a body that reached 94 is placed at 91.
    int line = w.x - size;
    if (before < line && now >= line) {
        HitDX = withInt(CurrentActor->x, intPart(CurrentActor->x) + (line - 1 - now));
        return 1;
    }
    return 0;
}
int WallCrossUp() {
    const Wall& w = *CurrentWall;
    int now, before, other, size;
    positions(false, now, before, other, size);
    if (other < w.x || other >= w.x + w.width) return 0;
    if (before >= w.y && now < w.y) {
        HitDY = withInt(CurrentActor->y, intPart(CurrentActor->y) + (w.y - now));
        return 1;
    }
    return 0;
}
int WallCrossDown() {
    const Wall& w = *CurrentWall;
    int now, before, other, size;
    positions(false, now, before, other, size);
    if (other < w.x || other >= w.x + w.width) return 0;
    // As in WallCrossRight, the body stops one pixel before the line, so before < line holds again
    // on the next approach.
    int line = w.y - size;
    if (before < line && now >= line) {
        HitDY = withInt(CurrentActor->y, intPart(CurrentActor->y) + (line - 1 - now));
        return 1;
    }
    return 0;
}

int Random(int lo, int hi) {
    int n = hi - lo;
    if (n >= 4095) return 4095;
    if (n < 0) return 0;
    // Finds the smallest number of the form 2^k - 1 that is not below n, to serve as a bit mask.
    // For 10 to 15, n is 5 and m is 7, and r * 5 / 7 maps 0..7 onto 0..5. The upper end comes only
    // from r = 7.
    int m = 1;
    while (m < n) m = m * 2 + 1;
    int r = crt::rand() & m;
    return lo + static_cast<int>(static_cast<int32_t>(r) * n / m);
}

// ---- the frame ----

void RunActors() {
    Pass = 0;
    for (int i = 0; i < ActorCount; ++i) {
        if (Actors[i].kind == 0) continue;
        makeCurrent(i);
        if (Actors[i].behaviour) Actors[i].behaviour();
        Actor& a = Actors[i];
        // kind is tested again because the behaviour may have freed its own actor.
        if (a.kind && (a.flagsA & 0x80) && a.state != 1) MoveBy(a.vx, a.vy, a.vz);
    }
    // Messages posted by behaviours end here. The queue now serves as the inbox of one actor at a
    // time, so it must be empty before the first test.
    ClearMessages();
    Pass = 1;
    for (int i = 0; i < ActorCount; ++i) {
        if (Actors[i].kind == 0 || !(Actors[i].flagsB & 0x40)) continue;
        makeCurrent(i);
        for (int z = 0; z < ZoneCount; ++z) {
            // An actor is not tested against its own zone, which would otherwise tend to report a
            // hit all the time.
            if (Zones[z].kind == 0 || z == Actors[i].ownZone || !Zones[z].test) continue;
            CurrentZone = &Zones[z];
            CurrentZoneIndex = z;
            Zones[z].test();
        }
        // Delivery happens after all zones were tested, so handlers run once the tests are done
        // and the actor does not move between them.
        deliver();
    }
    ClearMessages();
    Pass = 2;
    for (int i = 0; i < ActorCount; ++i) {
        if (Actors[i].kind == 0 || !(Actors[i].flagsB & 0x04)) continue;
        makeCurrent(i);
        for (int w = 0; w < WallCount; ++w) {
            if (Walls[w].kind == 0 || w == Actors[i].ownWall || !Walls[w].test) continue;
            CurrentWall = &Walls[w];
            CurrentWallIndex = w;
            Walls[w].test();
        }
        deliver();
    }
}

void DrawActors() {
    // Static actors are drawn between the STGDESTIN and MEMDESTIN commands, and only when a
    // rebuild is requested. The moving list is then renewed too, since an actor may have changed
    // groups.
    if (RebuildStage) {
        DispEx(DisplayList().cmd(STGDESTIN));
        for (const DrawEntry& e : sortedActors(true)) drawOne(Actors[e.index]);
        DispEx(DisplayList().cmd(KEEPPATCH, {0}).cmd(MEMDESTIN));
        RebuildStage = false;
        ResortActors = true;
    }
    if (ResortActors) {
        g_drawList = sortedActors(false);
        ResortActors = false;
    }
    for (const DrawEntry& e : g_drawList) {
        Actor& a = Actors[e.index];
        // SetAnim can hide an actor without asking for a new list, so cached entries are checked
        // again before drawing.
        if (a.kind == 0 || a.sequence < 0) continue;
        drawOne(a);
    }
}

}  // namespace exhibit
