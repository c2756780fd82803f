// Regions as sets of disjoint rectangles, and clipping.
#include "platform/win16/gdi.h"

namespace win16 {
namespace detail {

namespace {
// a minus b, as up to four rectangles.
void subtract(const RECT& a, const RECT& b, Rects& out) {
    RECT i = rectAnd(a, b);
    if (rectEmpty(i)) {
        out.push_back(a);
        return;
    }
    if (a.top < i.top) out.push_back(RECT{a.left, a.top, a.right, i.top});
    if (i.bottom < a.bottom) out.push_back(RECT{a.left, i.bottom, a.right, a.bottom});
    if (a.left < i.left) out.push_back(RECT{a.left, i.top, i.left, i.bottom});
    if (i.right < a.right) out.push_back(RECT{i.right, i.top, a.right, i.bottom});
}
}  // namespace

Rects rectsAnd(const Rects& a, const Rects& b) {
    Rects out;
    for (const RECT& x : a)
        for (const RECT& y : b) {
            RECT i = rectAnd(x, y);
            if (!rectEmpty(i)) out.push_back(i);
        }
    return out;
}

Rects rectsDiff(const Rects& a, const Rects& b) {
    Rects cur = a;
    for (const RECT& y : b) {
        Rects next;
        for (const RECT& x : cur) subtract(x, y, next);
        cur.swap(next);
    }
    return cur;
}

Rects rectsOr(const Rects& a, const Rects& b) {
    Rects out = a;
    Rects extra = rectsDiff(b, a);
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

Rects rectsClip(const Rects& a, const RECT& r) {
    return rectsAnd(a, Rects{r});
}

RECT rectsBox(const Rects& a) {
    RECT box{};
    bool first = true;
    for (const RECT& r : a) {
        if (rectEmpty(r)) continue;
        if (first) {
            box = r;
            first = false;
        } else {
            box = RECT{std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                       std::max(box.bottom, r.bottom)};
        }
    }
    return box;
}

}  // namespace detail

using namespace detail;

namespace {
int regionType(const Rects& r) {
    return r.empty() ? NULLREGION : r.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
Rects* regionOf(HRGN h) {
    GdiObject* o = gdiObject(h, ObjKind::Region);
    return o ? &o->region : nullptr;
}
}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto o = std::make_unique<GdiObject>();
    o->kind = ObjKind::Region;
    RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    if (!rectEmpty(r)) o->region.push_back(r);
    return addGdiObject(std::move(o));
}

HRGN CreateRectRgnIndirect(const RECT* r) {
    return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : HRGN{};
}

void SetRectRgn(HRGN h, int left, int top, int right, int bottom) {
    if (Rects* r = regionOf(h)) {
        r->clear();
        RECT x{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
        if (!rectEmpty(x)) r->push_back(x);
    }
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
    Rects* d = regionOf(dst);
    Rects* ra = regionOf(a);
    Rects* rb = regionOf(b);
    if (!d || !ra || (mode != RGN_COPY && !rb)) return ERROR;
    Rects out;
    switch (mode) {
        case RGN_AND: out = rectsAnd(*ra, *rb); break;
        case RGN_OR: out = rectsOr(*ra, *rb); break;
        case RGN_XOR: out = rectsOr(rectsDiff(*ra, *rb), rectsDiff(*rb, *ra)); break;
        case RGN_DIFF: out = rectsDiff(*ra, *rb); break;
        case RGN_COPY: out = *ra; break;
        default: return ERROR;
    }
    *d = std::move(out);
    return regionType(*d);
}

int OffsetRgn(HRGN h, int dx, int dy) {
    Rects* r = regionOf(h);
    if (!r) return ERROR;
    for (RECT& x : *r) x = rectOffset(x, dx, dy);
    return regionType(*r);
}

int GetRgnBox(HRGN h, RECT* box) {
    Rects* r = regionOf(h);
    if (!r) return ERROR;
    if (box) *box = rectsBox(*r);
    return regionType(*r);
}

BOOL PtInRegion(HRGN h, int x, int y) {
    Rects* r = regionOf(h);
    if (!r) return FALSE;
    for (const RECT& q : *r)
        if (x >= q.left && x < q.right && y >= q.top && y < q.bottom) return TRUE;
    return FALSE;
}

BOOL RectInRegion(HRGN h, const RECT* rc) {
    Rects* r = regionOf(h);
    return r && rc && !rectsClip(*r, *rc).empty();
}

BOOL EqualRgn(HRGN a, HRGN b) {
    Rects* ra = regionOf(a);
    Rects* rb = regionOf(b);
    if (!ra || !rb) return ERROR;
    return rectsDiff(*ra, *rb).empty() && rectsDiff(*rb, *ra).empty();
}

namespace {
// Logical region rectangles to device ones.
Rects toDeviceRects(const DC& dc, const Rects& r) {
    Rects out;
    POINT o = toDevice(dc, 0, 0);
    for (const RECT& x : r) out.push_back(rectOffset(x, o.x, o.y));
    return out;
}
}  // namespace

BOOL FillRgn(HDC h, HRGN rgn, HBRUSH brush) {
    DC* dc = dcOf(h);
    Rects* r = regionOf(rgn);
    Target t;
    if (!dc || !r || !targetOf(h, t)) return FALSE;
    Rects dev;
    for (const RECT& x : toDeviceRects(*dc, *r)) dev.push_back(rectOffset(x, t.originX, t.originY));
    fillRects(t, rectsAnd(dev, t.clip), brush, *dc, -1);
    return TRUE;
}

BOOL PaintRgn(HDC h, HRGN rgn) {
    DC* dc = dcOf(h);
    return dc ? FillRgn(h, rgn, dc->s.brush) : FALSE;
}

BOOL FrameRgn(HDC h, HRGN rgn, HBRUSH brush, int width, int height) {
    DC* dc = dcOf(h);
    Rects* r = regionOf(rgn);
    if (!dc || !r || width <= 0 || height <= 0) return FALSE;
    // The frame is the region less the region shrunk by the frame's width
    // and height: a pixel stays inside when its neighbours that far away are in.
    Rects inner = *r;
    auto shifted = [&](int dx, int dy) {
        Rects s = *r;
        for (RECT& x : s) x = rectOffset(x, dx, dy);
        return s;
    };
    inner = rectsAnd(inner, shifted(width, 0));
    inner = rectsAnd(inner, shifted(-width, 0));
    inner = rectsAnd(inner, shifted(0, height));
    inner = rectsAnd(inner, shifted(0, -height));
    Rects frame = rectsDiff(*r, inner);
    Target t;
    if (!targetOf(h, t)) return FALSE;
    Rects dev;
    for (const RECT& x : toDeviceRects(*dc, frame)) dev.push_back(rectOffset(x, t.originX, t.originY));
    fillRects(t, rectsAnd(dev, t.clip), brush, *dc, -1);
    return TRUE;
}

BOOL InvertRgn(HDC h, HRGN rgn) {
    Rects* r = regionOf(rgn);
    if (!r) return FALSE;
    for (const RECT& x : *r) InvertRect(h, &x);
    return TRUE;
}

int SelectClipRgn(HDC h, HRGN rgn) {
    DC* dc = dcOf(h);
    if (!dc) return ERROR;
    if (!rgn) {
        dc->s.clip.reset();
        return SIMPLEREGION;
    }
    Rects* r = regionOf(rgn);
    if (!r) return ERROR;
    dc->s.clip = *r;  // device coordinates
    return regionType(*r);
}

namespace {
Rects currentClip(const DC& dc) {
    if (dc.s.clip) return *dc.s.clip;
    return Rects{RECT{-32768, -32768, 32767, 32767}};
}
}  // namespace

int IntersectClipRect(HDC h, int left, int top, int right, int bottom) {
    DC* dc = dcOf(h);
    if (!dc) return ERROR;
    POINT a = toDevice(*dc, left, top), b = toDevice(*dc, right, bottom);
    dc->s.clip = rectsClip(currentClip(*dc), RECT{a.x, a.y, b.x, b.y});
    return regionType(*dc->s.clip);
}

int ExcludeClipRect(HDC h, int left, int top, int right, int bottom) {
    DC* dc = dcOf(h);
    if (!dc) return ERROR;
    POINT a = toDevice(*dc, left, top), b = toDevice(*dc, right, bottom);
    dc->s.clip = rectsDiff(currentClip(*dc), Rects{RECT{a.x, a.y, b.x, b.y}});
    return regionType(*dc->s.clip);
}

int GetClipBox(HDC h, RECT* box) {
    DC* dc = dcOf(h);
    Target t;
    if (!dc || !box || !targetOf(h, t)) return ERROR;
    RECT b = rectsBox(t.clip);
    POINT o = toDevice(*dc, 0, 0);
    *box = rectEmpty(b) ? RECT{} : rectOffset(b, -t.originX - o.x, -t.originY - o.y);
    return regionType(t.clip);
}

}  // namespace win16
