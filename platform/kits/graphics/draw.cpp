// Drawing into the selected buffer or the display: pixels, lines,
// rectangles, text in the 8 x 8 font, seed and border fills.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/host/host.h"
#include "platform/kits/graphics/internal.h"

namespace kits::graphics {

using detail::kit;

namespace {

int targetWidth() { return kit().draw.target ? kit().draw.target->width : 320; }
int targetHeight() { return kit().draw.target ? kit().draw.target->height : 200; }

void plot(int x, int y, uint8_t colour) {
    Buffer* t = kit().draw.target;
    if (x < 0 || y < 0 || x >= targetWidth() || y >= targetHeight()) return;
    if (t) *t->pixelAt(x, y) = colour;
    else detail::rawWrite(x, y, &colour, 1);
}

uint8_t peek(int x, int y) {
    Buffer* t = kit().draw.target;
    if (t) return *t->pixelAt(x, y);
    return detail::rawRead(x, y);
}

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
    uint8_t row[320];
    std::memset(row, colour, sizeof row);
    detail::rawWrite(x1, y, row, x2 - x1 + 1);
}

// Guards the pointer only when drawing goes to the display.
struct DisplayGuard {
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

void line(int x1, int y1, int x2, int y2) {
    DisplayGuard guard;
    const uint8_t c = static_cast<uint8_t>(kit().draw.colour);
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        plot(x1, y1, c);
        if (x1 == x2 && y1 == y2) break;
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
    if (x < 0 || y < 0 || x >= targetWidth() || y >= targetHeight()) return -1;
    DisplayGuard guard;
    return peek(x, y);
}

namespace {

// Scan-line fill: `inside(x, y)` says whether a pixel belongs to the area.
// Seeds wait in the caller's work area, 4 bytes each.
template <typename Inside>
bool scanFill(int x, int y, uint8_t* work, size_t workBytes, Inside inside) {
    const uint8_t colour = static_cast<uint8_t>(kit().draw.fillColour);
    const size_t capacity = work ? workBytes / 4 : 0;
    size_t count = 0;
    auto push = [&](int px, int py) {
        if (count >= capacity) return false;
        uint8_t* e = work + count * 4;
        e[0] = static_cast<uint8_t>(px);
        e[1] = static_cast<uint8_t>(px >> 8);
        e[2] = static_cast<uint8_t>(py);
        e[3] = static_cast<uint8_t>(py >> 8);
        ++count;
        return true;
    };
    const int w = targetWidth(), h = targetHeight();
    if (x < 0 || y < 0 || x >= w || y >= h || !inside(x, y)) return true;
    if (!push(x, y)) return false;
    while (count > 0) {
        --count;
        const uint8_t* e = work + count * 4;
        int px = e[0] | e[1] << 8, py = e[2] | e[3] << 8;
        if (!inside(px, py)) continue;
        int left = px, right = px;
        while (left > 0 && inside(left - 1, py)) --left;
        while (right < w - 1 && inside(right + 1, py)) ++right;
        span(left, right, py, colour);
        for (int ny : {py - 1, py + 1}) {
            if (ny < 0 || ny >= h) continue;
            bool inRun = false;
            for (int nx = left; nx <= right; ++nx) {
                const bool in = inside(nx, ny);
                if (in && !inRun && !push(nx, ny)) return false;
                inRun = in;
            }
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
    if (seed == colour) return true;
    return scanFill(x, y, work, workBytes, [&](int px, int py) { return peek(px, py) == seed; });
}

bool borderFill(int x, int y, int border, uint8_t* work, size_t workBytes) {
    if (x < 0 || y < 0 || x >= targetWidth() || y >= targetHeight()) return true;
    DisplayGuard guard;
    const uint8_t b = static_cast<uint8_t>(border);
    const uint8_t colour = static_cast<uint8_t>(kit().draw.fillColour);
    return scanFill(x, y, work, workBytes,
                    [&](int px, int py) { const uint8_t v = peek(px, py); return v != b && v != colour; });
}

}  // namespace kits::graphics
