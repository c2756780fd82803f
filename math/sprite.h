// The actor base class: a figure of a sprite world that shares a cel set with
// the other actors of its id, plays its sequences frame by frame on the game
// clock, steers towards a target in eight headings and marks the level-map
// cell it stands on.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "math/blitters.h"
#include "math/celset.h"

namespace frimble {

class CSpriteWorld;
class CSprite;

// The size of the level world: 512 x 56 map cells of 16 x 16.
constexpr int kWorldWidth = 8192;
constexpr int kWorldHeight = 896;

// Rectangles of the sprite world: {left, top, right, bottom}, right and
// bottom exclusive.
inline bool Overlaps(const CelRect& a, const CelRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
inline bool IsEmpty(const CelRect& r) { return r.left >= r.right || r.top >= r.bottom; }
CelRect Intersect(const CelRect& a, const CelRect& b);
CelRect Union(const CelRect& a, const CelRect& b);
inline CelRect Moved(const CelRect& r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }
inline bool operator==(const CelRect& a, const CelRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The level map as the actors see it: the code of a cell, and the code a move
// from one world point to another would meet (0 within one cell, 255 outside).
class MapCells {
public:
    virtual ~MapCells() = default;
    virtual int CellAt(int fromX, int fromY, int toX, int toY) const = 0;
    virtual int Code(int x, int y) const = 0;
    virtual void SetCode(int x, int y, int code) = 0;
    virtual void SetWorld(CSpriteWorld* world) = 0;
    // The world is deleting an actor: the map lets go of it.
    virtual void Forget(CSprite* /*actor*/) {}
};

// One cel set loaded for the actors of a world: its images, hot spots and
// sequences, shared by every actor of the id.
struct CelSetSlot {
    CRLE* cels = nullptr;  // the slot's own set, or the caller's fallback
    std::unique_ptr<CRLE> owned;
    CelTables tables;
    bool hasTables = false;  // false when 'ACEL' or 'ASEQ' could not be loaded
    int16_t id = 0;
    int uses = 0;  // 0: free
    struct Step {
        int dy = 0, dx = 0;
    };
    std::array<Step, 5> steps{};  // first frame's step of sequences 1..5
};

// What actors and worlds ask of the game around them; the shell fills it in.
struct SpriteHooks {
    int32_t (*gameClock)() = nullptr;                   // game-clock ticks
    uint32_t (*milliseconds)() = nullptr;               // the system's millisecond count
    void (*playSound)(int16_t id, int priority) = nullptr;  // the current scene's effects
    int (*highestLevel)() = nullptr;                    // the game record's highest level
};
extern SpriteHooks gSpriteHooks;

// Headings: 1 up, 2 up-right, 3 right, 4 down-right, 5 down, -2 up-left,
// -3 left, -4 down-left, -5 down (mirrored).
class CSprite {
public:
    CSprite();
    virtual ~CSprite();

    virtual void Init(CelSetSlot* slot, int x, int y, bool mirrored);
    // The map code of the cell a step in `heading` would enter.
    virtual int TestMove(int heading);
    // One step of animation and movement.
    virtual void Update();
    // Draws the current cel into the work buffer, clipped to it.
    virtual void Draw(const Bitmap& work);
    virtual void MarkMap();
    virtual void Turn(int& heading, bool clockwise);
    virtual void SetTarget(int x, int y);
    virtual void SetSequence(int n);
    virtual int Click(int /*v*/, int /*h*/, int /*keys*/) { return 0; }

    void MoveBy(int dx, int dy);
    void NextFrame(int index);
    void SaveState();
    void Show();
    void Hide();
    void ClearQueue() { queue.fill(0); }
    // Plays sequence n after the current one (and any already queued).
    bool Queue(int n);
    bool Contains(int px, int py) const {
        return px >= bounds.left && px < bounds.right && py >= bounds.top && py < bounds.bottom;
    }
    int16_t id() const { return slot ? slot->id : 0; }

    CSpriteWorld* world = nullptr;
    CelSetSlot* slot = nullptr;
    CSprite* prev = nullptr;
    CSprite* next = nullptr;
    CelRect oldBounds, bounds;
    CelRect oldSize, size;
    CelRect drawn;  // where the actor was last drawn into the buffer (world coordinates); empty when not
    int oldY = 0, oldX = 0, y = 0, x = 0;
    int targetY = 0, targetX = 0;
    int32_t nextTime = 0;
    int oldLayer = 0, layer = 0;
    bool oldVisible = false, visible = false;
    int frame = 0;
    bool hidden = false;
    bool mirrored = false;
    int cel = -1;
    int nextFrame = 0;
    int lastFrame = 0;
    bool dirty = false;
    bool removeMe = false;
    int sequence = -1;
    std::array<int16_t, 10> queue{};
    int heading = 0;
    int detour = 0;
    int turnWise = 0;
    int speed = 5;
    int under = 0;
    int soundPriority = 9;
    bool added = false;  // false when the world had no slot for it

protected:
    const FrameEntry* frameAt(int index) const;
    const SequenceEntry* sequenceAt(int n) const;
    // The step a walk in `heading` takes next: the coming frame's when the
    // heading is playing, else the slot's step of that heading.
    void stepOf(int heading, int& dx, int& dy) const;
    void placeBounds();
};

// The game clock and the millisecond count through the hooks (0 without).
int32_t SpriteClock();
uint32_t SpriteMilliseconds();
// True in the faster-graphics mode.
bool BlandMode();

}  // namespace frimble
