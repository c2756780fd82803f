// Pens, brushes, lines and shapes. Right and bottom edges are exclusive, as
// in GDI: Rectangle(0, 0, 10, 10) touches pixels 0 to 9.
#include <cmath>

#include "platform/win16/gdi.h"

namespace win16 {
namespace detail {
namespace {

// Turns line and shape calls into one-row spans, clips them and hands them to fillRects. A drawing
// call first builds a Painter, which finds the DC and the target, then maps its points with dev,
// so the geometry works in target pixels. Outlines are painted with a temporary solid brush in the
// pen's colour, interiors with the DC's brush. FillRect and FrameRect build rectangles directly
// instead of spans. The pen, brush, current position and rop2 stay in the DC from one call to the
// next.
struct Span {
    int y, x0, x1;  // x1 exclusive
};

// A system colour brush, (HBRUSH)(COLOR_x + 1), as classes and FillRect take them.
HBRUSH realBrush(HBRUSH b, HBRUSH& temp) {
    // A live GDI object wins over the colour reading, so a real handle that happens to be small
    // still works. The value is one more than the colour index, which keeps colour 0 apart from a
    // null handle.
    if (b.value >= 1 && b.value <= 21 && !gdiObject(b)) {
        // The caller owns this brush and deletes temp once the fill is done.
        temp = CreateSolidBrush(GetSysColor(b.value - 1));
        return temp;
    }
    return b;
}

struct Painter {
    HDC h;
    DC* dc = nullptr;
    Target t;
    // Can be false while dc is set, when the DC exists but targetOf fails. LineTo relies on the
    // difference.
    bool ok = false;
    explicit Painter(HDC hdc) : h(hdc) {
        dc = dcOf(hdc);
        ok = dc && targetOf(hdc, t);
    }
    // Needs a non-null dc. The target's origin is added after the mapping, so results compare
    // directly with t.clip.
    POINT dev(int x, int y) const {
        POINT p = toDevice(*dc, x, y);
        return POINT{p.x + t.originX, p.y + t.originY};
    }
    // Clipping happens here, so callers may pass spans that lie partly or wholly off the target.
    // Empty and reversed spans are dropped.
    void spans(const std::vector<Span>& sp, HBRUSH brush, int rop2) {
        Rects rs;
        for (const Span& s : sp)
            if (s.x1 > s.x0) rs.push_back(RECT{s.x0, s.y, s.x1, s.y + 1});
        fillRects(t, rectsAnd(rs, t.clip), brush, *dc, rop2);
    }
};

// Returns a null handle for a missing or PS_NULL pen, which callers take as "draw no outline".
// Otherwise the result is temp, and the caller must delete it.
HBRUSH penBrush(const DC& dc, HBRUSH& temp) {
    GdiObject* pen = gdiObject(dc.s.pen, ObjKind::Pen);
    if (!pen || pen->penStyle == PS_NULL) return HBRUSH{};
    temp = CreateSolidBrush(pen->colour);
    return temp;
}
// A pen of width 0 still draws one pixel.
int penWidth(const DC& dc) {
    GdiObject* pen = gdiObject(dc.s.pen, ObjKind::Pen);
    return pen ? std::max(1, pen->penWidth) : 1;
}

// Bresenham's line: err holds the running error, with dy kept negative, so one loop serves all
// slopes. From (0,0) to (4,2) it visits (0,0), (1,1), (2,1) and (3,2). Equal end points draw
// nothing.
void drawLine(Painter& p, POINT a, POINT b) {
    HBRUSH temp;
    HBRUSH brush = penBrush(*p.dc, temp);
    if (!brush) return;
    int w = penWidth(*p.dc);
    std::vector<Span> sp;
    int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    int x = a.x, y = a.y;
    // The last point is not drawn.
    while (!(x == b.x && y == b.y)) {
        // Stamps a w by w square around the point. With w = 3 at (10,5) it covers x 9 to 11 and y
        // 4 to 6.
        for (int k = 0; k < w; ++k) sp.push_back(Span{y - w / 2 + k, x - w / 2, x - w / 2 + w});
        int e2 = 2 * err;
        if (e2 >= dy) err += dy, x += sx;
        if (e2 <= dx) err += dx, y += sy;
        // Bounds the memory a far-off end point can take; the line is cut short there.
        if (sp.size() > 200000) break;
    }
    p.spans(sp, brush, p.dc->s.rop2);
    DeleteObject(temp);
}

// Outline and interior of a shape given as one span per row.
void drawShape(Painter& p, const std::vector<Span>& rows) {
    HBRUSH temp;
    HBRUSH pen = penBrush(*p.dc, temp);
    std::vector<Span> outline, inside;
    // Rows must be consecutive in y, since entries i - 1 and i + 1 are taken as the rows directly
    // above and below.
    for (size_t i = 0; i < rows.size(); ++i) {
        const Span& s = rows[i];
        if (s.x1 <= s.x0) continue;
        if (!pen) {
            inside.push_back(s);
            continue;
        }
        if (i == 0 || i + 1 == rows.size()) {
            outline.push_back(s);
            continue;
        }
        // Pixels not covered by the rows above and below lie on the edge.
        const Span& up = rows[i - 1];
        const Span& down = rows[i + 1];
        // For a row 5 to 15 between rows 7 to 13 and 4 to 16, the interior is 7 to 13 and the
        // outline gets 5 to 7 and 13 to 15, ends exclusive.
        int innerL = std::max({s.x0 + 1, up.x0, down.x0});
        int innerR = std::min({s.x1 - 1, up.x1, down.x1});
        // A row next to an empty one also lands here and becomes all outline.
        if (innerR <= innerL) {
            outline.push_back(s);
        } else {
            outline.push_back(Span{s.y, s.x0, innerL});
            outline.push_back(Span{s.y, innerR, s.x1});
            inside.push_back(Span{s.y, innerL, innerR});
        }
    }
    if (gdiObject(p.dc->s.brush, ObjKind::Brush)) p.spans(inside, p.dc->s.brush, p.dc->s.rop2);
    if (pen) p.spans(outline, pen, p.dc->s.rop2);
    DeleteObject(temp);
}

// Corners may arrive swapped from the caller or from the mapping; the row loops need a at the top
// left.
void normalise(POINT& a, POINT& b) {
    if (a.x > b.x) std::swap(a.x, b.x);
    if (a.y > b.y) std::swap(a.y, b.y);
}

// Rows of an ellipse inscribed in [l, r) x [t, b), or of a rectangle with
// corners rounded by an ellipse of ew x eh.
std::vector<Span> roundedRows(int l, int t, int r, int b, int ew, int eh) {
    std::vector<Span> rows;
    // A corner ellipse larger than the shape would make the left and right insets cross.
    ew = std::min(ew, r - l);
    eh = std::min(eh, b - t);
    double rx = ew / 2.0, ry = eh / 2.0;
    for (int y = t; y < b; ++y) {
        double inset = 0;
        double cy = y + 0.5;
        double dy = 0;
        if (cy < t + ry) dy = (t + ry) - cy;
        else if (cy > b - ry) dy = cy - (b - ry);
        // The inset follows the ellipse equation at the pixel centre. For a 10 by 10 circle, row 0
        // has dy = 4.5 and ry = 5, so f = 0.19, the inset is 2.82, rounded to 3, and the span is 3
        // to 7. A zero ry skips the division and leaves square corners.
        if (ry > 0 && dy > 0) {
            double f = 1.0 - (dy / ry) * (dy / ry);
            inset = f <= 0 ? rx : rx - rx * std::sqrt(f);
        }
        int x0 = l + static_cast<int>(std::lround(inset));
        int x1 = r - static_cast<int>(std::lround(inset));
        rows.push_back(Span{y, x0, x1});
    }
    return rows;
}

}  // namespace
}  // namespace detail

using namespace detail;

HPEN CreatePen(int style, int width, COLORREF c) {
    auto o = std::make_unique<GdiObject>();
    o->kind = ObjKind::Pen;
    o->penStyle = style;
    o->penWidth = std::clamp(width, 0, 64);
    o->colour = c;
    return addGdiObject(std::move(o));
}
HPEN CreatePenIndirect(const LOGPEN* lp) {
    return lp ? CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor) : HPEN{};
}
HBRUSH CreateSolidBrush(COLORREF c) {
    auto o = std::make_unique<GdiObject>();
    o->kind = ObjKind::Brush;
    o->colour = c;
    return addGdiObject(std::move(o));
}
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
    if (!lb) return HBRUSH{};
    // Hands out the shared stock object. Other styles become a solid brush of lbColor.
    if (lb->lbStyle == BS_NULL) return GetStockObject(NULL_BRUSH);
    return CreateSolidBrush(lb->lbColor);
}
// Copies the top left 8 by 8 pixels row by row, so the brush does not depend on the bitmap
// afterwards. Smaller bitmaps are refused.
HBRUSH CreatePatternBrush(HBITMAP hb) {
    GdiObject* b = gdiObject(hb, ObjKind::Bitmap);
    if (!b || b->bitmap.width < 8 || b->bitmap.height < 8) return HBRUSH{};
    auto o = std::make_unique<GdiObject>();
    o->kind = ObjKind::Brush;
    o->brushStyle = BS_PATTERN;
    o->patternMono = b->bitmap.bitsPixel == 1;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) o->pattern.push_back(b->bitmap.pixels[static_cast<size_t>(y * b->bitmap.width + x)]);
    return addGdiObject(std::move(o));
}

