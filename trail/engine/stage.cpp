/*
 * Redraws a display list into an off-screen picture and copies the changed rectangles to a port.
 * An update ticks the sprites, restores the background where dirty ones last stood, marks clean
 * sprites that this damaged, draws, copies and finally deletes the disposed. The steps share the
 * sprites' dirty and overlapped flags and their last-drawn state, so their order matters.
 * Rectangles stay in stage coordinates until the copy adds the origin.
 */
#include "trail/engine/stage.h"

#include <algorithm>

#include "trail/engine/celsource.h"
#include "trail/engine/port.h"

namespace trail {

Stage* gMainStage = nullptr;

Stage::Stage(Rect& rect, PaletteHandle* /*palette*/) {
    placement = rect;
    origin = Point(rect.left, rect.top);
    // The placement and origin must be taken before this overwrites the caller's rectangle. Top
    // 20, left 10, bottom 220, right 330 becomes (0, 0, 200, 320) with origin (10, 20).
    rect = Rect(0, 0, static_cast<int16_t>(rect.bottom - rect.top), static_cast<int16_t>(rect.right - rect.left));
    area = rect;
    clip = rect;
    offscreen = std::make_unique<Picture>(area, 8, 0);
    drawnRegion = std::make_unique<RectRegion>();
    erasedRegion = std::make_unique<RectRegion>();
    sprites = new LinkedList();
}

Stage::~Stage() {
    offscreen.reset();
    removeAll();
    // A screen may have put its own list back by hand: delete each list once.
    std::sort(keptSprites.begin(), keptSprites.end());
    // Only neighbouring duplicates are dropped, hence the sort first.
    keptSprites.erase(std::unique(keptSprites.begin(), keptSprites.end()), keptSprites.end());
    for (LinkedList* list : keptSprites)
        if (list != sprites) delete list;
    delete sprites;
}

void Stage::restoreBackground(const Rect& rect) {
    Rect r;
    Picture* bg = background ? background->picture(r) : nullptr;
    if (bg) offscreen->copyFrom(*bg, rect, rect, 0, nullptr);
}

// Uses the last-drawn rectangle, not the current one, because that is where the old pixels are. A
// sprite not shown last time has nothing to erase.
void Stage::eraseDirty(RectRegion& erased) {
    for (ListNode* n = sprites->first; n; n = n->next) {
        Sprite* s = static_cast<Sprite*>(n);
        Rect r;
        if (s->dirty && s->lastVisible && Rect::intersect(s->lastBounds, offscreen->bounds, r)) erased.add(r);
    }
    for (int i = 0; i < erased.count(); ++i) restoreBackground(erased.rectAt(i));
}

// Restoring the background also wipes parts of clean sprites standing there; the flag gets them
// drawn again without calling them changed.
void Stage::markOverlapping(RectRegion& erased) {
    for (ListNode* n = sprites->first; n; n = n->next) {
        Sprite* s = static_cast<Sprite*>(n);
        if (!s->dirty && s->visible && erased.intersectsAny(s->bounds)) s->overlapped = 1;
    }
}

void Stage::copyRegionToPort(Port& port, RectRegion& region) {
    if (!offscreen->lockPixels()) return;
    for (int i = 0; i < region.count(); ++i) {
        Rect r = region.rectAt(i);
        Rect d(static_cast<int16_t>(r.top + origin.v), static_cast<int16_t>(r.left + origin.h),
               static_cast<int16_t>(r.bottom + origin.v), static_cast<int16_t>(r.right + origin.h));
        if (offscreen->hasPixels) port.drawPicture(*offscreen, r, d, 0);
    }
    offscreen->unlockPixels();
}

// Draws from first to last, so later sprites land on top. An overlapped sprite adds no rectangle,
// since the dirty sprite that caused the erasing already covers that area.
void Stage::drawDirty(RectRegion& drawn) {
    for (ListNode* n = sprites->first; n; n = n->next) {
        Sprite* s = static_cast<Sprite*>(n);
        if (s->visible && (s->dirty || s->overlapped)) s->draw(*offscreen);
        if (s->dirty) {
            Rect changed;
            // A move from 10–50 to 14–54 across yields one rectangle, 10–54, which carries both
            // the erased and the new pixels to the port.
            if (s->visible && s->lastVisible)
                changed = Rect::unite(s->bounds, s->lastBounds);
            else if (s->lastVisible)
                changed = s->lastBounds;
            else if (s->visible)
                changed = s->bounds;
            Rect r;
            if (!changed.isEmpty() && Rect::intersect(changed, offscreen->bounds, r)) drawn.add(r);
        }
    }
    // The last-drawn state is overwritten only once the changed rectangles have been built from
    // it; the next erase relies on it.
    for (ListNode* n = sprites->first; n; n = n->next) {
        Sprite* s = static_cast<Sprite*>(n);
        s->dirty = 0;
        s->overlapped = 0;
        s->lastBounds = s->bounds;
        s->lastHotSpot = s->hotSpot;
        s->lastPosition = s->position;
        s->lastVisible = s->visible;
        s->lastCel = s->cel;
        s->lastMirrored = s->mirrored;
        s->lastSpare = s->spare;
    }
}

// A tick must not delete the following sprite at once, as its pointer is already held; a deferred
// dispose is fine.
void Stage::tickAll() {
    for (ListNode* n = sprites->first; n;) {
        ListNode* next = n->next;  // a tick may reorder the list
        static_cast<Sprite*>(n)->tick();
        n = next;
    }
}

void Stage::update(Port* port, bool animate) {
    if (animate) tickAll();
    erasedRegion->clear();
    eraseDirty(*erasedRegion);
    markOverlapping(*erasedRegion);
    drawnRegion->clear();
    drawDirty(*drawnRegion);
    // Without a port or animation the off-screen picture is still brought up to date and the flags
    // cleared, so later updates do not offer these rectangles again.
    if (port && animate) copyRegionToPort(*port, *drawnRegion);
    // Deleting a sprite erases nothing. One hidden before its deferred dispose has had its
    // background restored by now.
    removeDisposed();
}

// The copy covers sprites already drawn off-screen and marks none dirty; markAllDirty gets them
// drawn again. The source is not owned and must outlive its use here.
void Stage::setBackground(CelSource* source) {
    background = source;
    Rect r;
    Picture* bg = source ? source->picture(r) : nullptr;
    if (bg) offscreen->copyFrom(*bg, area, area, 0, &clip);
}

Sprite* Stage::firstSprite() { return static_cast<Sprite*>(sprites->first); }

// With duplicate ids the one nearest the front of the list wins. Ids start at 0, so searching for
// 0 finds the first sprite never given one.
Sprite* Stage::findSprite(uint32_t id) {
    for (ListNode* n = sprites->first; n; n = n->next)
        if (static_cast<Sprite*>(n)->id == id) return static_cast<Sprite*>(n);
    return nullptr;
}

// Walks from last to first, so the topmost sprite is tried first. The rectangle test spares the
// pixel lookup, and a miss on a 0 pixel falls through to sprites below.
Sprite* Stage::spriteAt(const Point& point) {
    for (ListNode* n = sprites->last; n; n = n->prev) {
        Sprite* s = static_cast<Sprite*>(n);
        const Rect& b = s->bounds;
        if (b.left <= point.h && point.h <= b.right && b.top <= point.v && point.v <= b.bottom && s->hitTest(point))
            return s;
    }
    return nullptr;
}

void Stage::addSprite(Sprite* sprite) { sprites->append(sprite); }

// The sprite must be in the current list, not one put aside, whose ends would keep pointing at it.
// Unlinking reads its links, so it precedes the delete.
void Stage::removeSprite(Sprite* sprite) {
    sprites->remove(sprite);
    delete sprite;
}

void Stage::markAllDirty() {
    for (ListNode* n = sprites->first; n; n = n->next) static_cast<Sprite*>(n)->dirty = 1;
}

void Stage::removeAll() {
    while (sprites->first) removeSprite(static_cast<Sprite*>(sprites->first));
}

void Stage::removeDisposed() {
    for (ListNode* n = sprites->first; n;) {
        ListNode* next = n->next;
        if (static_cast<Sprite*>(n)->disposePending) removeSprite(static_cast<Sprite*>(n));
        n = next;
    }
}

void Stage::pushLayer() {
    keptSprites.push_back(sprites);
    sprites = new LinkedList();
}

// Only the list object is deleted, not sprites left in it, so empty the layer with removeAll
// first. With nothing put aside, the current list stays.
void Stage::popLayer() {
    if (keptSprites.empty()) return;
    delete sprites;
    sprites = keptSprites.back();
    keptSprites.pop_back();
}

// Draws into the background picture itself, so later restores bring the stamp back. The off-screen
// picture is not touched here.
void Stage::stampSprite(Sprite& sprite) {
    Rect r;
    Picture* bg = background ? background->picture(r) : nullptr;
    if (bg) sprite.draw(*bg);
}

void Stage::mirrorBackground(CelSource* source) {
    Rect r;
    Picture* pic = source ? source->picture(r) : nullptr;
    if (pic) {
        uint8_t* px = pic->lockPixels();
        if (px) {
            // Each row is reversed over the picture's width: the padding at
            // the end of a row stays where it is, so the image does not shift.
            const int w = pic->width();
            for (int y = 0; y < pic->height(); ++y) {
                uint8_t* row = px + static_cast<ptrdiff_t>(y) * pic->rowLength;
                std::reverse(row, row + w);
            }
            pic->unlockPixels();
        }
    }
    // Must follow the reversal, as it copies the pixels off-screen. A second call on the same
    // picture turns it back.
    setBackground(source);
}

}  // namespace trail
