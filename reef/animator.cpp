// The animator: the object pool, the sequence player, the per-update redraw
// of changed areas, and the attract sequence's rectangle lists.
#include "reef/animator.h"

#include <algorithm>

#include "platform/crt/crt.h"
#include "reef/bytes.h"

namespace reef {

using namespace win16;

// Keeps animated objects in a fixed pool, plays their frame sequences and repaints just the
// changed parts of an offscreen buffer and its window. CreateAnimObject loads a kind's images and
// phase list on first use and counts its users in Phases; TrashAnimObject gives them back.
// StartSequence and ContinueSequence choose frames and set changedflag, and AnimatorUpdate later
// erases, redraws and copies what changed. A group's list runs from back to front, since drawing
// follows its order. The rectangle lists at the end work apart from the pool, with inclusive
// edges.
std::array<Object, kMaxObjects> animobjects;
std::array<PhaseInfoRec, kAnimKinds> Phases;
AnimTables animTables;
bool waitforupdate = false;
HINSTANCE hAnimImgInst, hFAnimInst;
const std::vector<uint16_t>* createdPhases = nullptr;
const IMAGE_LIST* createdImages = nullptr;

namespace {
int poolPosition = 0;

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
// Both rectangles should be non-empty: an empty one at the origin would stretch the result to (0,
// 0).
RECT Union(const RECT& a, const RECT& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}
// Rectangles that don't meet give a reversed result, which callers detect with Empty.
RECT Intersect(const RECT& a, const RECT& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}
// Overlap with the edges counted as inside.
bool Touch(const RECT& a, const RECT& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}
RECT Grow(RECT r, int n) { return {r.left - n, r.top - n, r.right + n, r.bottom + n}; }
long Area(const RECT& r) { return Empty(r) ? 0 : long{r.right - r.left} * (r.bottom - r.top); }

// Joins the rectangles to copy where one copy of both costs no more than
// two: each copy to the window has its own price beside its pixels.
void MergeUpdates(std::vector<RECT>& updates) {
    constexpr long kCopyPrice = 2048;  // pixels a copy's own cost is worth
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < updates.size() && !joined; ++i)
            for (size_t j = i + 1; j < updates.size() && !joined; ++j) {
                // Two 20 x 20 areas with a gap of 10 between them span 50 x 20 = 1000 pixels,
                // below 400 + 400 + 2048, so they are joined. In opposite corners of a 200 x 200
                // square they would span 40000 and stay apart.
                const RECT u = Union(updates[i], updates[j]);
                if (Area(u) > Area(updates[i]) + Area(updates[j]) + kCopyPrice) continue;
                updates[i] = u;
                updates.erase(updates.begin() + static_cast<long>(j));
                // The erase shifts the indexes and the grown rectangle may now suit an earlier
                // one, so the search starts again from the top.
                joined = true;
            }
    }
}

}  // namespace

// Turns milliseconds into sixtieths of a second: 1000 ms gives 60. The product is taken in 64 bits
// because a large 32-bit count times 6 would overflow.
int32_t TickCount() { return static_cast<int32_t>(static_cast<uint64_t>(GetTickCount()) * 6 / 100); }

// --- Tables -----------------------------------------------------------------

bool ReadHotPoints(std::span<const uint8_t> b, AnimTables& t) {
    if (b.size() < kAnimKinds * 4u) return false;
    for (int k = 0; k < kAnimKinds; ++k) t.hotpoints[k] = {getLeInt(b.data() + 4 * k), getLeInt(b.data() + 4 * k + 2)};
    return true;
}

// A kind takes 36 bytes: nine pairs of minimum and maximum wait, one pair per action, as
// SetNextTicks reads them. The size is checked first, so a short resource changes nothing in t.
bool ReadDelays(std::span<const uint8_t> b, AnimTables& t) {
    if (b.size() < kAnimKinds * 36u) return false;
    for (int k = 0; k < kAnimKinds; ++k)
        for (int i = 0; i < 18; ++i) t.delays[k][i] = getLe16(b.data() + 36 * k + 2 * i);
    return true;
}