// Returns the old position with x in the low word and y in the high word, each cut to 16 bits. A
// bad DC gives 0, the same as an old position of (0,0).
DWORD MoveTo(HDC h, int x, int y) {
    DC* dc = dcOf(h);
    if (!dc) return 0;
    POINT old = dc->s.pos;
    dc->s.pos = POINT{x, y};
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(old.x), static_cast<WORD>(old.y)));
}
BOOL MoveToEx(HDC h, int x, int y, POINT* old) {
    DC* dc = dcOf(h);
    if (!dc) return FALSE;
    if (old) *old = dc->s.pos;
    dc->s.pos = POINT{x, y};
    return TRUE;
}
BOOL LineTo(HDC h, int x, int y) {
    Painter p(h);
    if (!p.dc) return FALSE;
    // Without a usable target nothing is drawn, yet the position still moves and the call
    // succeeds.
    if (p.ok) drawLine(p, p.dev(p.dc->s.pos.x, p.dc->s.pos.y), p.dev(x, y));
    p.dc->s.pos = POINT{x, y};
    return TRUE;
}
// Each segment leaves out its last point and the next one starts there, so joints are drawn once.
// The DC's current position is neither read nor moved.
BOOL Polyline(HDC h, const POINT* pts, int count) {
    Painter p(h);
    if (!p.ok || !pts || count < 2) return FALSE;
    for (int i = 0; i + 1 < count; ++i) drawLine(p, p.dev(pts[i].x, pts[i].y), p.dev(pts[i + 1].x, pts[i + 1].y));
    return TRUE;
}

