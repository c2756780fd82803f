// Invalid areas, WM_PAINT and the device contexts of windows. A window's
// update area is a region in client coordinates: two far-apart invalid
// spots repaint only themselves, though BeginPaint's rectangle is their
// bounding box.
#include "platform/win16/user.h"

namespace win16 {
namespace detail {

namespace {

// Adds an area (client coordinates, already inside the client) to a
// window's update region, and the parts of its children under it to theirs.
void invalidateArea(Window& w, const Rects& area, bool erase, bool withChildren) {
    if (!area.empty()) {
        w.update = rectsOr(w.update, area);
        w.hasUpdate = true;
        if (erase) w.erase = true;
    }
    if (!withChildren || area.empty()) return;
    // Children under the area are painted again too (they share its pixels).
    RECT c = clientScreenRect(w);
    Rects screen = rectsOffset(area, c.left, c.top);
    for (HWND ch : w.children) {
        Window* k = win(ch);
        if (!k || !(k->style & WS_VISIBLE)) continue;
        Rects part = rectsClip(screen, windowScreenRect(*k));
        if (part.empty()) continue;
        RECT kc = clientScreenRect(*k);
        Rects inClient = rectsClip(part, kc);
        if (!rectsEqual(inClient, part)) k->frameDirty = true;
        if (inClient.empty()) continue;
        invalidateArea(*k, rectsOffset(inClient, -kc.left, -kc.top), erase, true);
    }
}

RECT clientBounds(const Window& w) {
    RECT c = clientScreenRect(w);
    return RECT{0, 0, c.right - c.left, c.bottom - c.top};
}

// Takes an area off a window's update region.
void validateArea(Window& w, const Rects* area) {
    w.update = area ? rectsDiff(w.update, *area) : Rects{};
    if (w.update.empty()) {
        w.hasUpdate = false;
        w.erase = false;
    }
}

Rects* regionRects(HRGN h) {
    GdiObject* o = gdiObject(h, ObjKind::Region);
    return o ? &o->region : nullptr;
}

}  // namespace

void invalidateWindow(Window& w, const RECT* client, bool erase, bool withChildren) {
    RECT all = clientBounds(w);
    RECT r = client ? rectAnd(*client, all) : all;
    invalidateArea(w, rectEmpty(r) ? Rects{} : Rects{r}, erase, withChildren);
}

bool invalidateWindowScreenArea(Window& w, const Rects& screen) {
    Rects part = rectsClip(screen, windowScreenRect(w));
    if (part.empty()) return false;
    RECT c = clientScreenRect(w);
    Rects inClient = rectsClip(part, c);
    if (!rectsEqual(inClient, part)) w.frameDirty = true;
    if (!inClient.empty()) invalidateArea(w, rectsOffset(inClient, -c.left, -c.top), true, true);
    return true;
}

void invalidateScreenArea(const Rects& screen) {
    std::vector<HWND> all = topLevels();
    all.push_back(desktop());
    // Front to back: what a window covers is no longer seen by those behind.
    Rects rest = screen;
    for (HWND h : all) {
        Window* w = win(h);
        if (!w || !isVisibleTree(*w)) continue;
        if (invalidateWindowScreenArea(*w, rest)) rest = rectsDiff(rest, Rects{windowScreenRect(*w)});
        if (rest.empty()) return;
    }
}

void invalidateScreenRect(const RECT& screen) {
    invalidateScreenArea(Rects{screen});
}

namespace {

HWND searchPaint(HWND h, HWND filter) {
    Window* w = win(h);
    if (!w || !isVisibleTree(*w)) return HWND{};
    if (w->hasUpdate && (!filter || isDescendant(filter, h))) return h;
    for (HWND c : w->children)
        if (HWND f = searchPaint(c, filter)) return f;
    return HWND{};
}

void drawDirtyFrames(HWND h) {
    Window* w = win(h);
    if (!w || !isVisibleTree(*w)) return;
    if (w->frameDirty) {
        w->frameDirty = false;
        sendMessage(h, WM_NCPAINT, 1, 0);
    }
    w = win(h);
    if (!w) return;
    // A parent still to paint draws over its children's frames unless it
    // clips them out: their frames wait until it has painted.
    if (w->hasUpdate && !(w->style & WS_CLIPCHILDREN)) return;
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) drawDirtyFrames(c);
}

}  // namespace

HWND findPaintWindow(HWND filter) {
    std::vector<HWND> all = topLevels();
    // Frames first, back to front, drawn at once.
    for (auto it = all.rbegin(); it != all.rend(); ++it) drawDirtyFrames(*it);
    for (HWND h : all)
        if (HWND f = searchPaint(h, filter)) return f;
    if (!filter) return searchPaint(desktop(), filter);
    return HWND{};
}

namespace {
// Sends WM_PAINT to every window (of `filter`'s tree, or all) that needs it.
void paintNow(HWND filter) {
    for (int guard = 0; guard < 1000; ++guard) {
        HWND h = findPaintWindow(filter);
        if (!h) return;
        Window* w = win(h);
        sendMessage(h, WM_PAINT, 0, 0);
        // A window procedure that does not validate is validated here, so
        // the loop always ends.
        if ((w = win(h)) && w->hasUpdate) ValidateRect(h, nullptr);
    }
}
}  // namespace

void paintAllNow() {
    paintNow(HWND{});
}

namespace {
// WM_ERASEBKGND outside BeginPaint (GetUpdateRect, GetUpdateRgn): the
// background of the update region only.
void eraseUpdate(HWND h) {
    HDC dc = GetDC(h);
    Window* w = win(h);
    DC* d = dcOf(dc);
    if (!w || !d) return;
    d->paintClip = w->update;
    bool erased = sendMessage(h, WM_ERASEBKGND, dc.value, 0) != 0;
    if ((w = win(h))) w->erase = !erased;
    if ((d = dcOf(dc))) d->paintClip.reset();
    ReleaseDC(h, dc);
}
}  // namespace

}  // namespace detail

