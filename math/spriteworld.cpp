/*
 * Keeps the actors of a level, scrolls a view after one of them and paints backdrop and actors
 * into a work buffer that is copied to the window. The buffer covers a part of the world around
 * the view, and a step runs in a fixed order: follow moves the view, the actors update, sortList
 * orders them by layer, then drawActors paints and the result is copied. Draw copies the whole
 * view, DrawFast only the rectangles gathered in dirty_. Actors share cel sets through counted
 * slots and belong to the world once added, which deletes them in Remove.
 */
#include "math/spriteworld.h"

#include <algorithm>

#include "math/backdrop.h"
#include "math/qbllib.h"

namespace frimble {

using namespace win16;

HPALETTE gToScreenPalette{};

namespace {
constexpr int32_t kBandBytes = 65536;
}  // namespace

bool PrepGroup(WorkBuffer& work, const CelRect& sizeRect) {
    const int width = sizeRect.right - sizeRect.left, height = sizeRect.bottom - sizeRect.top;
    // The stride is the width rounded up to a multiple of 8 and must fit 16 bits: 0x7FF8 stays as
    // it is, while one more would round to 0x8000.
    if (width <= 0 || height <= 0 || width > 0x7FF8 || height > 0x7FFF) {
        MessageBox(HWND{}, "work buffer not created", "PrepGroup: Failed", MB_OK);
        work = {};
        return false;
    }
    work.width = static_cast<int16_t>(width);
    work.height = static_cast<int16_t>(height);
    work.stride = static_cast<int16_t>((width + 7) & ~7);
    work.block.assign(static_cast<size_t>(work.stride) * static_cast<size_t>(height), 0);
    work.bits = work.block.data();
    return true;
}

void ToScreen(const Bitmap& work, HWND window, const CelRect& source, const CelRect& target) {
    // Only the buffer's own rows and columns are read; the target moves with
    // any part cut off the source's top or left.
    const CelRect src = Intersect(source, {0, 0, work.width, work.height});
    if (!work.bits || !window || IsEmpty(src)) return;
    const CelRect dst = Moved(target, src.left - source.left, src.top - source.top);
    HDC dc = GetDC(window);
    if (!dc) {
        MessageBox(HWND{}, "ToScreen: no hdc available", "Hey!", MB_OK);
        return;
    }
    // The colour table below holds palette indices, not colours, so the palette has to be selected
    // and realized before the copy.
    if (gToScreenPalette) {
        SelectPalette(dc, gToScreenPalette, FALSE);
        RealizePalette(dc);
    }
    struct {
        BITMAPINFOHEADER header;
        uint16_t indices[256];
    } dib{};
    dib.header.biSize = sizeof(BITMAPINFOHEADER);
    // The bitmap is described as wide as its stride, padding included; the source rectangle keeps
    // the padding off the screen.
    dib.header.biWidth = alignedStride(work.stride);
    dib.header.biHeight = work.height;
    dib.header.biPlanes = 1;
    dib.header.biBitCount = 8;
    for (int i = 0; i < 256; ++i) dib.indices[i] = static_cast<uint16_t>(i);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(&dib);
    const int w = src.right - src.left, h = src.bottom - src.top;
    const int stride = alignedStride(work.stride);
    if (static_cast<int32_t>(stride) * work.height <= kBandBytes) {
        // A positive height means the bottom row comes first in memory, so the source is counted
        // from the bottom: rows 100..150 of a 400-row buffer start at 250. Width and height are
        // equal on both sides, so nothing is stretched.
        StretchDIBits(dc, dst.left, dst.top, w, h, src.left, work.height - src.bottom, w, h, work.bits, info,
                      DIB_PAL_COLORS, SRCCOPY);
    } else {
        // One copy addresses at most 64 KB of pixels: the source goes up in
        // bands of whole rows from its bottom row, each drawn above the last.
        const int rows = kBandBytes / stride;
        const uint8_t* band = work.bits + static_cast<ptrdiff_t>(work.height - src.bottom) * stride;
        int left = h, y = dst.top + h;
        while (left > 0) {
            const int n = std::min(left, rows);
            // Each band is passed as a bitmap of its own, so the header must give its row count
            // and the source row is 0.
            dib.header.biHeight = n;
            y -= n;
            StretchDIBits(dc, dst.left, y, w, n, src.left, 0, w, n, band, info, DIB_PAL_COLORS, SRCCOPY);
            band += static_cast<ptrdiff_t>(n) * stride;
            left -= n;
        }
    }
    ReleaseDC(window, dc);
}

void CRgn::Add(const CelRect& r) {
    // A grown rectangle is not compared with the others again, so two may overlap; that only
    // copies some pixels twice.
    for (size_t i = rects_.size(); i-- > 0;) {
        if (Overlaps(r, rects_[i])) {
            rects_[i] = Union(rects_[i], r);
            return;
        }
    }
    if (rects_.size() < kCapacity) rects_.push_back(r);
    else rects_.back() = Union(rects_.back(), r);
}

CSpriteWorld::CSpriteWorld(HWND window, const CelRect& bufferRect, const CelRect& screenRect) : window_(window) {
    // The size must be known before SetScreenRect, which places the buffer with it through
    // CenterOn and moveBuffer.
    bufferSize_ = Moved(bufferRect, -bufferRect.left, -bufferRect.top);
    buffer_ = bufferSize_;
    SetScreenRect(screenRect);
    PrepGroup(work_, bufferSize_);
    DrawBackdrop(bufferSize_);
}

CSpriteWorld::~CSpriteWorld() {
    while (head_) Remove(head_);
    // The overlay is not in the list, so the loop above does not reach it. The map is let go last,
    // since Remove still clears marks in it.
    if (overlay_) {
        CSprite* o = overlay_;
        overlay_ = nullptr;
        Remove(o);
    }
    if (map_) map_->SetWorld(nullptr);
}

bool CSpriteWorld::loadSlot(CelSetSlot& s, int16_t id) {
    CRsrc acel(makeTag("ACEL"), id), aseq(makeTag("ASEQ"), id);
    // A missing resource is no error: Add then falls back on the caller's cels, without sequences.
    if (!acel.loaded() || !aseq.loaded()) return false;
    auto cels = std::make_unique<CRLE>(id, 0);
    // A damaged cel set ends the game like a missing one.
    if (!cels->ok()) FatalAppExit(0, cels->error().c_str());
    CelTables tables;
    std::string error;
    if (!ParseCelTables(std::vector<uint8_t>(acel.data(), acel.data() + acel.storedSize()),
                        std::vector<uint8_t>(aseq.data(), aseq.data() + aseq.storedSize()), cels->count(), tables,
                        error)) {
        FatalAppExit(0, ("Cel set " + std::to_string(id) + ": " + error).c_str());
        return false;
    }
    s.owned = std::move(cels);
    s.cels = s.owned.get();
    s.tables = std::move(tables);
    s.hasTables = true;
    s.steps = {};
    const int sequences = static_cast<int>(s.tables.sequences.size());
    // Entry k - 1 holds the first step of sequence k. A set with four sequences fills entries 0 to
    // 2, and the others stay 0.
    for (int k = 1; k <= std::min(sequences - 1, 5); ++k) {
        const SequenceEntry& q = s.tables.sequences[static_cast<size_t>(k)];
        if (q.frames <= 0) continue;
        const FrameEntry& f = s.tables.frames[static_cast<size_t>(q.firstFrame)];
        s.steps[static_cast<size_t>(k - 1)] = {f.dy, f.dx};
    }
    return true;
}

void CSpriteWorld::releaseSlot(CelSetSlot& s) {
    // The set is freed with its last actor. Fallback cels are the caller's, so only the pointer is
    // dropped.
    if (--s.uses > 0) return;
    s.uses = 0;
    s.owned.reset();
    s.cels = nullptr;
    s.tables = {};
    s.hasTables = false;
}

CSprite* CSpriteWorld::Add(CSprite* sprite, CRLE* fallbackCels, int x, int y, bool mirrored, int16_t id) {
    CelSetSlot* slot = nullptr;
    // The id is kept in a free slot, so a match counts only while the slot is in use. An actor
    // that finds its id loaded shares that set, and its own fallback cels are ignored.
    for (CelSetSlot& s : slots_)
        if (s.uses && s.id == id) slot = &s;
    if (!slot) {
        for (CelSetSlot& s : slots_) {
            if (s.uses) continue;
            slot = &s;
            slot->id = id;
            if (!loadSlot(s, id)) {
                s.owned.reset();
                s.cels = fallbackCels;
                s.tables = {};
                s.hasTables = false;
            }
            break;
        }
    }
    // With all slots taken the actor comes back unadded, and a null sprite comes back null. Remove
    // still deletes an unadded actor.
    if (!slot) {
        if (sprite) sprite->added = false;
        return sprite;
    }
    if (!sprite) sprite = new CSprite;
    ++spriteCount_;
    ++slot->uses;
    // World and added come before Init, whose MarkMap needs both; link comes after it, as it sorts
    // by the layer Init sets.
    sprite->world = this;
    sprite->added = true;
    sprite->Init(slot, x, y, mirrored);
    link(sprite);
    return sprite;
}

void CSpriteWorld::link(CSprite* s) {
    s->prev = s->next = nullptr;
    if (!head_) {
        head_ = tail_ = s;
        return;
    }
    // The list runs from the highest layer at the head to the lowest at the tail. A newcomer goes
    // behind its equals: 200 added to 300, 200, 100 lands between 200 and 100.
    if (head_->layer < s->layer) {
        s->next = head_;
        head_->prev = s;
        head_ = s;
        return;
    }
    CSprite* at = head_;
    while (at->next && !(at->next->layer < s->layer)) at = at->next;
    s->prev = at;
    s->next = at->next;
    if (at->next) at->next->prev = s;
    else tail_ = s;
    at->next = s;
}

void CSpriteWorld::unlink(CSprite* s) {
    // For an actor that is not in the list this changes nothing, which SetOverlay and Remove rely
    // on.
    if (s->prev) s->prev->next = s->next;
    else if (head_ == s) head_ = s->next;
    if (s->next) s->next->prev = s->prev;
    else if (tail_ == s) tail_ = s->prev;
    s->prev = s->next = nullptr;
}

void CSpriteWorld::Remove(CSprite* sprite) {
    if (!sprite) return;
    if (!sprite->added || sprite->world != this) {
        delete sprite;
        return;
    }
    // Hiding first clears the actor's map cell while its world and slot can still be reached.
    sprite->Hide();
    --spriteCount_;
    if (sprite == overlay_) overlay_ = nullptr;
    else unlink(sprite);
    if (sprite == tracked_) tracked_ = nullptr;
    if (map_) map_->Forget(sprite);
    // The slot is read before the actor is gone and released afterwards, as this may free the
    // cels.
    CelSetSlot* slot = sprite->slot;
    delete sprite;
    if (slot) releaseSlot(*slot);
}

void CSpriteWorld::sortList() {
    if (!head_) return;
    for (CSprite* s = head_->next; s;) {
        CSprite* following = s->next;
        // An insertion sort, cheap because the order changes little from step to step. Only a
        // strictly higher layer moves forward, so equal ones keep their order and do not flicker
        // over each other.
        if (s->prev && s->prev->layer < s->layer) {
            CSprite* before = s->prev;
            while (before->prev && before->prev->layer < s->layer) before = before->prev;
            unlink(s);
            s->next = before;
            s->prev = before->prev;
            if (before->prev) before->prev->next = s;
            else head_ = s;
            before->prev = s;
        }
        s->oldLayer = s->layer;
        s = following;
    }
    head_->oldLayer = head_->layer;
}

void CSpriteWorld::originToBackdrop() {
    if (!backdrop_) return;
    // Brings the left edge into 0..8191, also from below 0: -128 becomes 8064.
    backdrop_->SetOrigin(buffer_.top, ((buffer_.left % kWorldWidth) + kWorldWidth) % kWorldWidth);
}

// The buffer follows the view in steps of 128 x 112.
void CSpriteWorld::moveBuffer() {
    // A view at 300, 250 puts the buffer at 256, 224. The view can thus start up to 127 right of
    // and 111 below the buffer's start, and the buffer has to be larger than the view by that much
    // to hold it.
    const int left = view_.left / 128 * 128, top = view_.top / 112 * 112;
    if (left != buffer_.left || top != buffer_.top) redrawAll_ = true;
    buffer_ = {left, top, left + bufferSize_.right, top + bufferSize_.bottom};
}

namespace {
// The scroll along one axis that brings `at` back inside the follow box
// (near..far from the view's start), in whole 8s, never past 0 or `limit`.
int scrollFor(int at, int start, int end, int near, int far, int limit) {
    // With the view at 400..1040 and a box of 108..532, an actor at 490 is 18 short of 508 and
    // scrolls the view by -16. One at 950 is 18 past 932 and scrolls it by 16, or by what is left
    // before the limit.
    if (start + near > at) return -std::min((start + near - at) & ~7, start);
    if (start + far >= at) return 0;
    const int excess = (at - start - far) & ~7;
    return end < limit - excess ? excess : limit - end;
}
}  // namespace

void CSpriteWorld::follow(bool update) {
    scrollX_ = scrollY_ = 0;
    if (!tracked_) return;
    // The followed actor moves before the view is placed, so the view does not lag a step behind;
    // the update loops of Draw and DrawFast skip it for that reason.
    if (update) tracked_->Update();
    const int x = tracked_->x, y = tracked_->y;
    scrollX_ = scrollFor(x, view_.left, view_.right, margins_.left, margins_.right, kWorldWidth);
    scrollY_ = scrollFor(y, view_.top, view_.bottom, margins_.top, margins_.bottom, kWorldHeight);
    view_ = Moved(view_, scrollX_, scrollY_);
    if (scrollX_ || scrollY_) moveBuffer();
}

void CSpriteWorld::drawActors() {
    // From tail to head, so that higher layers cover lower ones. The neighbour is fetched first
    // because Remove deletes the actor.
    for (CSprite* s = tail_; s;) {
        CSprite* nearer = s->prev;
        if (s->removeMe) {
            Remove(s);
        } else if (!s->visible) {
            s->drawn = {};
            s->dirty = false;
        } else if (Overlaps(s->bounds, view_)) {
            // Cleared beforehand because the actor's Draw sets it only when it really paints.
            s->drawn = {};
            s->Draw(work_);
            s->dirty = false;
        } else {
            s->SaveState();
            s->drawn = {};
            s->dirty = false;
        }
        s = nearer;
    }
    // The overlay comes last and so lies above the other actors whatever its layer.
    if (CSprite* o = overlay_) {
        if (o->removeMe) {
            overlay_ = nullptr;
            o->added = true;
            Remove(o);
        } else if (o->visible && Overlaps(o->bounds, view_)) {
            o->drawn = {};
            o->Draw(work_);
            o->dirty = false;
        } else {
            o->drawn = {};
            o->dirty = false;
        }
    }
}

bool CSpriteWorld::copyClip(const CelRect& clip) {
    const CelRect dst = Intersect(clip, screen_);
    if (IsEmpty(dst)) return false;
    // From window to buffer coordinates: with the screen at 10 and the view 40 into the buffer,
    // window column 50 is buffer column 80.
    const CelRect src = Moved(dst, viewSize_.left + viewDX_ - screen_.left, viewSize_.top + viewDY_ - screen_.top);
    ToScreen(work_, window_, src, dst);
    return true;
}

bool CSpriteWorld::Draw(const CelRect* clip, bool update, bool draw) {
    if (bufferReleased_) return false;
    follow(update);
    if (clip) redrawAll_ = true;
    // The backdrop's origin must match the buffer's new place before anything is painted from it.
    if (redrawAll_) originToBackdrop();
    viewDX_ = view_.left - buffer_.left;
    viewDY_ = view_.top - buffer_.top;
    if (update) {
        if (overlay_) overlay_->Update();
        for (CSprite* s = head_; s; s = s->next)
            if (s != tracked_) s->Update();
        sortList();
    }
    bool copied = false;
    if (draw) {
        DrawBackdrop(Moved(view_, -buffer_.left, -buffer_.top));
        drawActors();
        if (clip) {
            copied = copyClip(*clip);
        } else {
            ToScreen(work_, window_, Moved(viewSize_, viewDX_, viewDY_),
                     Moved(viewSize_, screen_.left, screen_.top));
            copied = true;
        }
    }
    ++frameCount_;
    redrawAll_ = false;
    return copied;
}

void CSpriteWorld::markSpriteDirty(CSprite* s, bool scrolled) {
    const CelRect whole = bufferSize_;
    auto local = [&](const CelRect& r) { return Intersect(Moved(r, -buffer_.left, -buffer_.top), whole); };
    // Where the actor was last drawn, which an owner may have moved it from
    // between steps.
    const CelRect old = IsEmpty(s->drawn) ? s->oldBounds : s->drawn;
    if (scrolled) {
        // The window still shows the actor as it was before the scroll, and that spot now stands
        // for a place further on in the world: scrolled by 8, the pixels of column 500 sit where
        // 508 belongs.
        const CelRect stale = local(Moved(old, scrollX_, scrollY_));
        if (!IsEmpty(stale)) dirty_.Add(stale);
        CelRect under = local(old);
        if (!IsEmpty(under)) DrawBackdrop(under);
        const CelRect now = local(s->bounds);
        if (!IsEmpty(now)) dirty_.Add(now);
        return;
    }
    const bool moved = !IsEmpty(s->drawn) && !(s->drawn == s->bounds);
    // An unchanged actor adds nothing; its pixels on the window are still right.
    if (!s->dirty && s->visible == s->oldVisible && !moved) return;
    CelRect under = local(old);
    if (!IsEmpty(under)) {
        DrawBackdrop(under);
        dirty_.Add(under);
    }
    const CelRect now = Moved(s->bounds, -buffer_.left, -buffer_.top);
    if (!IsEmpty(now)) dirty_.Add(now);
}

bool CSpriteWorld::DrawFast(const CelRect* clip, bool update, bool draw) {
    if (bufferReleased_) return false;
    const bool wasRedraw = redrawAll_;
    follow(update);
    if ((scrollX_ || scrollY_) && redrawAll_ && !wasRedraw) originToBackdrop();
    if (update) {
        const bool scrolled = scrollX_ || scrollY_;
        // The list is emptied only on an update, so a later call that just draws still copies what
        // the last update marked.
        dirty_.Clear();
        if (overlay_) {
            overlay_->Update();
            markSpriteDirty(overlay_, scrolled);
        }
        for (CSprite* s = head_; s; s = s->next)
            if (s != tracked_) s->Update();
        // One rectangle for the whole buffer replaces the marks of the single actors. Otherwise
        // they are marked only now, when all have moved.
        if (redrawAll_) {
            DrawBackdrop(bufferSize_);
            dirty_.Add(bufferSize_);
        } else {
            for (CSprite* s = head_; s; s = s->next) markSpriteDirty(s, scrolled);
        }
        sortList();
    }
    bool copied = false;
    if (draw) {
        viewDX_ = view_.left - buffer_.left;
        viewDY_ = view_.top - buffer_.top;
        if (clip) {
            const CelRect c = Intersect(*clip, bufferSize_);
            if (!IsEmpty(c)) DrawBackdrop(c);
        }
        drawActors();
        if (clip) {
            copied = copyClip(*clip);
        } else {
            const CelRect shown = Moved(view_, -buffer_.left, -buffer_.top);
            const auto& rects = dirty_.rects();
            for (size_t i = rects.size(); i-- > 0;) {
                // The rectangles are in buffer coordinates and may reach beyond the view, so they
                // are cut to it and then shifted to the window.
                const CelRect r = Intersect(rects[i], shown);
                if (IsEmpty(r)) continue;
                ToScreen(work_, window_, r, Moved(r, screen_.left - viewDX_, screen_.top - viewDY_));
                copied = true;
            }
        }
    }
    ++frameCount_;
    redrawAll_ = false;
    return copied;
}

void CSpriteWorld::CenterOn(int x, int y) {
    const int vw = viewSize_.right - viewSize_.left, vh = viewSize_.bottom - viewSize_.top;
    // Rounded down to whole map cells of 16: x 1000 in a view 640 wide gives 680, then 672.
    view_.left = (x - vw / 2) & ~15;
    view_.right = view_.left + vw;
    view_.top = (y - vh / 2) & ~15;
    view_.bottom = view_.top + vh;
    moveBuffer();
    int top = 108, bottom = 108;
    if (gSpriteHooks.highestLevel && gSpriteHooks.highestLevel() >= 9) {
        top = BlandMode() ? 122 : 202;
        bottom = 15;
    }
    SetMargins(108, top, 108, bottom);
    if (backdrop_ && redrawAll_) originToBackdrop();
    redrawAll_ = true;
}

void CSpriteWorld::SetMargins(int left, int top, int right, int bottom) {
    // Right and bottom come in as distances from the far edges but are stored from the view's
    // start, as scrollFor wants them: 108 in a view 640 wide becomes 532.
    margins_ = {left, top, viewSize_.right - viewSize_.left - right, viewSize_.bottom - viewSize_.top - bottom};
}

void CSpriteWorld::SetScreenRect(const CelRect& rect) {
    const int oldHalfW = (view_.right - view_.left) / 2, oldHalfH = (view_.bottom - view_.top) / 2;
    screen_ = rect;
    viewSize_ = Moved(rect, -rect.left, -rect.top);
    const int halfW = viewSize_.right / 2, halfH = viewSize_.bottom / 2;
    // Keeps the old centre where it can, but not so near the start that the view would begin
    // before 0; the backdrop's far edges limit it next.
    int cx = std::max(view_.left + oldHalfW, halfW), cy = std::max(view_.top + oldHalfH, halfH);
    if (backdrop_) {
        if (cx + halfW > backdrop_->width()) cx = backdrop_->width() - halfW;
        if (cy + halfH > backdrop_->height()) cy = backdrop_->height() - halfH;
    }
    CenterOn(cx, cy);
}

void CSpriteWorld::SetBackdrop(CBackGnd* backdrop) {
    backdrop_ = backdrop;
    if (!backdrop_) return;
    backdrop_->SetOrigin(buffer_.top, buffer_.left);
    DrawBackdrop(bufferSize_);
}

// The rectangle is in buffer coordinates and passed by value, so the backdrop gets a pointer to a
// copy and not to bufferSize_.
void CSpriteWorld::DrawBackdrop(CelRect rect) {
    if (backdrop_ && work_.bits) backdrop_->Draw(work_, &rect);
}

void CSpriteWorld::SetMap(MapCells* map) {
    map_ = map;
    if (map_) map_->SetWorld(this);
}

void CSpriteWorld::SetOverlay(CSprite* sprite) {
    if (overlay_ && overlay_ != sprite) {
        // Back at the head, the next draw removes it.
        CSprite* old = overlay_;
        old->removeMe = true;
        old->prev = nullptr;
        old->next = head_;
        if (head_) head_->prev = old;
        else tail_ = old;
        head_ = old;
    }
    overlay_ = sprite;
    if (!sprite) return;
    // A move by nothing places the bounds anew from the current position, before they are compared
    // with the view.
    sprite->MoveBy(0, 0);
    // An actor that came through Add is in the list and would otherwise be updated and drawn
    // twice.
    unlink(sprite);
    const CelRect& b = sprite->bounds;
    int dx = 0, dy = 0;
    // The extra 15 makes up for CenterOn rounding down to 16. With a view of 0..640 and a right
    // edge at 700, dx is 75, the view starts at 64 and ends at 704, so the overlay fits.
    if (b.left < view_.left) dx = b.left - view_.left - 31;
    else if (b.right - view_.right + 15 > 0) dx = b.right - view_.right + 15;
    if (b.top < view_.top) dy = b.top - view_.top - 31;
    else if (b.bottom - view_.bottom + 15 > 0) dy = b.bottom - view_.bottom + 15;
    if (dx || dy) CenterOn(dx + (view_.left + view_.right) / 2, dy + (view_.top + view_.bottom) / 2);
}

void CSpriteWorld::ReleaseWorkBuffer() {
    if (bufferReleased_) return;
    // Gives the pixels back; until RestoreWorkBuffer both drawing calls return false at once.
    work_ = {};
    bufferReleased_ = true;
}

void CSpriteWorld::RestoreWorkBuffer() {
    if (!bufferReleased_) return;
    PrepGroup(work_, bufferSize_);
    bufferReleased_ = false;
    // The new buffer is filled with zeros, so the next step has to paint it all again.
    redrawAll_ = true;
}

}  // namespace frimble