BOOL Rectangle(HDC h, int left, int top, int right, int bottom) {
    Painter p(h);
    if (!p.ok) return FALSE;
    POINT a = p.dev(left, top), b = p.dev(right, bottom);
    normalise(a, b);
    GdiObject* pen = gdiObject(p.dc->s.pen, ObjKind::Pen);
    // Must follow normalise, so that the right and bottom edges are the ones that shrink.
    if (!pen || pen->penStyle == PS_NULL) {
        // Without a pen the filled area is one pixel smaller each way.
        --b.x;
        --b.y;
    }
    std::vector<Span> rows;
    for (int y = a.y; y < b.y; ++y) rows.push_back(Span{y, a.x, b.x});
    drawShape(p, rows);
    return TRUE;
}

BOOL RoundRect(HDC h, int left, int top, int right, int bottom, int ew, int eh) {
    Painter p(h);
    if (!p.ok) return FALSE;
    POINT a = p.dev(left, top), b = p.dev(right, bottom);
    normalise(a, b);
    drawShape(p, roundedRows(a.x, a.y, b.x, b.y, ew, eh));
    return TRUE;
}

BOOL Ellipse(HDC h, int left, int top, int right, int bottom) {
    Painter p(h);
    if (!p.ok) return FALSE;
    POINT a = p.dev(left, top), b = p.dev(right, bottom);
    normalise(a, b);
    // With the corner ellipse as large as the box the corners meet, and no straight sides remain.
    drawShape(p, roundedRows(a.x, a.y, b.x, b.y, b.x - a.x, b.y - a.y));
    return TRUE;
}

