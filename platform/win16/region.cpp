// Regions as y-x banded lists of rectangles, their boolean operations, and
// clipping.
//
// A region's rectangles are sorted by top, then left. Rectangles of one band
// share their top and bottom and neither overlap nor touch; two bands that
// touch vertically never have the same spans (they would be one band). So a
// region has exactly one form: a rectangle region is one rectangle, and two
// regions are equal when their lists are.
#include <climits>

#include "platform/win16/gdi.h"

namespace win16 {
namespace detail {

namespace {

enum class Op { And, Or, Diff, Xor };

// Decides whether a point belongs to the result, given whether it lies in each operand. No
// operation keeps a point outside both, so combine need only look between the operands' own edges.
bool keeps(Op op, bool a, bool b) {
    switch (op) {
        case Op::And: return a && b;
        case Op::Or: return a || b;
        case Op::Diff: return a && !b;
        case Op::Xor: return a != b;
    }
    return false;
}

// Horizontal spans [first, second), sorted, apart.
using Spans = std::vector<std::pair<int, int>>;

// The rectangles of one operand met by a sweep from the top: those covering
// the current band. The operands may be any rectangles, overlapping or not.
class Sweep {
public:
    // Empty rectangles are dropped so they add no edges. Sorting by top is what lets spansAt take
    // rectangles in order and never look back.
    explicit Sweep(const Rects& rects) {
        for (const RECT& r : rects)
            if (!rectEmpty(r)) sorted_.push_back(r);
        std::sort(sorted_.begin(), sorted_.end(), [](const RECT& a, const RECT& b) { return a.top < b.top; });
    }
    // Edges come out unsorted and with repeats; combine sorts and thins the lists of both operands
    // together.
    void edges(std::vector<int>& ys) const {
        for (const RECT& r : sorted_) {
            ys.push_back(r.top);
            ys.push_back(r.bottom);
        }
    }
    // The merged spans of the band starting at y (no edge lies inside it).
    void spansAt(int y, Spans& out) {
        while (next_ < sorted_.size() && sorted_[next_].top <= y) active_.push_back(sorted_[next_++]);
        // Runs after the loop that adds rectangles, so anything already finished at y is removed
        // even if it was added just now. Since dropped rectangles do not return, y must not
        // decrease from call to call.
        active_.erase(std::remove_if(active_.begin(), active_.end(), [y](const RECT& r) { return r.bottom <= y; }),
                      active_.end());
        out.clear();
        for (const RECT& r : active_) out.emplace_back(r.left, r.right);
        std::sort(out.begin(), out.end());
        size_t n = 0;
        for (const auto& sp : out) {
            // The comparison includes equality, so touching spans join: (0,5) and (5,9) become
            // (0,9). Merging happens in place, as n never passes the span being read.
            if (n && sp.first <= out[n - 1].second) {
                out[n - 1].second = std::max(out[n - 1].second, sp.second);
            } else {
                out[n++] = sp;
            }
        }
        out.resize(n);
    }

private:
    std::vector<RECT> sorted_;
    std::vector<RECT> active_;
    size_t next_ = 0;
};

// The spans where op(inside a, inside b) holds.
void combineSpans(const Spans& a, const Spans& b, Op op, Spans& out) {
    out.clear();
    std::vector<int> xs;
    for (const auto& sp : a) xs.push_back(sp.first), xs.push_back(sp.second);
    for (const auto& sp : b) xs.push_back(sp.first), xs.push_back(sp.second);
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    // The x values ascend, so both positions only move forward through the sorted spans.
    size_t ia = 0, ib = 0;
    for (size_t k = 0; k + 1 < xs.size(); ++k) {
        int x = xs[k];
        while (ia < a.size() && a[ia].second <= x) ++ia;
        while (ib < b.size() && b[ib].second <= x) ++ib;
        // No edge lies between two neighbouring x values, so testing the left one settles the
        // whole piece. For (0,10) less (4,6) the values are 0, 4, 6, 10, and the pieces (0,4) and
        // (6,10) remain.
        bool inA = ia < a.size() && a[ia].first <= x;
        bool inB = ib < b.size() && b[ib].first <= x;
        if (!keeps(op, inA, inB)) continue;
        // Neighbouring pieces must be joined to keep spans apart: (0,10) or (4,6) is found as
        // three pieces but has to come out as (0,10) alone.
        if (!out.empty() && out.back().second == x) {
            out.back().second = xs[k + 1];
        } else {
            out.emplace_back(x, xs[k + 1]);
        }
    }
}

// a op b in banded form, swept band by band from the top.
Rects combine(const Rects& a, const Rects& b, Op op) {
    Sweep sa(a), sb(b);
    std::vector<int> ys;
    sa.edges(ys);
    sb.edges(ys);
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    Rects out;
    Spans spansA, spansB, spans, previous;
    size_t bandStart = 0;
    int previousBottom = INT_MIN;
    // Each pair of neighbouring y values is one band, with nothing changing inside it. Joining
    // {0,0,10,10} and {0,10,10,20} gives bands 0-10 and 10-20 with equal spans, which merge into
    // {0,0,10,20}.
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        int top = ys[k], bottom = ys[k + 1];
        sa.spansAt(top, spansA);
        sb.spansAt(top, spansB);
        combineSpans(spansA, spansB, op, spans);
        // previousBottom is left alone, so a band below a gap never merges with the one above it.
        if (spans.empty()) continue;
        if (previousBottom == top && spans == previous) {
            // The same spans as the band just above: that band grows.
            for (size_t i = bandStart; i < out.size(); ++i) out[i].bottom = bottom;
        } else {
            bandStart = out.size();
            for (const auto& sp : spans) out.push_back(RECT{sp.first, top, sp.second, bottom});
            // spans receives the old contents, which does no harm because combineSpans clears its
            // output first.
            previous.swap(spans);
        }
        previousBottom = bottom;
    }
    return out;
}

}  // namespace

Rects rectsAnd(const Rects& a, const Rects& b) {
    // Two single rectangles meet in at most one, which is already in banded form, so the sweep can
    // be skipped.
    if (a.size() == 1 && b.size() == 1) {
        RECT r = rectAnd(a[0], b[0]);
        return rectEmpty(r) ? Rects{} : Rects{r};
    }
    return combine(a, b, Op::And);
}

Rects rectsOr(const Rects& a, const Rects& b) {
    return combine(a, b, Op::Or);
}

Rects rectsDiff(const Rects& a, const Rects& b) {
    return combine(a, b, Op::Diff);
}

Rects rectsXor(const Rects& a, const Rects& b) {
    return combine(a, b, Op::Xor);
}

Rects rectsClip(const Rects& a, const RECT& r) {
    return rectsAnd(a, Rects{r});
}

// Compares the lists item by item, so equal areas compare equal only when both lists are in banded
// form.
bool rectsEqual(const Rects& a, const Rects& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const RECT& x, const RECT& y) {
        return x.left == y.left && x.top == y.top && x.right == y.right && x.bottom == y.bottom;
    });
}

