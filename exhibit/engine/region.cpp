/*
 * Stores a region as 16-bit words in a handle block: four bounds, a count, the bands and an end
 * mark. Combining and moving go through vectors: RegionWords copies the block out, bandsOf turns
 * it into bands, and wordsOf and setWords put the changed result back. Point and rectangle tests
 * go through RegionRects, which reads the locked block directly. Bands must stay in ascending x,
 * and each row list in ascending y with an even length, since the lookups rely on it.
 */
#include "exhibit/engine/region.h"

#include <algorithm>
#include <cstring>

#include "exhibit/engine/fatal.h"

namespace exhibit {

// While set, And and Or in CombineRgn give a plain rectangle made from the two bounds; Copy, Xor
// and Diff are not affected.
bool RectRegions = false;

namespace {

using Band = RegionBand;

int16_t s16(uint16_t v) { return static_cast<int16_t>(v); }

ScreenRect boundsOf(const std::vector<uint16_t>& w) {
    return ScreenRect{s16(w[0]), s16(w[1]), s16(w[2]), s16(w[3])};
}

// The bands of a region; a region without a band list is its bounds.
// Damaged lists (counts past the end) stop where they stop making sense.
std::vector<Band> bandsOf(const std::vector<uint16_t>& w) {
    std::vector<Band> bands;
    if (w.size() < 5) return bands;
    ScreenRect b = boundsOf(w);
    size_t count = w[4];
    if (count == 0) {
        if (!EmptyRect(b)) {
            bands.push_back(Band{b.left, {b.top, b.bottom}});
            bands.push_back(Band{b.right, {}});
        }
        return bands;
    }
    // The count word may claim more words than the block holds, so the walk ends at the smaller of
    // the two.
    size_t end = std::min(w.size(), 5 + count);
    size_t i = 5;
    while (i + 2 <= end) {
        Band band{s16(w[i]), {}};
        size_t n = w[i + 1];
        // Rows come in start and end pairs, so an odd count, or one running past the end, stops
        // the walk and keeps the bands read so far.
        if (n & 1 || i + 2 + n > end) break;
        for (size_t k = 0; k < n; ++k) band.ys.push_back(s16(w[i + 2 + k]));
        bands.push_back(std::move(band));
        i += 2 + n;
    }
    return bands;
}

std::vector<uint16_t> wordsOf(const ScreenRect& bounds, const std::vector<Band>& bands) {
    std::vector<uint16_t> w = {static_cast<uint16_t>(bounds.left), static_cast<uint16_t>(bounds.top),
                               static_cast<uint16_t>(bounds.right), static_cast<uint16_t>(bounds.bottom), 0};
    for (const Band& b : bands) {
        w.push_back(static_cast<uint16_t>(b.x));
        w.push_back(static_cast<uint16_t>(b.ys.size()));
        for (int y : b.ys) w.push_back(static_cast<uint16_t>(y));
    }
    // The count covers the band words alone, so it is taken before the end mark goes on: a
    // rectangle's two bands give 4 + 2 = 6.
    w[4] = static_cast<uint16_t>(w.size() - 5);
    w.push_back(0xFFFF);
    return w;
}

std::vector<uint16_t> emptyWords() { return {0x7FFF, 0x7FFF, 0, 0, 0, 0xFFFF}; }

std::vector<uint16_t> rectWords(const ScreenRect& r) {
    if (EmptyRect(r)) return emptyWords();
    return wordsOf(r, {Band{r.left, {r.top, r.bottom}}, Band{r.right, {}}});
}

// Gives the rows in force at column x, those of the last band starting at or before it; the early
// stop needs ascending x. Null means that x lies left of the first band.
const std::vector<int>* listAt(const std::vector<Band>& bands, int x) {
    const std::vector<int>* list = nullptr;
    for (const Band& b : bands) {
        if (b.x > x) break;
        list = &b.ys;
    }
    return list;
}

// Counts the edges up to and including row y; an odd count means inside. For {20, 40}, row 20
// passes one edge and is inside, row 40 passes two and is outside.
bool inside(const std::vector<int>* list, int y) {
    if (!list) return false;
    int n = 0;
    for (int v : *list) {
        if (v > y) break;
        ++n;
    }
    return n & 1;
}

bool apply(int type, bool a, bool b) {
    switch (type) {
    case kRgnAnd: return a && b;
    case kRgnOr: return a || b;
    case kRgnXor: return a != b;
    default: return a && !b;
    }
}

uint16_t lockState(Handle h) { return HandleFlags(h) & 0xFF; }

}  // namespace

std::vector<uint16_t> RegionWords(Handle r) {
    uint32_t size = HandleSize(r);
    // Six words, 12 bytes, are the least a region needs: four bounds, the count and the end mark.
    // A smaller block reads as empty.
    if (size < 12) return emptyWords();
    const uint8_t* p = HandleLock(r);
    std::vector<uint16_t> w(size / 2);
    for (size_t i = 0; i < w.size(); ++i) w[i] = static_cast<uint16_t>(p[2 * i] | p[2 * i + 1] << 8);
    HandleUnlock(r);
    return w;
}

namespace {
void setWords(Handle r, const uint16_t* words, size_t count) {
    uint32_t size = static_cast<uint32_t>(count * 2);
    // The wanted size is rounded up to a multiple of four before comparing, so 14 bytes match a
    // block of 16. The resize comes before the lock because the address must be that of the final
    // block.
    if (HandleSize(r) != ((size + 3) & ~3u)) HandleRealloc(r, size);
    uint8_t* p = HandleLock(r);
    for (size_t i = 0; i < count; ++i) {
        p[2 * i] = static_cast<uint8_t>(words[i]);
        p[2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
    }
    HandleUnlock(r);
}
}  // namespace

void SetRegionWords(Handle r, const std::vector<uint16_t>& words) { setWords(r, words.data(), words.size()); }

Handle NewRegion() {
    Handle h = HandleAlloc(0, 12);
    SetRegionWords(h, emptyWords());
    return h;
}

void SetEmptyRegion(Handle r) { SetRegionWords(r, emptyWords()); }
void SetRectRegion(Handle r, const ScreenRect& rect) {
    if (EmptyRect(rect)) return SetEmptyRegion(r);
    // One band from the left edge to the right, as rectWords lays it out.
    const uint16_t l = static_cast<uint16_t>(rect.left), t = static_cast<uint16_t>(rect.top),
                   rt = static_cast<uint16_t>(rect.right), b = static_cast<uint16_t>(rect.bottom);
    // For {10, 20, 30, 40} this is 10, 20, 30, 40, 6, 10, 2, 20, 40, 30, 0 and the end mark: 12
    // words, the 24 bytes that RectRegion allocates.
    const uint16_t words[] = {l, t, rt, b, 6, l, 2, t, b, rt, 0, 0xFFFF};
    setWords(r, words, std::size(words));
}

Handle RectRegion(int left, int top, int right, int bottom) {
    Handle h = HandleAlloc(0, 24);
    ScreenRect r;
    SetRect(r, left, top, right, bottom);
    SetRectRegion(h, r);
    return h;
}

void RegionBounds(Handle r, ScreenRect& out) {
    if (HandleSize(r) < 12) {
        out = boundsOf(emptyWords());
        return;
    }
    const uint8_t* p = HandleLock(r);
    auto word = [p](int i) { return static_cast<int16_t>(p[2 * i] | p[2 * i + 1] << 8); };
    out = ScreenRect{word(0), word(1), word(2), word(3)};
    HandleUnlock(r);
}

void OffsetRegion(Handle r, int dx, int dy) {
    std::vector<uint16_t> w = RegionWords(r);
    // The empty region stays the empty region (its bounds are a marker).
    if (EmptyRect(boundsOf(w))) return;
    std::vector<Band> bands = bandsOf(w);
    ScreenRect b = boundsOf(w);
    OffsetRect(b, dx, dy);
    // Without a band list the bounds are the whole shape, so moving them is enough and the region
    // stays without a list.
    if (w[4] == 0) {
        std::vector<uint16_t> out = w;
        out[0] = static_cast<uint16_t>(b.left);
        out[1] = static_cast<uint16_t>(b.top);
        out[2] = static_cast<uint16_t>(b.right);
        out[3] = static_cast<uint16_t>(b.bottom);
        SetRegionWords(r, out);
        return;
    }
    for (Band& band : bands) {
        band.x += dx;
        for (int& y : band.ys) y += dy;
    }
    SetRegionWords(r, wordsOf(b, bands));
}

void CombineRgn(Handle destination, Handle first, Handle second, int type) {
    uint16_t lockD = lockState(destination), lock1 = lockState(first), lock2 = lockState(second);
    // Both sources are copied out before anything is written, so the destination may be the same
    // handle as either of them.
    std::vector<uint16_t> a = RegionWords(first), b = RegionWords(second);
    ScreenRect ra = boundsOf(a), rb = boundsOf(b), u, x;
    UnionRect(ra, rb, u);
    IntersectRect(ra, rb, x);
    std::vector<uint16_t> result;
    bool overlap = !EmptyRect(ra) && !EmptyRect(rb) && RectsOverlap(ra, rb);
    if (type == kRgnCopy) {
        result = a;
    } else if (RectRegions && (type == kRgnAnd || type == kRgnOr)) {
        result = rectWords(type == kRgnAnd ? x : u);
    } else if ((type == kRgnAnd || type == kRgnDiff) && !overlap) {
        result = type == kRgnAnd ? emptyWords() : a;
    } else if ((type == kRgnOr || type == kRgnXor) && a[4] + b[4] >= 2000) {
        // Two long lists, 2000 words or more together, are not merged; the bounding rectangle
        // stands for them and may cover more than they do.
        result = rectWords(u);
    } else {
        std::vector<Band> ba = bandsOf(a), bb = bandsOf(b), out;
        std::vector<int> xs;
        for (const Band& band : ba) xs.push_back(band.x);
        for (const Band& band : bb) xs.push_back(band.x);
        std::sort(xs.begin(), xs.end());
        // Between two neighbouring columns of this list neither source changes, so one row list
        // describes the whole strip up to the next column.
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
        std::vector<int> previous;
        size_t words = 0;
        for (int bx : xs) {
            const std::vector<int>* la = listAt(ba, bx);
            const std::vector<int>* lb = listAt(bb, bx);
            std::vector<int> ys;
            if (la) ys.insert(ys.end(), la->begin(), la->end());
            if (lb) ys.insert(ys.end(), lb->begin(), lb->end());
            std::sort(ys.begin(), ys.end());
            ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
            std::vector<int> list;
            bool state = false;
            for (int y : ys) {
                // A row becomes an edge when the combined state flips there, so touching spans
                // merge: Or of {0, 10} and {10, 20} gives {0, 20}.
                bool now = apply(type, inside(la, y), inside(lb, y));
                if (now != state) {
                    list.push_back(y);
                    state = now;
                }
            }
            // A band equal to the one before adds nothing. Or of columns 0 to 10 and 5 to 15 over
            // the same rows visits 0, 5, 10 and 15 but keeps the bands at 0 and 15. As `previous`
            // starts empty, leading columns without rows are dropped too.
            if (list == previous) continue;
            out.push_back(Band{bx, list});
            words += 2 + list.size();
            previous = list;
        }
        if (out.empty()) result = emptyWords();
        else if (words > 2990) result = rectWords(u);  // the scratch block's size
        else result = wordsOf(u, out);
    }
    SetRegionWords(destination, result);
    // Locks taken on the way must have been given back, so the low flag byte of each handle has to
    // match its value on entry.
    if (lockState(destination) != lockD) FatalError("*** CombineRgn hDst differn locking status ***");
    if (lockState(first) != lock1) FatalError("*** CombineRgn hSrc1 differn locking status ***");
    if (lockState(second) != lock2) FatalError("*** CombineRgn hSrc2 differn locking status ***");
}

std::vector<RegionBand> RegionBands(Handle r) { return bandsOf(RegionWords(r)); }

// Read straight from the region's words, band after band as bandsOf reads
// them: a blit asks for them every time.
std::vector<ScreenRect> RegionRects(Handle r) {
    std::vector<ScreenRect> rects;
    const uint32_t size = HandleSize(r);
    if (size < 12) return rects;
    const uint8_t* p = HandleLock(r);
    auto word = [p](size_t i) { return static_cast<uint16_t>(p[2 * i] | p[2 * i + 1] << 8); };
    auto add = [&rects](int left, int top, int right, int bottom) {
        ScreenRect rect;
        SetRect(rect, left, top, right, bottom);
        if (!EmptyRect(rect)) rects.push_back(rect);
    };
    const size_t count = word(4);
    if (count == 0) {
        add(s16(word(0)), s16(word(1)), s16(word(2)), s16(word(3)));
    } else {
        const size_t end = std::min<size_t>(size / 2, 5 + count);
        size_t at = 0, n = 0;  // the band before: its ys from word `at`, n of them
        int x = 0;
        for (size_t i = 5; i + 2 <= end;) {
            const size_t ys = word(i + 1);
            if (ys & 1 || i + 2 + ys > end) break;
            // A band's right edge is the next band's x, so its rectangles are added one step late:
            // the words 10, 2, 20, 40, 30, 0 give {10, 20, 30, 40} on reaching 30. The last band
            // read adds none.
            for (size_t k = 0; k + 1 < n; k += 2) add(x, s16(word(at + k)), s16(word(i)), s16(word(at + k + 1)));
            x = s16(word(i));
            at = i + 2;
            n = ys;
            i += 2 + ys;
        }
    }
    HandleUnlock(r);
    return rects;
}

bool RegionContains(Handle r, int x, int y) {
    ScreenPoint p;
    SetPoint(p, x, y);
    for (const ScreenRect& rect : RegionRects(r))
        if (PointInRect(p, rect)) return true;
    return false;
}

bool RectTouchesRegion(const ScreenRect& rect, Handle region) {
    for (const ScreenRect& r : RegionRects(region))
        if (RectsOverlap(rect, r)) return true;
    return false;
}

}  // namespace exhibit