// The list opens with w0 boundaries, followed by frame words; word 0 is both the boundary count
// and the start of sequence 0. With 3, 5, 6, 0, 1, 2, sequence 0 is words 3 and 4 (frames 0 and 1)
// and sequence 1 is word 5 (frame 2). The checks keep boundaries in order and within the list,
// which lets StartSequence and ContinueSequence index without checking again. On failure out is
// untouched.
bool ReadPhaseList(std::span<const uint8_t> b, std::vector<uint16_t>& out) {
    const size_t n = b.size() / 2;
    if (n < 2) return false;
    std::vector<uint16_t> w(n);
    for (size_t i = 0; i < n; ++i) w[i] = getLe16(b.data() + 2 * i);
    const size_t w0 = w[0];
    if (w0 < 2 || w0 > n) return false;
    for (size_t k = 0; k < w0; ++k) {
        if (w[k] < w0 || w[k] > n) return false;
        if (k > 0 && w[k] < w[k - 1]) return false;
    }
    out = std::move(w);
    return true;
}

// Set hFAnimInst beforehand. Image pointers in Phases are dropped here without being freed, so
// loaded kinds must go through LoadAnimShutdown first. A missing or short table leaves its default
// values.
void LoadAnimInit() {
    for (auto& o : animobjects) o = Object{};
    poolPosition = 0;
    for (auto& p : Phases) p = PhaseInfoRec{};
    animTables = AnimTables{};
    AnimTables t;
    if (ReadHotPoints(ResourceBytes(hFAnimInst, 128), t)) animTables.hotpoints = t.hotpoints;
    if (ReadDelays(ResourceBytes(hFAnimInst, 7002), t)) animTables.delays = t.delays;
}

void LoadAnimShutdown() {
    for (int k = 0; k < kAnimKinds; ++k) {
        // The created fish's images are borrowed from createdImages and belong to whoever set that
        // pointer. Objects hold raw pointers to the other kinds' images, so they must be trashed
        // before this runs.
        if (k != kCreatedFish) DisposeImages(Phases[k].images);
        Phases[k] = PhaseInfoRec{};
    }
}

bool LoadAnimFrames(int kind) {
    if (kind < 0 || kind >= kAnimKinds) return false;
    PhaseInfoRec& p = Phases[kind];
    // The created fish is copied in again at each call, so a new design is picked up; other kinds
    // return early once their images are loaded.
    if (kind == kCreatedFish) {
        if (!createdPhases || !createdImages) return false;
        p.phases = *createdPhases;
        p.hasPhases = true;
        p.images = const_cast<IMAGE_LIST*>(createdImages);
        p.frames = createdImages->count();
        p.isProtected = true;
        SetCreateaFishHotPoint();
        return true;
    }
    if (p.images) return true;
    if (!ReadPhaseList(ResourceBytes(hFAnimInst, 3000 + kind), p.phases)) return false;
    p.images = LoadImages(hAnimImgInst, 2000 + kind, "IMAGE");
    if (!p.images || p.images->count() == 0) {
        DisposeImages(p.images);
        // Clears the phase list read just above, so a kind is never left half loaded.
        p = PhaseInfoRec{};
        return false;
    }
    p.hasPhases = true;
    p.frames = p.images->count();
    return true;
}

void UnloadAnimFrames(int kind) {
    if (kind < 0 || kind >= kAnimKinds) return;
    PhaseInfoRec& p = Phases[kind];
    if (kind != kCreatedFish) DisposeImages(p.images);
    // The user count outlives the unload, because it counts objects and not loaded data.
    const int need = p.need;
    p = PhaseInfoRec{};
    p.need = need;
}

void SetCreateaFishHotPoint() {
    if (!createdImages || createdImages->count() == 0) return;
    // The division comes first and drops the remainder: a width of 50 gives 12 * 3 = 36.
    animTables.hotpoints[kCreatedFish] = {static_cast<int16_t>(createdImages->image(0).width / 4 * 3),
                                          static_cast<int16_t>(createdImages->image(0).height / 2)};
}