// Right and bottom edges are outside, so rectangles that touch never both contain a point.
bool rectsContain(const Rects& a, int x, int y) {
    for (const RECT& q : a)
        if (x >= q.left && x < q.right && y >= q.top && y < q.bottom) return true;
    return false;
}

Rects rectsOffset(Rects a, int dx, int dy) {
    // Saturating, so that no offset a program asks for can overflow.
    auto move = [](int v, int d) {
        // The sum is made in 64 bits and then held within 1073741824 either way: 10 moved by
        // 2000000000 gives 1073741824.
        long long limit = 1 << 30, moved = static_cast<long long>(v) + d;
        return static_cast<int>(std::clamp(moved, -limit, limit));
    };
    for (RECT& r : a) r = RECT{move(r.left, dx), move(r.top, dy), move(r.right, dx), move(r.bottom, dy)};
    // A rectangle pushed wholly past the limit has both edges clamped to the same value, leaving
    // it empty, and an empty one must not stay in a region.
    Rects out;
    for (const RECT& r : a)
        if (!rectEmpty(r)) out.push_back(r);
    return out;
}

// Empty rectangles are skipped so they cannot stretch the box. With nothing left the result is all
// zeros.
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
// Counting rectangles is enough because the banded form stores a plain rectangle as exactly one.
int regionType(const Rects& r) {
    return r.empty() ? NULLREGION : r.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
// Points into the object itself, so writing through it changes the region behind the handle. A
// handle of another kind gives null.
Rects* regionOf(HRGN h) {
    GdiObject* o = gdiObject(h, ObjKind::Region);
    return o ? &o->region : nullptr;
}
}  // namespace

// The corners may come in any order. An empty rectangle still makes an object, a region with no
// rectangles, which can serve as a destination for CombineRgn.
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

// Replaces the contents under the same handle; an empty rectangle leaves the region empty.
void SetRectRgn(HRGN h, int left, int top, int right, int bottom) {
    if (Rects* r = regionOf(h)) {
        r->clear();
        RECT x{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
        if (!rectEmpty(x)) r->push_back(x);
    }
}

// dst may also be one of the sources: the result is built in out and moved over only at the end. A
// bad handle or an unknown mode leaves dst as it was. RGN_COPY does not look at b.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
    Rects* d = regionOf(dst);
    Rects* ra = regionOf(a);
    Rects* rb = regionOf(b);
    if (!d || !ra || (mode != RGN_COPY && !rb)) return ERROR;
    Rects out;
    switch (mode) {
        case RGN_AND: out = rectsAnd(*ra, *rb); break;
        case RGN_OR: out = rectsOr(*ra, *rb); break;
        case RGN_XOR: out = rectsXor(*ra, *rb); break;
        case RGN_DIFF: out = rectsDiff(*ra, *rb); break;
        // Joining with nothing copies the region and puts it in banded form on the way.
        case RGN_COPY: out = rectsOr(*ra, Rects{}); break;
        default: return ERROR;
    }
    *d = std::move(out);
    return regionType(*d);
}

