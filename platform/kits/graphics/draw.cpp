// Drawing into the selected buffer or the display: pixels, lines,
// rectangles, text in the 8 x 8 font, seed and border fills.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/host/host.h"
#include "platform/kits/graphics/internal.h"

namespace kits::graphics {

using detail::kit;

namespace {

// Without a target the size is that of the display, 320 x 200.
int targetWidth() { return kit().draw.target ? kit().draw.target->width : 320; }
int targetHeight() { return kit().draw.target ? kit().draw.target->height : 200; }

// Clips to the target, since a buffer's pixelAt does no check and x = -1 would land in the row
// above. On the display the caller must already hold a DisplayGuard.
void plot(int x, int y, uint8_t colour) {
    Buffer* t = kit().draw.target;
    if (x < 0 || y < 0 || x >= targetWidth() || y >= targetHeight()) return;
    if (t) *t->pixelAt(x, y) = colour;
    else detail::rawWrite(x, y, &colour, 1);
}

// Does not check bounds for a buffer; callers test the coordinates first.
uint8_t peek(int x, int y) {
    Buffer* t = kit().draw.target;
    if (t) return *t->pixelAt(x, y);
    return detail::rawRead(x, y);
}

// Both ends are included and must come in order: x1 > x2 draws nothing.
void span(int x1, int x2, int y, uint8_t colour) {
    if (y < 0 || y >= targetHeight()) return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, targetWidth() - 1);
    if (x1 > x2) return;
    Buffer* t = kit().draw.target;
    if (t) {
        std::memset(t->pixelAt(x1, y), colour, static_cast<size_t>(x2 - x1 + 1));
        return;
    }
    // 320 bytes are enough, because this path is reached only for the display, where the span has
    // been clipped to its width.
    uint8_t row[320];
    std::memset(row, colour, sizeof row);
    detail::rawWrite(x1, y, row, x2 - x1 + 1);
}

// Guards the pointer only when drawing goes to the display.
struct DisplayGuard {
    // Decided once, before the constructor body runs, so the destructor makes the matching call
    // even if the target changes in between.
    bool display = kit().draw.target == nullptr;
    DisplayGuard() {
        if (display) detail::erasePointer();
    }
    ~DisplayGuard() {
        if (display) detail::drawPointer();
    }
};

}  // namespace

DrawState drawState() { return kit().draw; }
// Replaces the target along with the colours, so a state saved earlier must not name a buffer
// deleted since.
void setDrawState(const DrawState& state) { kit().draw = state; }
void setColour(int colour) { kit().draw.colour = colour; }
void setBackground(int colour) { kit().draw.background = colour; }
int background() { return kit().draw.background; }

void setFillStyle(int pattern, int colour, int mode) {
    kit().draw.fillPattern = pattern;
    kit().draw.fillColour = colour;
    kit().draw.fillMode = mode;
}

void setLineStyle(int style, int width) {
    kit().draw.lineStyle = style;
    kit().draw.lineWidth = std::max(1, width);
}

void rectangle(int x1, int y1, int x2, int y2, int mode) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    DisplayGuard guard;
    const DrawState& s = kit().draw;
    if (mode == kFill || mode == kFillOutline) {
        for (int y = y1; y <= y2; ++y) span(x1, x2, y, static_cast<uint8_t>(s.fillColour));
    }
    if (mode == kOutline || mode == kFillOutline) {
        const uint8_t c = static_cast<uint8_t>(s.colour);
        // Each pass draws a ring one pixel further in and stops when the sides cross. For corners
        // 0 and 3 with width 5, the rings at 0 and 1 are drawn and w = 2 ends the loop, as 2 > 1.
        for (int w = 0; w < s.lineWidth && x1 + w <= x2 - w && y1 + w <= y2 - w; ++w) {
            span(x1 + w, x2 - w, y1 + w, c);
            span(x1 + w, x2 - w, y2 - w, c);
            for (int y = y1 + w; y <= y2 - w; ++y) {
                plot(x1 + w, y, c);
                plot(x2 - w, y, c);
            }
        }
    }
}

// Bresenham's line for all directions, both end points drawn. From (0, 0) to (4, 2), err starts at
// 4 - 2 = 2 and the pixels are (0, 0), (1, 1), (2, 1), (3, 2), (4, 2).
void line(int x1, int y1, int x2, int y2) {
    DisplayGuard guard;
    const uint8_t c = static_cast<uint8_t>(kit().draw.colour);
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        plot(x1, y1, c);
        if (x1 == x2 && y1 == y2) break;
        // Both tests use the value from before either step, so one pass can move in x and y
        // together.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
    kit().draw.x = x2;
    kit().draw.y = y2;
}

void moveTo(int x, int y) {
    kit().draw.x = x;
    kit().draw.y = y;
}

