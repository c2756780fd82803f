// Invalid areas, WM_PAINT and the device contexts of windows. A window's
// update area is kept as one bounding rectangle in client coordinates.
#include "platform/win16/user.h"

namespace win16 {
namespace detail {

void invalidateWindow(Window& w, const RECT* client, bool erase, bool withChildren) {
    RECT c = clientScreenRect(w);
    RECT all{0, 0, c.right - c.left, c.bottom - c.top};
    RECT r = client ? rectAnd(*client, all) : all;
    if (!rectEmpty(r)) {
        if (w.hasUpdate) {
            UnionRect(&w.update, &w.update, &r);
        } else {
            w.update = r;
            w.hasUpdate = true;
        }
        if (erase) w.erase = true;
    }
    if (!withChildren) return;
    // Children under the area are painted again too (they share its pixels).
    RECT screen = rectOffset(r, c.left, c.top);
    for (HWND ch : w.children) {
        Window* k = win(ch);
        if (!k || !(k->style & WS_VISIBLE)) continue;
        RECT kc = clientScreenRect(*k);
        RECT part = rectAnd(screen, windowScreenRect(*k));
        if (rectEmpty(part)) continue;
        RECT inClient = rectAnd(part, kc);
        if (!EqualRect(&inClient, &part)) k->frameDirty = true;
        if (rectEmpty(inClient)) continue;
        RECT local = rectOffset(inClient, -kc.left, -kc.top);
        invalidateWindow(*k, &local, erase, true);
    }
}

void invalidateScreenRect(const RECT& screen) {
    std::vector<HWND> all = topLevels();
    all.push_back(desktop());
    for (HWND h : all) {
        Window* w = win(h);
        if (!w || !isVisibleTree(*w)) continue;
        RECT part = rectAnd(screen, windowScreenRect(*w));
        if (rectEmpty(part)) continue;
        RECT c = clientScreenRect(*w);
        RECT inClient = rectAnd(part, c);
        if (!EqualRect(&inClient, &part)) w->frameDirty = true;
        if (!rectEmpty(inClient)) {
            RECT local = rectOffset(inClient, -c.left, -c.top);
            invalidateWindow(*w, &local, true, true);
        }
    }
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

void paintAllNow() {
    for (int guard = 0; guard < 1000; ++guard) {
        HWND h = findPaintWindow(HWND{});
        if (!h) return;
        Window* w = win(h);
        sendMessage(h, WM_PAINT, 0, 0);
        // A window procedure that does not validate is validated here, so
        // the loop always ends.
        if ((w = win(h)) && w->hasUpdate) ValidateRect(h, nullptr);
    }
}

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
    RECT box;
    if (GetRgnBox(rgn, &box) != ERROR) InvalidateRect(h, &box, erase);
}

void ValidateRect(HWND h, const RECT* r) {
    Window* w = win(h);
    if (!w || !w->hasUpdate) return;
    if (!r) {
        w->hasUpdate = false;
        w->erase = false;
        return;
    }
    // Only whole sides can come off a bounding rectangle.
    Rects rest = rectsDiff(Rects{w->update}, Rects{*r});
    if (rest.empty()) {
        w->hasUpdate = false;
        w->erase = false;
    } else {
        w->update = rectsBox(rest);
    }
}

BOOL GetUpdateRect(HWND h, RECT* r, BOOL erase) {
    Window* w = win(h);
    if (!w) return FALSE;
    if (!w->hasUpdate) {
        if (r) *r = RECT{};
        return FALSE;
    }
    if (r) *r = w->update;
    if (erase && w->erase) {
        HDC dc = GetDC(h);
        w->erase = !sendMessage(h, WM_ERASEBKGND, dc.value, 0);
        ReleaseDC(h, dc);
    }
    return TRUE;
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
    RECT update = w->hasUpdate ? w->update : RECT{};
    bool erase = w->erase;
    w->hasUpdate = false;
    w->erase = false;
    if (DC* d = dcOf(dc)) d->paintClip = Rects{update};
    ps->hdc = dc;
    ps->rcPaint = update;
    ps->fErase = TRUE;
    if (erase && !rectEmpty(update)) ps->fErase = sendMessage(h, WM_ERASEBKGND, dc.value, 0) ? FALSE : TRUE;
    return dc;
}

void EndPaint(HWND h, const PAINTSTRUCT* ps) {
    if (!ps) return;
    if (DC* d = dcOf(ps->hdc)) d->paintClip.reset();
    ReleaseDC(h, ps->hdc);
}

}  // namespace win16