// --- Objects ------------------------------------------------------------------

int ObjectsInUse() {
    return static_cast<int>(std::count_if(animobjects.begin(), animobjects.end(), [](const Object& o) { return o.inuse; }));
}

// The search starts after the slot handed out last and wraps round, so a slot just freed is not
// usually reused at once. Returns null when the pool is full.
Object* NewObject() {
    for (int i = 0; i < kMaxObjects; ++i) {
        Object& o = animobjects[static_cast<size_t>((poolPosition + i) % kMaxObjects)];
        if (o.inuse) continue;
        poolPosition = (poolPosition + i + 1) % kMaxObjects;
        o = Object{};
        o.inuse = true;
        return &o;
    }
    return nullptr;
}

// A null o takes a fresh object from the pool. An object passed in must not be in a list, because
// its links are overwritten. The front of the list is drawn first and so lies behind the rest.
Object* AppendObject(Group* g, Object* o, bool atEnd) {
    if (!o) o = NewObject();
    if (!o) return nullptr;
    o->nextobject = o->prevobject = nullptr;
    if (!g->firstobject) {
        g->firstobject = g->lastobject = o;
    } else if (atEnd) {
        o->prevobject = g->lastobject;
        g->lastobject->nextobject = o;
        g->lastobject = o;
    } else {
        o->nextobject = g->firstobject;
        g->firstobject->prevobject = o;
        g->firstobject = o;
    }
    return o;
}

// Position 0 puts o at the front; a position past the end appends it.
Object* InsertObject(Group* g, Object* o, int position) {
    Object* at = g->firstobject;
    for (int i = 0; at && i < position; ++i) at = at->nextobject;
    if (!at) return AppendObject(g, o, true);
    o->nextobject = at;
    o->prevobject = at->prevobject;
    if (at->prevobject) at->prevobject->nextobject = o;
    else g->firstobject = o;
    at->prevobject = o;
    return o;
}

// An object with no neighbours changes the group's ends only if it is that end, so removing an
// unlinked object does no harm.
void RemoveObject(Group* g, Object* o) {
    if (o->prevobject) o->prevobject->nextobject = o->nextobject;
    else if (g->firstobject == o) g->firstobject = o->nextobject;
    if (o->nextobject) o->nextobject->prevobject = o->prevobject;
    else if (g->lastobject == o) g->lastobject = o->prevobject;
    o->nextobject = o->prevobject = nullptr;
}

void MoveToBack(Group* g, Object* o) {
    RemoveObject(g, o);
    AppendObject(g, o, false);
}

// Resetting the object also clears inuse and its links. Loops over the list must fetch the next
// object before calling this.
void DisposObject(Group* g, Object* o) {
    RemoveObject(g, o);
    *o = Object{};
}

void ObjPntToRect(Object* o) {
    InfoRec& n = o->nw;
    const int dv = n.pnt.v + n.offset.v;
    // A flipped frame is mirrored within the object's width, which comes from image 0. With width
    // 50, pnt.h 100, offset.h 5 and bounds 0 to 30, the normal rectangle spans 105 to 135; flipped
    // it spans 115 to 145, 5 from the right edge at 150.
    const int dh = o->flippedflag ? o->width + n.pnt.h - n.offset.h - n.bounds.right : n.pnt.h + n.offset.h;
    n.rect = {n.bounds.left + dh, n.bounds.top + dv, n.bounds.right + dh, n.bounds.bottom + dv};
}

void MoveObj(Group*, Object* o, int dx, int dy) {
    o->nw.pnt.h = static_cast<int16_t>(o->nw.pnt.h + dx);
    o->nw.pnt.v = static_cast<int16_t>(o->nw.pnt.v + dy);
    o->changedflag = true;
    ObjPntToRect(o);
}

void ShowObj(Object* o) {
    o->nw.visible = true;
    o->changedflag = true;
}

void HideObj(Object* o) {
    o->nw.visible = false;
    o->changedflag = true;
}