BOOL Polygon(HDC h, const POINT* pts, int count) {
    Painter p(h);
    if (!p.ok || !pts || count < 2 || count > 65536) return FALSE;
    std::vector<POINT> d;
    for (int i = 0; i < count; ++i) d.push_back(p.dev(pts[i].x, pts[i].y));
    int minY = d[0].y, maxY = d[0].y;
    for (auto& q : d) minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
    // Rows far outside the target are not scanned, however large the coordinates.
    minY = std::max(minY, -1);
    maxY = std::min(maxY, p.t.height + 1);
    // Alternate fill, sampled at pixel centres.
    std::vector<Span> fill;
    for (int y = minY; y < maxY; ++y) {
        double cy = y + 0.5;
        std::vector<double> xs;
        for (size_t i = 0; i < d.size(); ++i) {
            POINT a = d[i], b = d[(i + 1) % d.size()];
            // The half-open test counts a crossing once and ignores horizontal edges, so a closed
            // outline gives an even number to pair up.
            if ((a.y <= cy && b.y > cy) || (b.y <= cy && a.y > cy))
                xs.push_back(a.x + (cy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            // A pixel is filled when its centre lies between the crossings. Crossings at 2.5 and 6
            // give ceil(2.0) = 2 and ceil(5.5) = 6, so pixels 2 to 5.
            int x0 = static_cast<int>(std::ceil(xs[i] - 0.5)), x1 = static_cast<int>(std::ceil(xs[i + 1] - 0.5));
            fill.push_back(Span{y, x0, x1});
        }
    }
    if (gdiObject(p.dc->s.brush, ObjKind::Brush)) p.spans(fill, p.dc->s.brush, p.dc->s.rop2);
    // Drawn after the fill so that the outline lies on top; the modulo closes the shape.
    for (size_t i = 0; i < d.size(); ++i) drawLine(p, d[i], d[(i + 1) % d.size()]);
    return TRUE;
}

int FillRect(HDC h, const RECT* r, HBRUSH brush) {
    Painter p(h);
    if (!p.ok || !r) return 0;
    HBRUSH temp;
    HBRUSH b = realBrush(brush, temp);
    POINT a = p.dev(r->left, r->top), c = p.dev(r->right, r->bottom);
    // An empty or reversed rectangle paints nothing but still counts as success. The -1 stands
    // where the shapes pass the DC's rop2.
    if (c.x > a.x && c.y > a.y) fillRects(p.t, rectsClip(p.t.clip, RECT{a.x, a.y, c.x, c.y}), b, *p.dc, -1);
    DeleteObject(temp);
    return 1;
}

int FrameRect(HDC h, const RECT* r, HBRUSH brush) {
    Painter p(h);
    if (!p.ok || !r) return 0;
    HBRUSH temp;
    HBRUSH b = realBrush(brush, temp);
    POINT a = p.dev(r->left, r->top), c = p.dev(r->right, r->bottom);
    if (c.x > a.x && c.y > a.y) {
        // The inset is applied after mapping, so the frame is one device pixel thick at any scale.
        Rects frame = rectsDiff(Rects{RECT{a.x, a.y, c.x, c.y}}, Rects{RECT{a.x + 1, a.y + 1, c.x - 1, c.y - 1}});
        fillRects(p.t, rectsAnd(frame, p.t.clip), b, *p.dc, -1);
    }
    DeleteObject(temp);
    return 1;
}

void InvertRect(HDC h, const RECT* r) {
    if (r) PatBlt(h, r->left, r->top, r->right - r->left, r->bottom - r->top, DSTINVERT);
}

// 0 reports failure and cannot be mistaken for a mode, since modes run from 1 to 16.
int SetROP2(HDC h, int mode) {
    DC* dc = dcOf(h);
    if (!dc || mode < 1 || mode > 16) return 0;
    int old = dc->s.rop2;
    dc->s.rop2 = mode;
    return old;
}
int GetROP2(HDC h) {
    DC* dc = dcOf(h);
    return dc ? dc->s.rop2 : 0;
}

}  // namespace win16
