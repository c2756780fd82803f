/*
 * Keeps a doubly linked display list and, for a sprite in it, the cel, rectangle and visibility
 * that decide what is drawn. A sprite's rectangle starts at its position less its hot spot;
 * setting an image, shifting and placing all keep that relation. Changes only set the dirty flag,
 * which the stage's next update reads to erase and redraw.
 */
#include "trail/engine/sprite.h"

#include "trail/engine/celsource.h"
#include "trail/engine/picture.h"
#include "trail/engine/stage.h"

namespace trail {

void LinkedList::append(ListNode* node) {
    node->prev = last;
    node->next = nullptr;
    if (last)
        last->next = node;
    else
        first = node;
    last = node;
    ++count;
}

// The head or tail moves only when the node really is that end. Clearing the links at the end lets
// the node be linked in again.
void LinkedList::remove(ListNode* node) {
    if (node->prev)
        node->prev->next = node->next;
    else if (first == node)
        first = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else if (last == node)
        last = node->prev;
    node->prev = node->next = nullptr;
    if (count > 0) --count;
}

// Both nodes must be in this list. Removal comes first, so the target's links are read without the
// node: with A B C, moving C before B gives A C B. The final increment makes up for the one remove
// took off.
void LinkedList::moveBefore(ListNode* node, ListNode* target) {
    if (!target || target == node) return;
    remove(node);
    node->next = target;
    node->prev = target->prev;
    if (target->prev)
        target->prev->next = node;
    else
        first = node;
    target->prev = node;
    ++count;
}

void LinkedList::moveAfter(ListNode* node, ListNode* target) {
    if (!target || target == node) return;
    remove(node);
    node->prev = target;
    node->next = target->next;
    if (target->next)
        target->next->prev = node;
    else
        last = node;
    target->next = node;
    ++count;
}

Sprite::Sprite(Stage* s, CelSource* source) : celSource(source), stage(s) {
    if (celSource) setImage(0, 0, 0);
    if (stage) stage->addSprite(this);
}

bool Sprite::intersects(const Sprite& other) const {
    Rect r;
    return Rect::intersect(bounds, other.bounds, r);
}

void Sprite::draw(Picture& picture) {
    if (visible && celSource) celSource->drawCel(picture, Point(bounds.left, bounds.top), cel, 0, mirrored != 0);
}

// Dirty makes the next update restore the background where the sprite was last shown.
void Sprite::hide() {
    visible = 0;
    dirty = 1;
}

void Sprite::show() {
    visible = 1;
    dirty = 1;
}

void Sprite::setImage(int16_t c, int16_t hotH, int16_t hotV) {
    cel = c;
    hotSpot = Point(hotH, hotV);
    Point size = celSource ? celSource->celSize(c) : Point();
    // With position (100, 50), hot spot (10, 20) and a cel 40 wide and 30 high, the rectangle runs
    // from 90 to 130 across and 30 to 60 down.
    const int16_t top = static_cast<int16_t>(position.v - hotV), left = static_cast<int16_t>(position.h - hotH);
    bounds = Rect(top, left, static_cast<int16_t>(top + size.v), static_cast<int16_t>(left + size.h));
    dirty = 1;
}

void Sprite::moveBy(int16_t dh, int16_t dv) {
    bounds.left = static_cast<int16_t>(bounds.left + dh);
    bounds.right = static_cast<int16_t>(bounds.right + dh);
    position.h = static_cast<int16_t>(position.h + dh);
    bounds.top = static_cast<int16_t>(bounds.top + dv);
    bounds.bottom = static_cast<int16_t>(bounds.bottom + dv);
    position.v = static_cast<int16_t>(position.v + dv);
    if (dh || dv) dirty = 1;
}

// The size comes from the old rectangle, so the cel source is not asked again. Unlike moveBy, this
// marks the sprite dirty even when it stays put.
void Sprite::moveTo(int16_t h, int16_t v) {
    position = Point(h, v);
    const int16_t height = static_cast<int16_t>(bounds.bottom - bounds.top);
    const int16_t width = static_cast<int16_t>(bounds.right - bounds.left);
    bounds.top = static_cast<int16_t>(v - hotSpot.v);
    bounds.left = static_cast<int16_t>(h - hotSpot.h);
    bounds.bottom = static_cast<int16_t>(bounds.top + height);
    bounds.right = static_cast<int16_t>(bounds.left + width);
    dirty = 1;
}

// Pixel value 0 counts as a miss, so a point can lie inside the rectangle and still not hit.
bool Sprite::hitTest(const Point& point) {
    if (!celSource) return false;
    Point size = celSource->celSize(cel);
    Rect r(0, 0, size.v, size.h);
    Picture* pic = celSource->celPicture(cel, r);
    if (!pic) return false;
    uint8_t* pixels = pic->lockPixels();
    if (!pixels) return false;
    const int y = point.v - bounds.top;
    int x = point.h - bounds.left;
    // A mirrored cel is tested where its pixel is shown.
    if (mirrored) x = (r.right - r.left) - 1 - x;
    const int32_t offset = static_cast<int32_t>(pic->rowLength) * y + x;
    const int32_t limit = static_cast<int32_t>(r.bottom) * r.right;
    const int32_t held = static_cast<int32_t>(pic->rowLength) * pic->blockRows();
    // The sign and limit tests must come before the pixel read, and the read before the unlock.
    bool hit = x >= 0 && y >= 0 && offset < limit && offset < held && pixels[offset] != 0;
    pic->unlockPixels();
    return hit;
}

// With now set and a stage present, the sprite is deleted before this returns, so the caller must
// not touch it again. Without a stage only the flag is set.
void Sprite::dispose(bool now) {
    if (now && stage)
        stage->removeSprite(this);
    else
        disposePending = 1;
}

}  // namespace trail