// Tests just the leading quarter of the object: for width 40 at 100 to 140, that is 130 to 140, or
// 100 to 110 when flipped. Edges that merely meet do not count. The area is written even without a
// hit and may then be reversed.
bool CollideObj(const Object* o, const Object* other, RECT* area) {
    RECT r = o->nw.rect;
    const int tail = o->width * 3 / 4;
    if (o->flippedflag) r.right -= tail;
    else r.left += tail;
    const RECT x = Intersect(r, other->nw.rect);
    if (area) *area = x;
    return !Empty(x);
}

// The top bit of a frame word toggles the direction: 0x8005 turns the object round and shows frame
// 5. The flip and the new bounds must both be in place before ObjPntToRect works out the
// rectangle.
void SetAnimFrame(Group*, Object* o, int frame) {
    if (frame & 0x8000) {
        o->flippedflag = !o->flippedflag;
        frame &= 0x7FFF;
    }
    if (o->offset) {
        frame += o->offset;
        // The offset still applies to this frame when its timer has run out; the next one goes
        // without it.
        if (TickCount() >= o->offsettimer) o->offset = 0;
    }
    InfoRec& n = o->nw;
    if (o->images && frame < o->images->count()) {
        const IMAGE& m = o->images->image(frame);
        n.bounds = {m.rect.left, m.rect.top, m.rect.right, m.rect.bottom};
        n.offset = {m.offsetPnt.x, m.offsetPnt.y};
    } else {
        // A frame the images lack gets an empty rectangle, and FishToBuff then draws nothing for
        // it.
        n.bounds = {0, 0, 0, 0};
        n.offset = {};
    }
    ObjPntToRect(o);
    n.frame = frame;
    o->changedflag = true;
}

void SetNextTicks(Object* o) {
    const int k = std::clamp(o->shapetype, 0, kAnimKinds - 1);
    const int action = std::clamp(o->curraction, 0, 8);
    const int lo = animTables.delays[k][2 * action], hi = animTables.delays[k][2 * action + 1];
    int wait;
    if (action == 1) {
        // Agility shortens the created fish's wait: 300 adds (500 - 300) / 50 = 4 ticks to lo.
        // Other kinds wait half of lo rounded up, so 5 gives 3.
        wait = o->shapetype == kCreatedFish ? (500 - game.cafAgility) / 50 + lo : lo - lo / 2;
    } else {
        wait = hi < lo ? lo : lo + crt::rand() % (hi - lo + 1);  // a pair the wrong way round waits its minimum
    }
    o->nextticks = TickCount() + wait;
}

// The object needs a loaded phase list, since its first word is read unchecked. An empty sequence
// keeps the current frame but still sets a wait.
void StartSequence(Group* g, Object* o, int s) {
    const std::vector<uint16_t>& w = *o->phases;
    // The boundaries are words 0 to w0 - 1; the last is the list's end.
    if (s < 0 || s >= static_cast<int>(w[0]) - 1) s = 0;
    o->curraction = s;
    o->currphase = w[static_cast<size_t>(s)];
    o->endphase = w[static_cast<size_t>(s) + 1];
    if (o->currphase < o->endphase) SetAnimFrame(g, o, w[static_cast<size_t>(o->currphase)]);
    SetNextTicks(o);
}

// Returns 0 once the sequence has run out, which tells the caller to start another; 1 means there
// is nothing to do. An object marked killfinished is trashed instead and also returns 1, so no new
// sequence is started on it.
int ContinueSequence(Group* g, Object* o) {
    if (TickCount() < o->nextticks) return 1;
    ++o->currphase;
    if (o->currphase < o->endphase) {
        SetAnimFrame(g, o, (*o->phases)[static_cast<size_t>(o->currphase)]);
        SetNextTicks(o);
        return 1;
    }
    if (o->killfinished) {
        TrashAnimObject(g, o, false);
        return 1;
    }
    return 0;
}

