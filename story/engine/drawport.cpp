/*
 * Draws rectangles and text for a current port, mostly into buffer B. Port-relative calls shift
 * their coordinates by the port's origin before drawing, while the calls that name a draw kind,
 * the label box and the text box take screen coordinates. Text goes character by character from
 * style byte to font and colour, then to a glyph sprite that is drawn as it is or through a
 * recoloured copy. Measuring uses the same glyph lookup, so laid-out and drawn widths agree.
 */
#include "story/engine/drawport.h"

#include <algorithm>

#include "story/engine/datafiles.h"
#include "story/engine/display.h"
#include "story/engine/sprites.h"
#include "story/engine/vmem.h"

namespace story {

namespace {

// The origin is 0, 0, so local and screen coordinates coincide while no other port is set.
DrawPort& screenPort() {
    static DrawPort p = MakePort(Rect{0, 0, 200, 320});
    return p;
}

DrawPort*& current() {
    static DrawPort* p = nullptr;
    return p;
}

DrawPort& port() { return current() ? *current() : screenPort(); }

int16_t w16(int v) { return static_cast<int16_t>(v); }

// The glyph of character c in a font, or null.
const SpriteRecord* glyph(uint8_t c, int font) {
    if (font < 0 || font >= kFontCount || c < 32 || c > 127) return nullptr;
    const FontEntry& f = Fonts()[static_cast<size_t>(font)];
    // A font's sprites follow one another from character 32: with first = 100, 'A' (65) is sprite
    // 133.
    const int n = f.first + c - 32;
    // The test of first is needed by itself: with -1, 'A' would give 32, a plausible sprite of
    // something else.
    if (f.first < 0 || n >= Sprites().spriteCount()) return nullptr;
    return &Sprites()[n];
}

// The recolouring's blocks, locked for the whole run.
struct TextWork {
    uint8_t* colourMap = nullptr;
    uint8_t* block = nullptr;
    uint32_t heap = 0;  // the heap's generation they belong to
};

TextWork& textWork() {
    static TextWork w;
    return w;
}

// The blocks, when they belong to the running heap.
const TextWork* work() {
    const TextWork& w = textWork();
    // Comparing generations keeps pointers into an earlier heap from being used after a restart.
    return w.block && VmStarted() && w.heap == VmGeneration() ? &w : nullptr;
}

// A copy of the glyph with its ink 158 in the text colour, drawn.
void drawRecoloured(const SpriteRecord& g, uint8_t colour, int kind, int x, int y) {
    const TextWork* w = work();
    const size_t bytes = g.streamBytes();
    const SpriteStreams streams = LockStreams(g);
    if (!streams.code) return;
    // The work block, or a block of the glyph's own size for the draw.
    VmHandle own = 0;
    std::vector<uint8_t> host;
    uint8_t* to = nullptr;
    if (w && bytes <= kTextWorkBytes) {
        to = w->block;
    } else if (VmStarted()) {
        own = AllocHandle(static_cast<uint32_t>(bytes));
        to = LockHandle(own);
    } else {
        host.resize(bytes);
        to = host.data();
    }
    // The pixel stream follows the code stream directly, so one copy takes both. The sprite's own
    // pixels stay unchanged, and its streams can be released before the draw.
    std::copy_n(streams.code, bytes, to);
    ReleaseStreams(g, streams);
    uint8_t local[256];
    uint8_t* map = w ? w->colourMap : local;
    // A count of 0 only clears the table.
    MakeColourMap(0, 0, map, 0, 256);
    map[kGlyphInk] = colour;
    // Starts after the code bytes, which are drawing instructions and not colours. A map entry of
    // 0 means leave alone, so just the ink changes.
    for (size_t k = g.codeLength; k < bytes; ++k)
        if (map[to[k]]) to[k] = map[to[k]];
    DrawSpriteFrom(g, to, kind, x, y, false);
    FreeHandle(own);
}

}  // namespace

// A window at top 30, left 40 gets the origin -30, -40, 170, 280 (top, left, bottom, right);
// portRect has the window's size and starts at 0, 0.
DrawPort MakePort(const Rect& windowRect) {
    DrawPort p;
    p.origin = Rect{w16(-windowRect.top), w16(-windowRect.left), w16(200 - windowRect.top), w16(320 - windowRect.left)};
    p.portRect = Rect{0, 0, w16(windowRect.bottom - windowRect.top), w16(windowRect.right - windowRect.left)};
    p.pnPat.fill(158);
    return p;
}

// The port is not owned and must outlive its use; null brings back the full-screen port.
void SetPort(DrawPort* p) { current() = p; }
DrawPort* GetPort() { return &port(); }

// The origin is negative for a window inside the screen, so subtracting adds: local v 5 in a
// window at top 30 becomes 35.
void LocalToGlobal(Point& p) {
    p.v = w16(p.v - port().origin.top);
    p.h = w16(p.h - port().origin.left);
}

void GlobalToLocal(Point& p) {
    p.v = w16(p.v + port().origin.top);
    p.h = w16(p.h + port().origin.left);
}

// The result is assigned before it is shifted, so out and r may be the same rectangle.
void LocalToGlobalR(Rect& out, const Rect& r) {
    out = r;
    OffsetRect(out, -port().origin.left, -port().origin.top);
}

void GlobalToLocalR(Rect& out, const Rect& r) {
    out = r;
    OffsetRect(out, port().origin.left, port().origin.top);
}

// Takes h first while Point holds v first. The position stays local until a text line is drawn.
void MoveTo(int h, int v) { port().pnLoc = Point{w16(v), w16(h)}; }

void PenNormal() {
    DrawPort& p = port();
    p.pnSizeH = p.pnSizeV = 1;
    p.pnMode = 8;
    p.pnPat.fill(158);
}

// All 32 bits are kept, but fills use the low byte alone: 307 paints colour 51.
void ForeColor(uint32_t colour) { port().fgColor = colour; }
void BackColor(uint32_t colour) { port().bkColor = colour; }
uint32_t GetForeColor() { return port().fgColor; }
uint32_t GetBackColor() { return port().bkColor; }

namespace {
void fillLocal(const Rect& r, uint32_t colour) {
    Rect g;
    LocalToGlobalR(g, r);
    FillRectR(kToBufferB, g, static_cast<uint8_t>(colour));
    // Without the mark the fill would stay in buffer B and not be carried to the screen.
    MarkDirtyR(g);
}
}  // namespace

void PaintRect(const Rect& r) { fillLocal(r, port().fgColor); }
void EraseRect(const Rect& r) { fillLocal(r, port().bkColor); }

// Right and bottom lie outside the rectangle: from left 10 to right 20 the last column is 19. The
// tiles are marked dirty whatever the kind.
void FrameRectIn(int kind, const Rect& r, uint8_t colour) {
    if (EmptyRect(r)) return;
    const int w = r.right - r.left, h = r.bottom - r.top;
    FillRect(kind, r.left, r.top, w, 1, colour);
    FillRect(kind, r.left, r.top, 1, h, colour);
    FillRect(kind, r.left, r.bottom - 1, w, 1, colour);
    FillRect(kind, r.right - 1, r.top, 1, h, colour);
    MarkDirtyR(r);
}

void FrameRect(const Rect& r) {
    Rect g;
    LocalToGlobalR(g, r);
    FrameRectIn(kToBufferB, g, static_cast<uint8_t>(port().fgColor));
}

// The frame is what remains of the first fill once the inside, one pixel smaller on each side, is
// painted over it. The text is not wrapped or cut to the box.
void DrawLabelBox(const Rect& r, const std::string& text, uint8_t frameColour, uint8_t fillColour) {
    FillRectR(kToBufferB, r, frameColour);
    Rect inner = r;
    InsetRect(inner, 1, 1);
    FillRectR(kToBufferB, inner, fillColour);
    DrawStyledText(reinterpret_cast<const uint8_t*>(text.data()), nullptr, static_cast<int>(text.size()), inner.left + 2,
                   inner.top + 2, kToBufferB);
    MarkDirtyR(r);
}

// --- fonts and text ----------------------------------------------------------

std::array<FontEntry, kFontCount>& Fonts() {
    static std::array<FontEntry, kFontCount> f{};
    return f;
}

bool& TextFieldActive() {
    static bool active = false;
    return active;
}

uint8_t TextColour(int n) {
    static const uint8_t kIndex[16] = {161, 167, 172, 178, 186, 190, 196, 202, 208, 213, 219, 225, 231, 237, 243, 250};
    if (n < 0 || n > 15) return kGlyphInk;
    // DrawStyledText draws colour 12 without asking here; this serves other callers, who otherwise
    // get 231.
    if (n == 12 && TextFieldActive()) return kGlyphInk;
    return kIndex[n];
}

// Characters without a glyph take no width, as line ends do. With the default adjustment of 1, a
// glyph 6 wide advances by 7.
int CharWidth(uint8_t c, int font) {
    if (c == 10 || c == 13) return 0;
    const SpriteRecord* g = glyph(c, font);
    return g ? g->width + Fonts()[static_cast<size_t>(font)].widthAdjust : 0;
}

int CharHeight(uint8_t c, int font) {
    // Gives a line holding nothing but its line end a height of 9 instead of 0.
    if (c == 10 || c == 13) return 9;
    const SpriteRecord* g = glyph(c, font);
    return g ? g->height + Fonts()[static_cast<size_t>(font)].heightAdjust : 0;
}

int TextWidth(const uint8_t* text, int count, int font) {
    int w = 0;
    for (int i = 0; i < count; ++i) w += CharWidth(text[i], font);
    return w;
}

int MaxCharHeight(const uint8_t* text, int count, int font) {
    int h = 0;
    for (int i = 0; i < count; ++i) h = std::max(h, CharHeight(text[i], font));
    return h;
}

// With firstIndex 16, firstValue 161 and count 6, entries 16-21 become 161-166 and the rest 0.
// Indexes outside the table are skipped.
void MakeColourMap(int firstIndex, int firstValue, uint8_t* table, int count, int length) {
    std::fill(table, table + length, uint8_t{0});
    for (int i = 0; i < count && firstIndex + i < length; ++i)
        if (firstIndex + i >= 0) table[firstIndex + i] = static_cast<uint8_t>(firstValue + i);
}

void DrawStyledText(const uint8_t* text, const uint8_t* styles, int count, int x, int y, int kind) {
    for (int i = 0; i < count; ++i) {
        const uint8_t c = text[i];
        if (c > 127 || c == 10 || c == 13) continue;
        // Style 44 (2 x 16 + 12) is font 2 in colour 12.
        const int font = styles ? styles[i] >> 4 : 0;
        const int colour = styles ? styles[i] & 15 : 12;
        const SpriteRecord* g = glyph(c, font);
        // Colour 12 is the glyph's own ink, so no copy is needed.
        if (g && colour == 12)
            DrawSprite(*g, kind, x, y, false);
        else if (g)
            drawRecoloured(*g, TextColour(colour), kind, x, y);
        x += CharWidth(c, font);
    }
}

// Needs a running heap, and must be called again after the heap is restarted for the blocks to be
// used.
void MakeTextWork() {
    TextWork& w = textWork();
    w.colourMap = LockHandle(AllocClear(256));
    w.block = LockHandle(AllocHandle(kTextWorkBytes));
    w.heap = VmGeneration();
}

void DrawTextLine(const uint8_t* text, int first, int count) {
    Point p = port().pnLoc;
    LocalToGlobal(p);
    // A foreground up to 15 is a text colour number and becomes the style byte of each character,
    // in font 0. A larger one, such as the default 158, leaves the glyphs in their own ink. The
    // pen does not move.
    if (port().fgColor <= 15) {
        const std::vector<uint8_t> styles(static_cast<size_t>(std::max(count, 0)), static_cast<uint8_t>(port().fgColor));
        DrawStyledText(text + first, styles.data(), count, p.h, p.v, kToBufferB);
    } else {
        DrawStyledText(text + first, nullptr, count, p.h, p.v, kToBufferB);
    }
}

// The target must hold width x height bytes. The port plays no part: on a page whose left is 40, x
// 50 lands in column 10.
void DrawSpriteIn(const SpriteRecord& sprite, uint8_t* target, const Rect& page, int x, int y, bool mirrored) {
    const int width = page.right - page.left, height = page.bottom - page.top;
    if (width <= 0 || height <= 0) return;
    DrawSprite(sprite, Canvas{target, width, height}, ClipRect{0, 0, width, height}, x - page.left, y - page.top, mirrored);
}

void DrawSpansIn(const SpriteSpans& spans, uint8_t* target, const Rect& page, int x, int y, bool mirrored) {
    const int width = page.right - page.left, height = page.bottom - page.top;
    if (width <= 0 || height <= 0) return;
    DrawSpans(spans, Canvas{target, width, height}, ClipRect{0, 0, width, height}, x - page.left, y - page.top, mirrored);
}

void DrawTextBox(const std::string& text, const Rect& rect, int alignment) {
    TextRecord r;
    r.text.assign(text.begin(), text.end());
    r.textRect = r.frameRect = rect;
    InsetRect(r.textRect, 2, 0);
    r.alignment = alignment;
    // BreakLines fills the line starts and the shared line heights used below, so no other text
    // may be laid out before the loop ends. Lines that do not fit are left out.
    const int lines = LinesThatFit(BreakLines(r), r);
    Point at{r.textRect.top, 0};
    for (int i = 0; i < lines; ++i) {
        const int from = r.lineStarts[static_cast<size_t>(i)];
        // The last line runs to the end of the text: starts 0 and 12 with length 20 give 0-12 and
        // 12-20.
        const int to = i + 1 < r.lineCount ? r.lineStarts[static_cast<size_t>(i + 1)] : r.length();
        Point local{at.v, static_cast<int16_t>(LineStartX(i, r))};
        // DrawTextLine adds the port's offset again, so the screen position is made local first.
        GlobalToLocal(local);
        MoveTo(local.h, local.v);
        DrawTextLine(r.text.data(), from, to - from);
        at.v = static_cast<int16_t>(at.v + LineHeights()[static_cast<size_t>(i)]);
    }
}

}  // namespace story
