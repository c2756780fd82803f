/*
 * Animates and moves one actor a step at a time. Update saves the old state, waits until the
 * current frame's time is up, then either steers towards the target or just plays the next frame.
 * SetSequence chooses what plays, and NextFrame turns a frame index into a cel, bounds, a sound
 * and the time of the next change. MoveBy shifts the position and has MarkMap carry the actor's
 * mark to the new map cell, which relies on oldX and oldY still holding the place SaveState
 * recorded before the move.
 */
#include "math/sprite.h"

#include <algorithm>
#include <cstdlib>

#include "math/config.h"
#include "math/spriteworld.h"

namespace frimble {

SpriteHooks gSpriteHooks;

int32_t SpriteClock() { return gSpriteHooks.gameClock ? gSpriteHooks.gameClock() : 0; }
uint32_t SpriteMilliseconds() { return gSpriteHooks.milliseconds ? gSpriteHooks.milliseconds() : 0; }
bool BlandMode() { return gConfig && gConfig->blandFlag; }

// Rectangles that do not meet give an inside-out result (0..10 and 20..30 give left 20, right 10),
// so test it with IsEmpty before use.
CelRect Intersect(const CelRect& a, const CelRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

CelRect Union(const CelRect& a, const CelRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

namespace {
// -1 and -5 stand for 1 and 5 on the ring of headings.
int onRing(int heading) { return heading == -1 ? 1 : heading == -5 ? 5 : heading; }
}  // namespace

// Bit 5 of the millisecond count flips every 32 ms, so actors made at different moments may go
// round obstacles in opposite directions.
CSprite::CSprite() : turnWise(static_cast<int>(SpriteMilliseconds() >> 5 & 1)) {}

CSprite::~CSprite() = default;

const FrameEntry* CSprite::frameAt(int index) const {
    if (!slot || !slot->hasTables || index < 0 || index >= static_cast<int>(slot->tables.frames.size()))
        return nullptr;
    return &slot->tables.frames[static_cast<size_t>(index)];
}

const SequenceEntry* CSprite::sequenceAt(int n) const {
    // The sign only tells the facing: -3 and 3 share entry 3.
    n = std::abs(n);
    if (!slot || !slot->hasTables || n >= static_cast<int>(slot->tables.sequences.size())) return nullptr;
    return &slot->tables.sequences[static_cast<size_t>(n)];
}

void CSprite::Init(CelSetSlot* s, int x0, int y0, bool mirror) {
    slot = s;
    x = oldX = x0;
    y = oldY = y0;
    layer = oldLayer = y0;
    mirrored = mirror;
    if (slot && slot->hasTables) SetSequence(0);
    else NextFrame(0);
    dirty = true;
    MarkMap();
    SaveState();
}

void CSprite::placeBounds() {
    int hx = 0, hy = 0;
    if (slot && cel >= 0 && cel < static_cast<int>(slot->tables.hotSpots.size())) {
        hx = slot->tables.hotSpots[static_cast<size_t>(cel)].x;
        hy = slot->tables.hotSpots[static_cast<size_t>(cel)].y;
    }
    const int w = size.right, h = size.bottom;
    // The hot spot stays on x when the cel is flipped. With x 100, a width of 40 and hx 10 the
    // plain cel covers 90..130 and the mirrored one 70..110, its hot spot 10 from the right edge.
    bounds.left = mirrored ? x + hx - w : x - hx;
    bounds.right = bounds.left + w;
    bounds.top = y - hy;
    bounds.bottom = bounds.top + h;
}

void CSprite::NextFrame(int index) {
    const FrameEntry* f = nullptr;
    if (slot && slot->hasTables) {
        if (index > lastFrame) {
            int n;
            // A queued sequence goes before the table's successor. Taking it moves the others up
            // and frees the last place; 0 marks a free one.
            if (queue[0]) {
                n = queue[0];
                std::copy(queue.begin() + 1, queue.end(), queue.begin());
                queue.back() = 0;
            } else {
                const SequenceEntry* now = sequenceAt(sequence);
                n = now ? now->next : -1;
            }
            // A negative number, queued or from the table, ends the actor: the world deletes it
            // the next time it draws its actors.
            if (n < 0) {
                removeMe = true;
                return;
            }
            const SequenceEntry* s = sequenceAt(n);
            if (!s) return;
            nextFrame = s->firstFrame;
            lastFrame = s->firstFrame + s->frames - 1;
            // The facing carries over to the successor: -3 followed by 4 becomes -4.
            sequence = sequence < 0 ? -n : n;
            index = s->firstFrame;
        }
        f = frameAt(index);
        if (!f) return;
        cel = f->cel;
    } else {
        // A set without its tables shows its cels in turn.
        const int count = slot && slot->cels ? slot->cels->count() : 0;
        cel = index >= 0 && index < count ? index : 0;
    }
    nextFrame = index + 1;
    int w = 0, h = 0;
    if (slot && slot->cels && slot->cels->SetCel(cel)) {
        w = slot->cels->width();
        h = slot->cels->height();
    }
    size = {0, 0, w, h};
    placeBounds();
    frame = index;
    dirty = true;
    if (f && f->sound && gSpriteHooks.playSound) gSpriteHooks.playSound(f->sound, soundPriority);
    int delay = 0;
    if (f) {
        const SequenceEntry* s = sequenceAt(sequence);
        delay = f->delay ? f->delay : (s ? s->delay : 0);
    }
    const int32_t now = SpriteClock();
    // Counting from the time the change was due keeps a late step from slowing the animation. Due
    // at 100 with delay 6 and drawn at 103, the next is due at 106; drawn at 120, it is due at
    // 120, so lost frames are not made up in a rush.
    nextTime = (nextTime ? nextTime : now) + delay;
    if (nextTime < now) nextTime = now;
}

void CSprite::SetSequence(int n) {
    if (!slot || !slot->hasTables) return;
    // A different sequence starts at once. The one already playing moves on only when its frame
    // time is over, so Update can ask for the same heading on each step.
    if (n != sequence) {
        const SequenceEntry* s = sequenceAt(n);
        if (!s) return;  // a sequence the set does not have
        sequence = n;
        nextFrame = s->firstFrame;
        lastFrame = s->firstFrame + s->frames - 1;
    } else if (SpriteClock() < nextTime) {
        return;
    }
    // The facing first, so that the new frame is placed as it is drawn.
    if (n >= 2 && n <= 4) mirrored = false;
    else if (n <= -2 && n >= -4) mirrored = true;
    nextTime = 0;
    NextFrame(nextFrame);
}

void CSprite::MoveBy(int dx, int dy) {
    x += dx;
    y += dy;
    placeBounds();
    if (x != oldX || y != oldY) {
        dirty = true;
        MarkMap();
    }
}

void CSprite::stepOf(int h, int& dx, int& dy) const {
    dx = dy = 0;
    const FrameEntry* f = h == sequence && nextFrame <= lastFrame ? frameAt(nextFrame) : nullptr;
    if (f) {
        dx = f->dx;
        dy = f->dy;
    } else if (slot && std::abs(h) >= 1 && std::abs(h) <= 5) {
        dx = slot->steps[static_cast<size_t>(std::abs(h) - 1)].dx;
        dy = slot->steps[static_cast<size_t>(std::abs(h) - 1)].dy;
    }
    if (h < 0) dx = -dx;
}

int CSprite::TestMove(int h) {
    int dx, dy;
    stepOf(h, dx, dy);
    MapCells* map = world ? world->map() : nullptr;
    if (!map) return 0;
    const int toX = x + dx, toY = y + dy;
    int code = map->CellAt(x, y, toX, toY);
    // Scenery painted in the full backdrop does not block over a flat colour.
    if (code == 1 && BlandMode() && toX > 32 && toX < 8160 && toY > 32 && toY < 880) code = 0;
    return code;
}

void CSprite::Update() {
    // Out of view an actor is frozen: neither its animation nor its walk goes on.
    if (!world || !Overlaps(bounds, world->view())) return;
    SaveState();
    if (SpriteClock() < nextTime) return;
    // Slows an actor only while it goes round something. The count runs 0..4 in slots of 16 ms:
    // speed 2 loses slots 3 and 4, while 4 or more loses none.
    if (detour && static_cast<int>(SpriteMilliseconds() / 16 % 5) > speed) return;
    if (heading) {
        const int dx = targetX - x, dy = targetY - y;
        const int adx = std::abs(dx), ady = std::abs(dy);
        // A diagonal is taken when the vertical distance is above the horizontal one but at most
        // twice it: 10 right and 15 up gives 2, 10 right and 25 down gives 5.
        if (ady <= adx) heading = dx > 0 ? 3 : -3;
        else if (ady <= 2 * adx) heading = dy < 0 ? (dx > 0 ? 2 : -2) : (dx > 0 ? 4 : -4);
        else heading = dy < 0 ? 1 : (dx >= 0 ? 5 : -5);

        // Going round keeps close to the obstacle: each step first turns back up to two places
        // towards the wanted heading, then the loop below turns away again until a cell is free.
        // The detour ends once the wanted heading itself is open.
        if (!detour && TestMove(heading)) {
            detour = heading;
            Turn(detour, turnWise != 0);
        } else if (detour && onRing(detour) != onRing(heading)) {
            Turn(detour, turnWise == 0);
            if (onRing(detour) != onRing(heading)) Turn(detour, turnWise == 0);
        }
        // Around the ring at most once: a walled-in actor stands still.
        for (int turns = 0; detour && TestMove(detour); ++turns) {
            Turn(detour, turnWise != 0);
            if (onRing(detour) == onRing(heading) || turns == 7) detour = 0;
        }
        SetSequence(detour ? detour : heading);
        if (detour == heading) detour = 0;

        int sx = 0, sy = 0;
        if (const FrameEntry* f = frameAt(frame)) {
            sx = mirrored ? -f->dx : f->dx;
            sy = f->dy;
        }
        const int rdx = targetX - x, rdy = targetY - y;
        // Cuts the step so that it lands on the target. Walking straight, each axis is cut by
        // itself: a step of 8, 8 with 5, 20 to go becomes 5, 8. On a detour both axes must be
        // within reach, or the actor would stop moving along the wall.
        if (std::abs(rdx) <= std::abs(sx) && (std::abs(rdy) <= std::abs(sy) || !detour)) sx = rdx;
        if (std::abs(rdy) <= std::abs(sy) && (std::abs(rdx) <= std::abs(sx) || !detour)) sy = rdy;
        if (sx || sy) {
            MapCells* map = world->map();
            if (!map || map->CellAt(x, y, x + sx, y + sy) == 0) MoveBy(sx, sy);
        } else if (x == targetX && y == targetY) {
            heading = 0;
            SetSequence(0);
        }
    } else {
        NextFrame(nextFrame);
        if (const FrameEntry* f = frameAt(frame))
            if (f->dx || f->dy) MoveBy(mirrored ? -f->dx : f->dx, f->dy);
    }
    layer = y;
}

void CSprite::Draw(const Bitmap& work) {
    SaveState();
    // The cel set is shared by the actors of the id, so the cel has to be chosen again before each
    // drawing.
    if (hidden || !world || !slot || !slot->cels || !slot->cels->SetCel(cel)) return;
    const CelRect origin = world->buffer();
    slot->cels->Draw(work, mirrored, bounds.left - origin.left, bounds.top - origin.top);
    drawn = bounds;
}

void CSprite::MarkMap() {
    MapCells* map = world && added ? world->map() : nullptr;
    if (!map) return;
    const int me = id();
    // The old cell is given back first, as it may be the new one too. Only a cell with code 0 is
    // then marked, so scenery and other actors' marks are not overwritten.
    if (map->Code(oldX, oldY) == me) map->SetCode(oldX, oldY, under);
    if (visible) {
        if (map->Code(x, y) == 0) map->SetCode(x, y, me & 0xFF);
    } else if (map->Code(x, y) == me) {
        map->SetCode(x, y, under);
    }
}

void CSprite::Turn(int& h, bool clockwise) {
    static constexpr int kRing[8] = {1, 2, 3, 4, 5, -4, -3, -2};
    const int at = onRing(h);
    for (int i = 0; i < 8; ++i) {
        if (kRing[i] != at) continue;
        // Adding 7 modulo 8 is one place back without going negative: from 1 at index 0 it reaches
        // index 7, which is -2.
        h = kRing[(i + (clockwise ? 1 : 7)) % 8];
        return;
    }
}

void CSprite::SetTarget(int tx, int ty) {
    const bool steering = heading != 0;
    targetX = tx;
    targetY = ty;
    // Any value but 0 means walking; the next Update that is due works out the real heading.
    heading = 1;
    if (!steering && (tx != x || ty != y)) nextTime = 0;
    ClearQueue();
}

bool CSprite::Queue(int n) {
    // The first 0 is the free place, so sequence 0 cannot be queued: it would leave the place
    // free.
    for (int16_t& q : queue) {
        if (q) continue;
        q = static_cast<int16_t>(n);
        return true;
    }
    return false;
}

void CSprite::SaveState() {
    oldBounds = bounds;
    oldSize = size;
    oldX = x;
    oldY = y;
    oldVisible = visible;
}

void CSprite::Show() {
    visible = true;
    dirty = true;
    MarkMap();
}

void CSprite::Hide() {
    visible = false;
    dirty = true;
    MarkMap();
}

}  // namespace frimble
