// Sprites and the display list they form: a cel of a cel source shown at a
// position, with a hot spot, a mirror flag and a visibility flag, remembering
// how it looked when last drawn so that the stage redraws exactly what changed.
#pragma once

#include <cstdint>

#include "trail/engine/foundation.h"

namespace trail {

class CelSource;
class Picture;
class Stage;

class ListNode : public RootObject {
public:
    ListNode* prev = nullptr;
    ListNode* next = nullptr;
};

// A doubly linked list that does not own its nodes.
class LinkedList : public ListNode {
public:
    ~LinkedList() override { first = last = nullptr, count = 0; }
    void append(ListNode* node);
    void moveBefore(ListNode* node, ListNode* target);
    void moveAfter(ListNode* node, ListNode* target);
    void remove(ListNode* node);

    ListNode* first = nullptr;
    ListNode* last = nullptr;
    uint16_t count = 0;
};

class Sprite : public ListNode {
public:
    Sprite(Stage* stage, CelSource* source);
    ~Sprite() override = default;

    virtual bool intersects(const Sprite& other) const;
    virtual void draw(Picture& picture);
    virtual void hide();
    virtual void show();
    virtual void setImage(int16_t cel, int16_t hotH, int16_t hotV);
    virtual void tick() {}
    virtual void moveBy(int16_t dh, int16_t dv);
    virtual void moveTo(int16_t h, int16_t v);
    virtual bool hitTest(const Point& point);

    // Now: removed and deleted at once; otherwise at the end of the next update.
    void dispose(bool now);

    Rect bounds;
    Point hotSpot;
    Point position;
    int16_t visible = 1;
    int16_t cel = 0;
    uint8_t mirrored = 0;
    int16_t spare = 0;
    Rect lastBounds;
    Point lastHotSpot;
    Point lastPosition;
    int16_t lastVisible = 0;
    int16_t lastCel = 0;
    uint8_t lastMirrored = 0;
    int16_t lastSpare = 0;
    uint8_t dirty = 0;
    uint8_t overlapped = 0;
    uint32_t id = 0;
    CelSource* celSource = nullptr;
    Stage* stage = nullptr;
    uint8_t disposePending = 0;
};

}  // namespace trail