// Plots only the set bits of each glyph, bit 7 leftmost, so what lies behind the text stays. The
// position ends 8 pixels further right for each character.
void text(int x, int y, std::string_view s) {
    DisplayGuard guard;
    const uint8_t c = static_cast<uint8_t>(kit().draw.colour);
    for (unsigned char ch : s) {
        const uint8_t* glyph = host::pcGlyph8(ch);
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col)
                if (glyph[row] & (0x80 >> col)) plot(x + col, y + row, c);
        x += 8;
    }
    kit().draw.x = x;
    kit().draw.y = y;
}

void putPixel(int x, int y, int colour) {
    DisplayGuard guard;
    plot(x, y, static_cast<uint8_t>(colour));
}

int readPixel(int x, int y) {
    // -1 cannot be mistaken for a colour, which is 0 to 255.
    if (x < 0 || y < 0 || x >= targetWidth() || y >= targetHeight()) return -1;
    DisplayGuard guard;
    return peek(x, y);
}

namespace {

// The fill's view of its target a row at a time: a buffer's own rows, or
// rows of the display read once when first touched and written back, those
// that changed, at the end.
class FillSurface {
public:
    FillSurface() : target_(kit().draw.target), width_(targetWidth()), height_(targetHeight()) {
        if (!target_) {
            copy_.resize(320 * 200);
            loaded_.assign(200, false);
            changed_.assign(200, false);
        }
    }
    // Runs on every way out of scanFill, so a fill that ran out of work space still shows what it
    // did. The caller's DisplayGuard outlives this object, so the pointer is still off the display
    // during these writes.
    ~FillSurface() {
        if (target_) return;
        for (int y = 0; y < height_; ++y)
            if (changed_[static_cast<size_t>(y)]) detail::rawWrite(0, y, &copy_[static_cast<size_t>(y) * 320], 320);
    }
    FillSurface(const FillSurface&) = delete;
    FillSurface& operator=(const FillSurface&) = delete;
    int width() const { return width_; }
    int height() const { return height_; }
    // The copy is never resized after construction, so returned row pointers stay valid while
    // other rows are loaded.
    uint8_t* row(int y) {
        if (target_) return target_->pixelAt(0, y);
        uint8_t* r = &copy_[static_cast<size_t>(y) * 320];
        if (!loaded_[static_cast<size_t>(y)]) {
            for (int x = 0; x < 320; ++x) r[x] = detail::rawRead(x, y);
            loaded_[static_cast<size_t>(y)] = true;
        }
        return r;
    }
    // Going through row() loads the row first; otherwise the write-back would put zeros beside the
    // span.
    void fill(int x1, int x2, int y, uint8_t colour) {
        std::memset(row(y) + x1, colour, static_cast<size_t>(x2 - x1 + 1));
        if (!target_) changed_[static_cast<size_t>(y)] = true;
    }

private:
    Buffer* target_;
    int width_, height_;
    std::vector<uint8_t> copy_;
    std::vector<bool> loaded_, changed_;
};

// Which of eight pixels (one word, the first in the low byte) belong to the
// area: the top bit of each such byte set. Exact, byte by byte.
constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full, kTop = 0x8080808080808080ull;
// Each byte's sum is at most 0x7F + 0x7F = 0xFE, so nothing carries into the next byte. A byte
// 0x00 gives 0x7F and, inverted, 0x80; 0x01 and 0x80 both become 0xFF and then 0.
inline uint64_t zeroBytes(uint64_t x) { return ~(((x & kLow7) + kLow7) | x | kLow7); }
// Repeats the value in all eight bytes: 0x12 becomes 0x1212121212121212.
inline uint64_t spread(uint8_t v) { return 0x0101010101010101ull * v; }

struct SeedArea {
    uint64_t seed;
    explicit SeedArea(uint8_t s) : seed(spread(s)) {}
    bool operator()(uint8_t v) const { return v == static_cast<uint8_t>(seed); }
    uint64_t word(uint64_t w) const { return zeroBytes(w ^ seed); }
};

// The fill colour bounds the area as the border does. Without that, pixels already filled would
// still count as inside and be seeded again.
struct BorderArea {
    uint64_t border, colour;
    BorderArea(uint8_t b, uint8_t c) : border(spread(b)), colour(spread(c)) {}
    bool operator()(uint8_t v) const { return v != static_cast<uint8_t>(border) && v != static_cast<uint8_t>(colour); }
    uint64_t word(uint64_t w) const { return ~(zeroBytes(w ^ border) | zeroBytes(w ^ colour)) & kTop; }
};

inline uint64_t load(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// The first pixel from x on (up to `last`) that is outside the area, or last + 1.
template <typename Area>
int endOfRun(const uint8_t* r, int x, int last, const Area& area) {
    for (; x + 7 <= last; x += 8) {
        // The lowest set bit marks the first pixel outside: if that is bit 23, 23 / 8 = 2 and the
        // answer is x + 2. This relies on the first pixel being in the low byte.
        const uint64_t out = ~area.word(load(r + x)) & kTop;
        if (out) return x + __builtin_ctzll(out) / 8;
    }
    while (x <= last && area(r[x])) ++x;
    return x;
}

// The first pixel from x on (up to `last`) that is inside the area, or last + 1.
template <typename Area>
int endOfGap(const uint8_t* r, int x, int last, const Area& area) {
    for (; x + 7 <= last; x += 8) {
        const uint64_t in = area.word(load(r + x));
        if (in) return x + __builtin_ctzll(in) / 8;
    }
    while (x <= last && !area(r[x])) ++x;
    return x;
}

// The last pixel from x down (to 0) that is outside the area, or -1.
template <typename Area>
int startOfRun(const uint8_t* r, int x, const Area& area) {
    // The word covers x - 7 to x, and here the highest set bit is the nearest pixel outside: bit
    // 47 gives 47 / 8 = 5, so x - 2.
    for (; x >= 7; x -= 8) {
        const uint64_t out = ~area.word(load(r + x - 7)) & kTop;
        if (out) return x - 7 + (63 - __builtin_clzll(out)) / 8;
    }
    while (x >= 0 && area(r[x])) --x;
    return x;
}

// Scan-line fill of the area around (x, y). Seeds wait in the caller's work
// area, 4 bytes each: one at the start of every run of the area in the rows
// above and below a filled span.
template <typename Area>
bool scanFill(int x, int y, uint8_t* work, size_t workBytes, const Area& inside) {
    const uint8_t colour = static_cast<uint8_t>(kit().draw.fillColour);
    // A null work area holds no seeds, so the first push fails and the fill returns false with
    // nothing drawn.
    const size_t capacity = work ? workBytes / 4 : 0;
    size_t count = 0;
    auto push = [&](int px, int py) {
        if (count >= capacity) return false;
        uint8_t* e = work + count * 4;
        // Stored byte by byte, so the work area needs no alignment: 300 is kept as 0x2C, 0x01.
        // Sixteen bits cover the largest buffer side, 4096.
        e[0] = static_cast<uint8_t>(px);
        e[1] = static_cast<uint8_t>(px >> 8);
        e[2] = static_cast<uint8_t>(py);
        e[3] = static_cast<uint8_t>(py >> 8);
        ++count;
        return true;
    };
    FillSurface surface;
    const int w = surface.width(), h = surface.height();
    if (x < 0 || y < 0 || x >= w || y >= h || !inside(surface.row(y)[x])) return true;
    if (!push(x, y)) return false;
    while (count > 0) {
        --count;
        // The slot is free again after the decrement, so its values are read out before any push
        // can overwrite them.
        const uint8_t* e = work + count * 4;
        const int px = e[0] | e[1] << 8, py = e[2] | e[3] << 8;
        const uint8_t* r = surface.row(py);
        // Another span may have filled this pixel while its seed waited.
        if (!inside(r[px])) continue;
        // The searches return the first pixel outside on each side, hence the + 1 and - 1.
        const int left = startOfRun(r, px, inside) + 1, right = endOfRun(r, px, w - 1, inside) - 1;
        surface.fill(left, right, py, colour);
        for (int ny : {py - 1, py + 1}) {
            if (ny < 0 || ny >= h) continue;
            const uint8_t* n = surface.row(ny);
            // Alternates between skipping a gap and skipping a run. Under a span 0 to 9 with area
            // at 2 to 4 and 7 to 9, it seeds 2 and 7, then gets 10 and stops.
            for (int nx = endOfGap(n, left, right, inside); nx <= right;
                 nx = endOfGap(n, endOfRun(n, nx, right, inside), right, inside))
                if (!push(nx, ny)) return false;
        }
    }
    return true;
}

}  // namespace

bool seedFill(int x, int y, uint8_t* work, size_t workBytes) {
    if (x < 0 || y < 0 || x >= targetWidth() || y >= targetHeight()) return true;
    DisplayGuard guard;
    const uint8_t seed = peek(x, y);
    const uint8_t colour = static_cast<uint8_t>(kit().draw.fillColour);
    // Filled pixels would otherwise still match the seed colour, and the scan would keep seeding
    // them.
    if (seed == colour) return true;
    return scanFill(x, y, work, workBytes, SeedArea(seed));
}

// Starting on the border or on the fill colour fills nothing and returns true.
bool borderFill(int x, int y, int border, uint8_t* work, size_t workBytes) {
    if (x < 0 || y < 0 || x >= targetWidth() || y >= targetHeight()) return true;
    DisplayGuard guard;
    const uint8_t b = static_cast<uint8_t>(border);
    const uint8_t colour = static_cast<uint8_t>(kit().draw.fillColour);
    return scanFill(x, y, work, workBytes, BorderArea(b, colour));
}

}  // namespace kits::graphics