// Shows frame 0 but starts no sequence; that is left to the caller. Returns null for a bad kind, a
// failed load or a full pool.
Object* CreateAnimObject(Group* g, int kind, Point point, bool flipped, bool atEnd) {
    if (kind < 0 || kind >= kAnimKinds) return nullptr;
    if (!LoadAnimFrames(kind)) return nullptr;
    PhaseInfoRec& p = Phases[kind];
    Object* o = NewObject();
    if (!o) {
        // Without this, images loaded just for this object would stay in memory with no user.
        if (p.need == 0) UnloadAnimFrames(kind);
        return nullptr;
    }
    ++p.need;
    AppendObject(g, o, atEnd);
    o->phases = &p.phases;
    o->images = p.images;
    o->nw.visible = true;
    o->nw.pnt = point;
    o->flippedflag = flipped;
    o->shapetype = kind;
    o->hotpoint = animTables.hotpoints[kind];
    // Width and direction must be set before SetAnimFrame, whose rectangle for a flipped object
    // depends on both.
    o->width = p.images->image(0).width;
    SetAnimFrame(g, o, 0);
    o->changedflag = true;
    return o;
}

void TrashAnimObject(Group* g, Object* o, bool dispose) {
    // killflag marks an object whose share of the images is already given back. A second call, as
    // from AnimatorClose, must not lower the count again.
    if (!o->killflag) {
        PhaseInfoRec& p = Phases[static_cast<size_t>(std::clamp(o->shapetype, 0, kAnimKinds - 1))];
        if (--p.need <= 0) {
            p.need = 0;
            UnloadAnimFrames(o->shapetype);
        }
        o->images = nullptr;
    }
    if (dispose) {
        DisposObject(g, o);
        return;
    }
    // Without dispose the object stays in the list, hidden and changed, so that the next
    // AnimatorUpdate erases its last picture and then frees it.
    o->nw.visible = false;
    o->killflag = true;
    o->changedflag = true;
}

// --- Drawing --------------------------------------------------------------------

void RestoreBackground(OFFSCREENBUFFER* buffer, const IMAGE_LIST* bg, const RECT& r) {
    if (!buffer || !bg || bg->count() == 0) return;
    const IMAGE& m = bg->image(0);
    // The copy uses the same coordinates in both pictures, so it is clipped to the smaller of
    // them.
    const RECT c = Intersect(r, {0, 0, std::min<int>(m.rect.right, buffer->width), std::min<int>(m.rect.bottom, buffer->height)});
    if (Empty(c)) return;
    BitBlast(*bg, 0, *buffer, {c.left, c.top, c.right - c.left, 0, c.right - c.left, 0, c.bottom - c.top, c.left, c.top});
}

void FishToBuff(OFFSCREENBUFFER* buffer, const Object* o) {
    const InfoRec& n = o->nw;
    if (!o->images || n.frame < 0 || n.frame >= o->images->count()) return;  // a frame the kind lacks
    const IMAGE& m = o->images->image(n.frame);
    const int bottom = std::min(kScreenHeight, buffer->height);
    if (n.rect.top >= bottom) return;
    const int w = m.rect.right, h = m.rect.bottom;
    // rect marks where the frame's inner rectangle lands, so its own left and top are taken off to
    // place the whole image. If dx is -10 for a 40-wide image, columns 10 to 39 remain.
    const int dx = n.rect.left - m.rect.left, dy = n.rect.top - m.rect.top;
    BlitArea a{0, 0, w, std::max(0, -dx), std::min(w, buffer->width - dx), std::max(0, -dy), std::min(h, bottom - dy), dx, dy};
    if (a.j1 <= a.j0 || a.r1 <= a.r0) return;
    if (o->flippedflag) BitBlastTransFlop(*o->images, n.frame, *buffer, a, 0);
    else BitBlastTrans(*o->images, n.frame, *buffer, a, 0);
}

