// The sprite world of a pane: an 8-bit bottom-up work buffer holding a part
// of the world, a backdrop painted under the actors, the actors sorted by
// layer, the cel sets they share, a view that follows one actor over the
// level, and the copy of the view (or of the changed rectangles) into the
// pane's window.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "math/blitters.h"
#include "math/sprite.h"
#include "platform/win16/windows.h"

namespace frimble {

class CBackGnd;

constexpr int kWorldSlots = 40;

// A work buffer: the pixels, bottom row first, stride the width raised to a
// multiple of 8.
struct WorkBuffer : Bitmap {
    std::vector<uint8_t> block;
};

// Makes a work buffer of sizeRect's size, zero-filled.
bool PrepGroup(WorkBuffer& work, const CelRect& sizeRect);
// Copies srcRect of a bottom-up buffer (buffer coordinates) into the window
// at (dst.left, dst.top) through the game palette.
void ToScreen(const Bitmap& work, win16::HWND window, const CelRect& src, const CelRect& dst);
// The palette ToScreen selects (the shell's game palette).
extern win16::HPALETTE gToScreenPalette;

// The changed rectangles of one fast draw; overlapping ones merge.
class CRgn {
public:
    static constexpr size_t kCapacity = 100;
    void Clear() { rects_.clear(); }
    // Merges r into the first stored rectangle (from the last) that it
    // overlaps, else appends it; a full list merges it into the last one.
    void Add(const CelRect& r);
    const std::vector<CelRect>& rects() const { return rects_; }

private:
    std::vector<CelRect> rects_;
};

class CSpriteWorld {
public:
    // A world whose buffer holds bufferRect's size, shown at screenRect of
    // `window`, with 40 cel-set slots.
    CSpriteWorld(win16::HWND window, const CelRect& bufferRect, const CelRect& screenRect);
    ~CSpriteWorld();
    CSpriteWorld(const CSpriteWorld&) = delete;
    CSpriteWorld& operator=(const CSpriteWorld&) = delete;

    // Adds an actor of cel set `id` (a plain CSprite when sprite is null) at
    // (x, y). With no slot free the actor is not added: it comes back with
    // `added` false (and the caller keeps it; Remove deletes it). The world
    // owns every added actor.
    CSprite* Add(CSprite* sprite, CRLE* fallbackCels, int x, int y, bool mirrored, int16_t id);
    // Hides, unlinks and deletes the actor, and frees its slot when it was
    // the last of its id.
    void Remove(CSprite* sprite);
    // update: every actor takes its step; draw: compose and copy. clip (pane
    // coordinates) is the area a paint asks for. True when something was copied.
    bool Draw(const CelRect* clip, bool update, bool draw);
    // The faster-graphics path: only the changed rectangles are repainted and copied.
    bool DrawFast(const CelRect* clip, bool update, bool draw);

    void CenterOn(int x, int y);
    void SetScreenRect(const CelRect& rect);
    void SetMargins(int left, int top, int right, int bottom);
    // Hands the backdrop the buffer's origin and paints the whole buffer with it.
    void SetBackdrop(CBackGnd* backdrop);
    void DrawBackdrop(CelRect rect);
    void SetMap(MapCells* map);
    // One actor drawn above the listed ones, kept out of the list.
    void SetOverlay(CSprite* sprite);
    void SetTracked(CSprite* sprite) { tracked_ = sprite; }
    void ReleaseWorkBuffer();
    void RestoreWorkBuffer();
    void SetWindow(win16::HWND window) { window_ = window; }

    MapCells* map() const { return map_; }
    const CelRect& view() const { return view_; }
    const CelRect& buffer() const { return buffer_; }
    const CelRect& screen() const { return screen_; }
    const CelRect& margins() const { return margins_; }
    const WorkBuffer& work() const { return work_; }
    CSprite* head() const { return head_; }
    CSprite* tail() const { return tail_; }
    CSprite* overlay() const { return overlay_; }
    CBackGnd* backdrop() const { return backdrop_; }
    uint32_t frameCount() const { return frameCount_; }
    int spriteCount() const { return spriteCount_; }
    const CelSetSlot& slot(int k) const { return slots_[static_cast<size_t>(k)]; }
    const CRgn& dirtyList() const { return dirty_; }
    bool redrawAll() const { return redrawAll_; }

private:
    bool loadSlot(CelSetSlot& slot, int16_t id);
    void releaseSlot(CelSetSlot& slot);
    void link(CSprite* s);
    void unlink(CSprite* s);
    void sortList();
    void follow(bool update);
    void moveBuffer();
    void originToBackdrop();
    void drawActors();
    void markSpriteDirty(CSprite* s, bool scrolled);
    bool copyClip(const CelRect& clip);

    win16::HWND window_{};
    CSprite* head_ = nullptr;
    CSprite* tail_ = nullptr;
    CSprite* tracked_ = nullptr;
    CSprite* overlay_ = nullptr;
    MapCells* map_ = nullptr;
    CelRect buffer_, view_, screen_;
    CBackGnd* backdrop_ = nullptr;
    CRgn dirty_;
    WorkBuffer work_;
    std::array<CelSetSlot, kWorldSlots> slots_;
    CelRect bufferSize_, viewSize_, margins_;
    uint32_t frameCount_ = 0;
    int spriteCount_ = 0;
    bool bufferReleased_ = false;
    bool redrawAll_ = false;
    int scrollX_ = 0, scrollY_ = 0;
    int viewDX_ = 0, viewDY_ = 0;
};

}  // namespace frimble