using namespace detail;

void InvalidateRect(HWND h, const RECT* r, BOOL erase) {
    if (!h) {
        invalidateScreenRect(RECT{0, 0, 640, 480});
        return;
    }
    Window* w = win(h);
    if (!w) return;
    invalidateWindow(*w, r, erase != 0, true);
}

void InvalidateRgn(HWND h, HRGN rgn, BOOL erase) {
    if (!rgn) return InvalidateRect(h, nullptr, erase);
    Window* w = win(h);
    Rects* r = regionRects(rgn);
    if (!w || !r) return;
    invalidateArea(*w, rectsClip(*r, clientBounds(*w)), erase != 0, true);
}

BOOL UpdateWindow(HWND h) {
    Window* w = win(h);
    if (!w) return FALSE;
    // The window and its children with something to paint are painted now,
    // parents before children.
    if (isVisibleTree(*w)) paintNow(h);
    return TRUE;
}

void ValidateRect(HWND h, const RECT* r) {
    Window* w = win(h);
    if (!w || !w->hasUpdate) return;
    if (!r) return validateArea(*w, nullptr);
    Rects area{*r};
    validateArea(*w, &area);
}

void ValidateRgn(HWND h, HRGN rgn) {
    Window* w = win(h);
    if (!w || !w->hasUpdate) return;
    validateArea(*w, rgn ? regionRects(rgn) : nullptr);
}

BOOL GetUpdateRect(HWND h, RECT* r, BOOL erase) {
    Window* w = win(h);
    if (!w) return FALSE;
    if (!w->hasUpdate) {
        if (r) *r = RECT{};
        return FALSE;
    }
    if (r) *r = rectsBox(w->update);
    if (erase && w->erase) eraseUpdate(h);
    return TRUE;
}

int GetUpdateRgn(HWND h, HRGN rgn, BOOL erase) {
    Window* w = win(h);
    Rects* out = regionRects(rgn);
    if (!w || !out) return ERROR;
    *out = w->update;
    if (erase && w->hasUpdate && w->erase) eraseUpdate(h);
    return out->empty() ? NULLREGION : out->size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

HDC GetDC(HWND h) {
    if (!h) {
        auto dc = std::make_unique<DC>();
        dc->kind = DcKind::Display;
        return addDc(std::move(dc));
    }
    Window* w = win(h);
    if (!w) return HDC{};
    if (w->ownDc && dcOf(w->ownDc)) {
        dcOf(w->ownDc)->paintClip.reset();
        return w->ownDc;
    }
    auto dc = std::make_unique<DC>();
    dc->kind = DcKind::Window;
    dc->hwnd = h;
    return addDc(std::move(dc));
}

HDC GetWindowDC(HWND h) {
    Window* w = win(h);
    if (!w) return HDC{};
    auto dc = std::make_unique<DC>();
    dc->kind = DcKind::Window;
    dc->hwnd = h;
    dc->wholeWindow = true;
    return addDc(std::move(dc));
}

int ReleaseDC(HWND, HDC h) {
    DC* dc = dcOf(h);
    if (!dc) return 0;
    if (!dc->own) freeDc(h);
    return 1;
}

HDC BeginPaint(HWND h, PAINTSTRUCT* ps) {
    Window* w = win(h);
    if (!w || !ps) return HDC{};
    *ps = PAINTSTRUCT{};
    if (w->frameDirty) {
        w->frameDirty = false;
        sendMessage(h, WM_NCPAINT, 1, 0);
        if (!(w = win(h))) return HDC{};
    }
    HDC dc = GetDC(h);
    if (!dc) return HDC{};
    // Drawing reaches only the update region; rcPaint is its bounding box.
    Rects update = w->hasUpdate ? std::move(w->update) : Rects{};
    bool erase = w->erase;
    w->update.clear();
    w->hasUpdate = false;
    w->erase = false;
    RECT box = rectsBox(update);
    if (DC* d = dcOf(dc)) d->paintClip = std::move(update);
    ps->hdc = dc;
    ps->rcPaint = box;
    ps->fErase = TRUE;
    if (erase && !rectEmpty(box)) ps->fErase = sendMessage(h, WM_ERASEBKGND, dc.value, 0) ? FALSE : TRUE;
    return dc;
}

void EndPaint(HWND h, const PAINTSTRUCT* ps) {
    if (!ps) return;
    if (DC* d = dcOf(ps->hdc)) d->paintClip.reset();
    ReleaseDC(h, ps->hdc);
}

}  // namespace win16