namespace {

void DrawOverlayPart(OFFSCREENBUFFER* buffer, const IMAGE_LIST* ov, const RECT& at, const RECT& part) {
    if (!ov || ov->count() == 0) return;
    const IMAGE& m = ov->image(0);
    const RECT c = Intersect(part, Intersect(at, {0, 0, buffer->width, std::min(kScreenHeight, buffer->height)}));
    if (Empty(c)) return;
    // The source starts where the part cuts into the overlay: with the overlay at 100 and the part
    // from 120, copying begins at its column 20.
    const int sx = c.left - at.left, sy = c.top - at.top;
    const int w = std::min<int>(c.right - c.left, m.rect.right - sx), h = std::min<int>(c.bottom - c.top, m.rect.bottom - sy);
    if (w <= 0 || h <= 0) return;
    BitBlastTrans(*ov, 0, *buffer, {sx, sy, w, 0, w, 0, h, c.left, c.top}, 0);
}
}  // namespace

// Empties the object list and the overlays, so close a group before reopening it and set its
// overlays afterwards.
void AnimatorOpen(Group* g, RECT rect) {
    *g = Group{};
    g->backgroundvalid = true;
    g->portrect = rect;
    g->bufrect = {0, 0, rect.right - rect.left, rect.bottom - rect.top};
    g->bigbufrect = g->bufrect;
}

void AnimatorClose(Group* g) {
    for (Object* o = g->firstobject; o;) {
        Object* next = o->nextobject;
        TrashAnimObject(g, o, true);
        o = next;
    }
    g->firstobject = g->lastobject = nullptr;
}

// Backgrounds are restored for the whole list before any object is drawn; otherwise one object's
// erasing would cut into another. A restored region loses unchanged objects in it, so pass
// repaintAll when some may lie there. With a null dc the buffer is updated and the change flags
// cleared, but nothing reaches the window.
void AnimatorUpdate(Group* g, OFFSCREENBUFFER* buffer, const IMAGE_LIST* background, HDC dc, bool repaintAll,
                    const RECT* region) {
    if (waitforupdate) {
        waitforupdate = false;
        return;
    }
    if (!g->backgroundvalid || !buffer) return;
    if (region) RestoreBackground(buffer, background, *region);
    const RECT play{0, 0, kScreenWidth, kScreenHeight};
    std::vector<RECT> updates;
    for (Object* o = g->firstobject; o; o = o->nextobject) {
        if (repaintAll) o->changedflag = true;
        if (!o->changedflag) {
            // An unchanged object keeps its area for the overlap test below but adds nothing to
            // the copies.
            o->updater = o->old.rect;
            continue;
        }
        RECT u{0, 0, 0, 0};
        if (o->old.visible) {
            u = o->nw.visible ? Union(o->old.rect, o->nw.rect) : o->old.rect;
            u = Intersect(Grow(u, 1), play);
            RestoreBackground(buffer, background, u);
        } else if (o->nw.visible) {
            // A newly shown object has nothing of its own to erase.
            u = Intersect(o->nw.rect, play);
        }
        o->updater = u;
        if (!Empty(u) && updates.size() < static_cast<size_t>(kMaxObjects)) updates.push_back(u);
    }
    // Unchanged objects touching a changed area may have been partly erased or covered, so they
    // are redrawn too. One pass from back to front is enough: a redrawn object can cover only
    // those after it, and they are tested later.
    for (Object* o = g->firstobject; o; o = o->nextobject) {
        if (o->changedflag || Empty(o->updater)) continue;
        for (Object* p = g->firstobject; p; p = p->nextobject)
            if (p != o && p->changedflag && !Empty(p->updater) && Touch(o->updater, p->updater)) {
                o->changedflag = true;
                break;
            }
    }
    std::vector<Object*> removed;
    for (Object* o = g->firstobject; o; o = o->nextobject) {
        // Killed objects are gathered first, because disposing of one here would wipe the link the
        // loop follows.
        if (o->killflag) removed.push_back(o);
        else if (o->nw.visible && o->changedflag) FishToBuff(buffer, o);
        o->changedflag = false;
        o->old = o->nw;
    }
    for (Object* o : removed) DisposObject(g, o);
    // Overlays lie in front of the objects, so the parts over changed areas are drawn again last.
    for (int i = 0; i < g->backObjs; ++i)
        for (const RECT& u : updates)
            if (Touch(Grow(u, 1), g->backR[static_cast<size_t>(i)]))
                DrawOverlayPart(buffer, g->backImage[static_cast<size_t>(i)], g->backR[static_cast<size_t>(i)], Grow(u, 1));
    const POINT origin{g->portrect.left, g->portrect.top};
    if (region && dc)
        BuffToWind(dc, buffer, region->left, region->top, {origin.x + region->left, origin.y + region->top},
                   region->right - region->left, region->bottom - region->top);
    if (dc) {
        // Joined rectangles can include unchanged pixels, so merging waits until the buffer is
        // complete.
        MergeUpdates(updates);
        for (const RECT& u : updates)
            if (!Empty(u))
                BuffToWind(dc, buffer, u.left, u.top, {origin.x + u.left, origin.y + u.top}, u.right - u.left,
                           u.bottom - u.top);
    }
}