int OffsetRgn(HRGN h, int dx, int dy) {
    Rects* r = regionOf(h);
    if (!r) return ERROR;
    *r = rectsOffset(std::move(*r), dx, dy);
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
    return r && rectsContain(*r, x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN h, const RECT* rc) {
    Rects* r = regionOf(h);
    return r && rc && !rectsClip(*r, *rc).empty();
}

// Regions are equal when no point lies in just one of them, whatever form their lists have. A bad
// handle yields ERROR, which is 0 and so reads as FALSE.
BOOL EqualRgn(HRGN a, HRGN b) {
    Rects* ra = regionOf(a);
    Rects* rb = regionOf(b);
    if (!ra || !rb) return ERROR;
    return rectsXor(*ra, *rb).empty() ? TRUE : FALSE;
}

namespace {
// Logical region rectangles to device ones.
Rects toDeviceRects(const DC& dc, const Rects& r) {
    Rects out;
    // The device position of logical (0,0) serves as the shift for every rectangle, so sizes stay
    // as they are.
    POINT o = toDevice(dc, 0, 0);
    for (const RECT& x : r) out.push_back(rectOffset(x, o.x, o.y));
    return out;
}
}  // namespace

// The rectangles move twice, from logical to device coordinates and then by the target's origin,
// because t.clip, which cuts them before filling, is in the target's own coordinates.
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
    // Works on a copy, since the region must stay whole for the other shifts and for the final
    // difference.
    auto shifted = [&](int dx, int dy) {
        Rects s = *r;
        for (RECT& x : s) x = rectOffset(x, dx, dy);
        return s;
    };
    inner = rectsAnd(inner, shifted(width, 0));
    inner = rectsAnd(inner, shifted(-width, 0));
    inner = rectsAnd(inner, shifted(0, height));
    inner = rectsAnd(inner, shifted(0, -height));
    // For {0,0,10,10} with width and height 1, the four shifts leave {1,1,9,9} inside. The frame
    // is then a top row, two side columns and a bottom row, each one pixel thick.
    Rects frame = rectsDiff(*r, inner);
    Target t;
    if (!targetOf(h, t)) return FALSE;
    Rects dev;
    for (const RECT& x : toDeviceRects(*dc, frame)) dev.push_back(rectOffset(x, t.originX, t.originY));
    fillRects(t, rectsAnd(dev, t.clip), brush, *dc, -1);
    return TRUE;
}

// Inverting twice restores a pixel, so this depends on the region's rectangles never overlapping.
BOOL InvertRgn(HDC h, HRGN rgn) {
    Rects* r = regionOf(rgn);
    if (!r) return FALSE;
    for (const RECT& x : *r) InvertRect(h, &x);
    return TRUE;
}

// A null region removes the clip altogether, which differs from an empty region, where nothing is
// left to draw on. The rectangles are copied, so later changes to the region do not affect the DC.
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
    // With no clip set, the whole 16-bit coordinate range stands for it, giving the clip functions
    // below something to cut from.
    return Rects{RECT{-32768, -32768, 32767, 32767}};
}
}  // namespace

// The corners are converted to device coordinates before cutting, because the stored clip is kept
// in those. A DC without a clip has one from here on.
int IntersectClipRect(HDC h, int left, int top, int right, int bottom) {
    DC* dc = dcOf(h);
    if (!dc) return ERROR;
    POINT a = toDevice(*dc, left, top), b = toDevice(*dc, right, bottom);
    dc->s.clip = rectsClip(currentClip(*dc), RECT{a.x, a.y, b.x, b.y});
    return regionType(*dc->s.clip);
}

// Cutting {0,0,10,10} out of an unclipped DC leaves four rectangles, above, left, right and below,
// so the result is COMPLEXREGION.
int ExcludeClipRect(HDC h, int left, int top, int right, int bottom) {
    DC* dc = dcOf(h);
    if (!dc) return ERROR;
    POINT a = toDevice(*dc, left, top), b = toDevice(*dc, right, bottom);
    dc->s.clip = rectsDiff(currentClip(*dc), Rects{RECT{a.x, a.y, b.x, b.y}});
    return regionType(*dc->s.clip);
}

// Reports the clip of the drawing target, not just the one stored in the DC.
int GetClipBox(HDC h, RECT* box) {
    DC* dc = dcOf(h);
    Target t;
    if (!dc || !box || !targetOf(h, t)) return ERROR;
    RECT b = rectsBox(t.clip);
    // Undoes the two shifts FillRgn applies, giving the box in logical coordinates. An empty clip
    // is returned as zeros, without any shift.
    POINT o = toDevice(*dc, 0, 0);
    *box = rectEmpty(b) ? RECT{} : rectOffset(b, -t.originX - o.x, -t.originY - o.y);
    return regionType(t.clip);
}

}  // namespace win16