// --- Rectangle lists ----------------------------------------------------------

namespace {
// AddRect fills rect_list and MergeRects builds merge_list from it. ClearRects empties just the
// first, so DrawRects can still copy the merged areas after the new picture is drawn.
std::vector<RECT> rect_list, merge_list;
constexpr size_t kMaxRects = 50;

// Turns inclusive edges into the exclusive ones RestoreBackground takes: right 510 becomes 511,
// while 511 or more becomes 512. The bottom stops at 342 in state 1 and at 320 otherwise.
void RestoreInclusive(OFFSCREENBUFFER* buffer, const IMAGE_LIST* bg, RECT r, int state) {
    if (r.right > 510) r.right = 512;
    else r.right += 1;
    r.bottom = std::min<int>(r.bottom + 1, state == 1 ? 342 : 320);
    RestoreBackground(buffer, bg, r);
}
}  // namespace

void InitRects() {
    rect_list.clear();
    merge_list.clear();
}

void AddRect(const RECT& r) {
    // Equal edges are kept, since they mean one pixel here; only reversed rectangles are dropped.
    if (r.right < r.left || r.bottom < r.top) return;
    if (rect_list.size() < kMaxRects) rect_list.push_back(r);
    else rect_list.back() = Union(rect_list.back(), r);  // the list is full: the last one grows
}

void MergeRects() {
    merge_list.clear();
    std::vector<RECT> work = rect_list;
    // Works from the end, folding a rectangle into the nearest earlier one it touches. The grown
    // one is tested in its turn, so a chain where 2 touches 1 and 1 touches 0 ends as one
    // rectangle.
    for (int i = static_cast<int>(work.size()) - 1; i >= 0; --i) {
        bool merged = false;
        for (int j = i - 1; j >= 0; --j)
            if (Touch(work[static_cast<size_t>(i)], work[static_cast<size_t>(j)])) {
                work[static_cast<size_t>(j)] = Union(work[static_cast<size_t>(j)], work[static_cast<size_t>(i)]);
                merged = true;
                break;
            }
        if (!merged) merge_list.push_back(work[static_cast<size_t>(i)]);
    }
}

void ClearRects(OFFSCREENBUFFER* buffer, const IMAGE_LIST* bg, int state) {
    for (const RECT& r : merge_list) RestoreInclusive(buffer, bg, r, state);
    rect_list.clear();
}

// Restores the rectangles as added, with no need for MergeRects; merge_list is left alone.
void EraseRects(OFFSCREENBUFFER* buffer, const IMAGE_LIST* bg, int state) {
    for (const RECT& r : rect_list) RestoreInclusive(buffer, bg, r, state);
    rect_list.clear();
}

// The added 1 makes inclusive edges into sizes: 10 to 19 is 10 pixels wide.
void DrawRects(HDC dc, const OFFSCREENBUFFER* buffer) {
    for (const RECT& r : merge_list)
        BuffToWind(dc, buffer, r.left, r.top, {r.left, r.top}, r.right - r.left + 1, r.bottom - r.top + 1);
}

int RectCount() { return static_cast<int>(rect_list.size()); }
int MergedCount() { return static_cast<int>(merge_list.size()); }

}  // namespace reef
