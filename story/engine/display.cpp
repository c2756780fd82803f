#include "story/engine/display.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/dos/clock.h"
#include "platform/dos/machine.h"
#include "platform/dos/mouse.h"
#include "platform/dos/pit.h"
#include "platform/dos/vga.h"
#include "platform/dos/video.h"
#include "story/engine/app.h"
#include "story/engine/appinit.h"
#include "story/engine/datafiles.h"
#include "story/engine/dialogs.h"
#include "story/engine/drawport.h"
#include "story/engine/events.h"
#include "story/engine/music.h"
#include "story/engine/sprites.h"
#include "story/engine/vmem.h"

namespace story {

namespace {

struct Devices {
    std::unique_ptr<dos::VgaDevice> vga;
    std::unique_ptr<dos::PitDevice> pit;
    std::unique_ptr<dos::MouseDevice> mouse;
};

std::unique_ptr<Devices>& devices() {
    static std::unique_ptr<Devices> d;
    return d;
}

struct PaletteState {
    std::array<uint8_t, 768> target{};
    std::array<uint8_t, 768> current{};
    bool faded = true;
    int colours = 256;
    uint32_t loads = 0;
};

PaletteState& palette() {
    static PaletteState p;
    return p;
}

const Rect kScreenRect = {0, 0, 200, 320};

Offscreen* bufferOf(int kind) {
    switch (kind) {
    case kToBufferA:
    case kToStaging: return &BufferA();
    case kToBufferB: return &BufferB();
    default: return nullptr;
    }
}

// Rows y..y+h of buffer columns x..x+w onto the screen.
void toScreen(const Offscreen& b, int x, int y, int w, int h) {
    dos::Vga* vga = ScreenCard();
    if (!vga) return;
    for (int r = y; r < y + h; ++r)
        vga->writeSpan(static_cast<uint16_t>(r * 320 + x), &b.pixels[static_cast<size_t>(r) * 320 + x], static_cast<size_t>(w));
}

void copyRect(const Offscreen& from, Offscreen& to, int x, int y, int w, int h) {
    for (int r = y; r < y + h; ++r) {
        const size_t at = static_cast<size_t>(r) * 320 + x;
        std::memcpy(&to.pixels[at], &from.pixels[at], static_cast<size_t>(w));
    }
}

// The DAC in three passes of 85, 85 and 86 colours, each at the start of
// a vertical retrace.
void loadPalette(const uint8_t* p) {
    dos::Machine& m = dos::machine();
    ++palette().loads;
    static const int kFirst[3] = {0, 85, 170}, kCount[3] = {85, 85, 86};
    for (int pass = 0; pass < 3; ++pass) {
        if (ScreenCard()) {
            // The next start of a retrace (status bit 8h), waited for in the
            // layer: the retrace is too short to catch by polling in a window.
            const uint64_t now = m.nowUs();
            uint64_t start = now - now % dos::Vga::kFrameUs + dos::Vga::kRetraceStartUs;
            if (start <= now) start += dos::Vga::kFrameUs;
            while (m.nowUs() < start) m.waitUntil(start);
        }
        m.outb(0x3C8, static_cast<uint8_t>(kFirst[pass]));
        const uint8_t* c = p + kFirst[pass] * 3;
        for (int i = 0; i < kCount[pass] * 3; ++i) m.outb(0x3C9, c[i]);
    }
}

}  // namespace

Offscreen& BufferA() {
    static Offscreen b;
    return b;
}

Offscreen& BufferB() {
    static Offscreen b;
    return b;
}

void MakeBuffers() {
    for (Offscreen* b : {&BufferA(), &BufferB()}) {
        b->handle = AllocHandle(kOffscreenBytes);
        uint8_t* block = LockHandle(b->handle);
        b->width = 320;
        b->height = 200;
        b->pixels = std::span<uint8_t>(block + 4, kPixelArea);
        std::fill(b->pixels.begin(), b->pixels.end(), uint8_t{0});
    }
}

const SpriteRecord*& PreviewRecord() {
    static const SpriteRecord* r = nullptr;
    return r;
}

SpriteStreams LockStreams(const SpriteRecord& sprite) {
    SpriteStreams s;
    const Offscreen& a = BufferA();
    if (sprite.handle && sprite.handle == a.handle) {
        // Straight from buffer A's pixels; its reader checked that they fit.
        const size_t at = &sprite == PreviewRecord() ? kPreviewOffset : 0;
        if (at + sprite.streamBytes() > a.pixels.size()) return s;
        s.code = a.pixels.data() + at;
    } else if (sprite.handle) {
        s.code = LockHandle(sprite.handle);
        s.locked = true;
    } else if (sprite.block.size() >= sprite.streamBytes()) {
        s.code = sprite.block.data();
    }
    if (s.code) s.pixels = s.code + sprite.codeLength;
    return s;
}

void ReleaseStreams(const SpriteRecord& sprite, const SpriteStreams& s) {
    if (s.locked) UnlockHandle(sprite.handle);
}

void MakeDevices(bool mouse) {
    dos::Machine& m = dos::machine();
    auto d = std::make_unique<Devices>();
    d->vga = std::make_unique<dos::VgaDevice>(m);
    d->pit = std::make_unique<dos::PitDevice>(m);
    d->mouse = std::make_unique<dos::MouseDevice>(m, mouse);
    devices() = std::move(d);
}

dos::Mouse* MouseDriver() { return devices() ? &devices()->mouse->mouse() : nullptr; }
dos::PitDevice* TimerChip() { return devices() ? devices()->pit.get() : nullptr; }
dos::Vga* ScreenCard() { return devices() ? &devices()->vga->vga() : nullptr; }

void InitGraphics() {
    FadePalette();
    MakeDevices(true);
    dos::bios::setVideoMode(0x13);
    InstallTimer();
    SetMusicTick(MusicTick);
    MakeBuffers();
    SetColourCount(256);
    FillRect(kToScreen, 0, 0, 320, 200, 0);
    ScreenDirty().fill(0);
    BufferDirty().fill(0);
    loadPalette(CurrentPalette().data());
    // The music buffer, kept for the whole run unless all sound is off.
    if (!app().quiet) LockHandle(AllocHandle(kMusicBufferBytes));
    InitCursors();
    LoadBackgroundPicture();
    LoadFont(0);
    LoadDialogFile();
    ClipRectangle() = kScreenRect;
    OpenPageWindow();
    ShowTitleCard();
    MakeTextWork();
}

void ShutdownDisplay() {
    if (dos::hasMachine()) RestoreTimer();
    devices().reset();
    // The buffers' blocks go with the heap.
    BufferA() = Offscreen{};
    BufferB() = Offscreen{};
    PreviewRecord() = nullptr;
}

// --- dirty tiles ------------------------------------------------------------

DirtyMap& ScreenDirty() {
    static DirtyMap m{};
    return m;
}

DirtyMap& BufferDirty() {
    static DirtyMap m{};
    return m;
}

void MarkDirtyRect(int x, int y, int width, int height) {
    if (x < 0) x = 0;
    const int r0 = std::max(y, 0) / 16;
    const int c0 = x / 16;
    const int rowEnd = std::min(r0 + (height + 15) / 16 + 1, kTileRows);
    const int colEnd = x + width > 320 ? kTileColumns : std::min((x + width + 15) / 16, kTileColumns);
    if (c0 >= colEnd) return;
    DirtyMap& screen = ScreenDirty();
    DirtyMap& buffer = BufferDirty();
    for (int r = r0; r < rowEnd; ++r) {
        const size_t first = static_cast<size_t>(r * kTileColumns + c0), count = static_cast<size_t>(colEnd - c0);
        std::fill_n(screen.begin() + static_cast<ptrdiff_t>(first), count, uint8_t{0xFF});
        std::fill_n(buffer.begin() + static_cast<ptrdiff_t>(first), count, uint8_t{0xFF});
    }
}

void MarkDirtyR(const Rect& r) { MarkDirtyRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

void TilesToScreen(int from, int to) {
    const bool toA = from == kToBufferB && to == kToStaging;
    const bool toScreenNow = from == kToStaging && to == kToScreen;
    if ((!toA && !toScreenNow) || BufferA().pixels.empty() || BufferB().pixels.empty()) return;
    DirtyMap& map = toA ? BufferDirty() : ScreenDirty();
    for (int r = 0; r < kTileRows; ++r) {
        const int y = r * 16, h = r == kTileRows - 1 ? 8 : 16;
        for (int c = 0; c < kTileColumns;) {
            uint8_t* tile = &map[static_cast<size_t>(r * kTileColumns + c)];
            if (!*tile) {
                ++c;
                continue;
            }
            int run = 0;
            while (c + run < kTileColumns && tile[run]) {
                tile[run] = 0;
                if (toA) ScreenDirty()[static_cast<size_t>(r * kTileColumns + c + run)] = 0xFF;
                ++run;
            }
            if (toA)
                copyRect(BufferB(), BufferA(), c * 16, y, run * 16, h);
            else
                toScreen(BufferA(), c * 16, y, run * 16, h);
            c += run;
        }
    }
}

void RefreshScreen() {
    TilesToScreen(kToBufferB, kToStaging);
    TilesToScreen(kToStaging, kToScreen);
    const CursorState& c = Cursor();
    if (c.visible) {
        DrawSprite(c.sprite, kToScreen, c.where.h, c.where.v, false);
        MarkDirtyRect(c.where.h, c.where.v, c.width, c.height);
    }
}

// --- drawing ----------------------------------------------------------------

void BufferToScreen(const Offscreen& source, int sx, int sy, int tx, int ty, int width, int height, int kind) {
    if (kind == kToScreen) ExitWithMessage("function BufferToScreen not complete", 1);
    Offscreen* target = bufferOf(kind);
    if (!target || target == &source) return;
    // Kept inside both buffers.
    if (sx < 0 || sy < 0 || tx < 0 || ty < 0 || source.pixels.empty() || target->pixels.empty()) return;
    width = std::min({width, source.width - sx, target->width - tx});
    height = std::min({height, source.height - sy, target->height - ty});
    for (int r = 0; r < height; ++r)
        std::memcpy(&target->pixels[static_cast<size_t>(ty + r) * target->width + tx],
                    &source.pixels[static_cast<size_t>(sy + r) * source.width + sx], static_cast<size_t>(std::max(width, 0)));
}

Rect& ClipRectangle() {
    static Rect r = kScreenRect;
    return r;
}

void ResetClip() { ClipRectangle() = kScreenRect; }

namespace {

// Hands `draw` the canvas of `kind` and the clip rectangle; a sprite of
// `width` x `height` at (x, y) going straight onto the screen (the cursor,
// a drag) is drawn on a copy of the area it covers.
template <class Draw>
void drawOn(int kind, int x, int y, int width, int height, Draw draw) {
    const Rect& c = ClipRectangle();
    const story::ClipRect clip{c.left, c.top, c.right, c.bottom};
    if (kind == kToScreen) {
        dos::Vga* vga = ScreenCard();
        if (!vga) return;
        static std::array<uint8_t, kPixelArea> scratch;
        const int x0 = std::max(x, 0), y0 = std::max(y, 0);
        const int x1 = std::min(x + width, 320), y1 = std::min(y + height, 200);
        if (x0 >= x1 || y0 >= y1) return;
        for (int r = y0; r < y1; ++r)
            for (int col = x0; col < x1; ++col) scratch[static_cast<size_t>(r) * 320 + col] = vga->scanPixel(col, r);
        draw(Canvas{scratch.data(), 320, 200}, clip);
        for (int r = y0; r < y1; ++r)
            vga->writeSpan(static_cast<uint16_t>(r * 320 + x0), &scratch[static_cast<size_t>(r) * 320 + x0], static_cast<size_t>(x1 - x0));
        return;
    }
    Offscreen* b = bufferOf(kind);
    if (!b || b->pixels.empty()) return;
    draw(Canvas{b->pixels.data(), b->width, b->height}, clip);
}

}  // namespace

void DrawSpriteFrom(const SpriteRecord& sprite, const uint8_t* code, int kind, int x, int y, bool mirrored) {
    if (!code) return;
    drawOn(kind, x, y, sprite.width, sprite.height, [&](Canvas target, const story::ClipRect& clip) {
        DrawSpriteStreams(sprite, code, code + sprite.codeLength, target, clip, x, y, mirrored);
    });
}

void DrawSpans(const SpriteSpans& spans, int kind, int x, int y, bool mirrored) {
    drawOn(kind, x, y, spans.width, spans.height,
           [&](Canvas target, const story::ClipRect& clip) { story::DrawSpans(spans, target, clip, x, y, mirrored); });
}

void DrawSprite(const SpriteRecord& sprite, int kind, int x, int y, bool mirrored) {
    const SpriteStreams s = LockStreams(sprite);
    DrawSpriteFrom(sprite, s.code, kind, x, y, mirrored);
    ReleaseStreams(sprite, s);
}

void DrawSprite(int n, int kind, int x, int y, bool mirrored) {
    if (n < 0 || n >= Sprites().spriteCount()) return;
    DrawSprite(Sprites()[n], kind, x, y, mirrored);
}

void FillRect(int kind, int x, int y, int width, int height, uint8_t colour) {
    if (width <= 0 || height <= 0) return;
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + width, 320), y1 = std::min(y + height, 200);
    if (x0 >= x1 || y0 >= y1) return;
    if (kind == kToScreen) {
        dos::Vga* vga = ScreenCard();
        if (!vga) return;
        const std::vector<uint8_t> row(static_cast<size_t>(x1 - x0), colour);
        for (int r = y0; r < y1; ++r) vga->writeSpan(static_cast<uint16_t>(r * 320 + x0), row.data(), row.size());
        return;
    }
    Offscreen* b = bufferOf(kind);
    if (!b || b->pixels.empty()) return;
    for (int r = y0; r < y1; ++r) std::memset(&b->pixels[static_cast<size_t>(r) * 320 + x0], colour, static_cast<size_t>(x1 - x0));
}

void FillRectR(int kind, const Rect& r, uint8_t colour) { FillRect(kind, r.left, r.top, r.right - r.left, r.bottom - r.top, colour); }

void InvertRect(Offscreen& buffer, int x, int y, int width, int height) {
    if (buffer.pixels.empty() || x < 0 || y < 0 || x > 319 || y > 199) return;
    if (x + width > 319) width = 319 - x;
    if (y + height > 199) height = 199 - y;
    for (int r = y; r < y + height; ++r) {
        uint8_t* p = &buffer.pixels[static_cast<size_t>(r) * 320 + x];
        // Pixel pairs: an odd last pixel stays as it is.
        for (int i = 0; i < (width / 2) * 2; ++i) p[i] ^= 0xFF;
    }
}

void HiliteRect(const Rect& r) {
    InvertRect(BufferB(), r.left, r.top, r.right - r.left, r.bottom - r.top);
    MarkDirtyR(r);
}

// --- palette ----------------------------------------------------------------

std::array<uint8_t, 768>& TargetPalette() { return palette().target; }
std::array<uint8_t, 768>& CurrentPalette() { return palette().current; }
bool Faded() { return palette().faded; }
uint32_t PaletteLoads() { return palette().loads; }

void SetPicturePalette(const uint8_t* p) {
    for (int i = 0; i < 768; ++i) palette().target[static_cast<size_t>(i)] = static_cast<uint8_t>(p[i] & 0x3F);
}

void FadePalette() {
    PaletteState& p = palette();
    if (p.faded) return;
    std::array<uint8_t, 768> level{};
    for (int l = 16; l >= 0; --l) {
        for (size_t i = 0; i < 768; ++i) level[i] = static_cast<uint8_t>(p.current[i] * l / 16);
        loadPalette(level.data());
    }
    p.faded = true;
}

void BlackPalette() {
    PaletteState& p = palette();
    if (p.faded) return;
    const std::array<uint8_t, 768> black{};
    loadPalette(black.data());
    p.faded = true;
}

void ShowPalette() {
    PaletteState& p = palette();
    if (!p.faded) return;
    p.current = p.target;
    loadPalette(p.current.data());
    p.faded = false;
}

void FadeIn() {
    PaletteState& p = palette();
    if (!p.faded) return;
    p.current.fill(0);
    for (int step = 1; step <= 16; ++step) {
        for (size_t i = 0; i < 768; ++i) p.current[i] = static_cast<uint8_t>(p.target[i] * step / 16);
        loadPalette(p.current.data());
    }
    p.faded = false;
}

void SetColourCount(int n) { palette().colours = n; }

// --- pictures ---------------------------------------------------------------

// With its palette, which the title card then fades in.
void LoadBackgroundPicture() { LoadPicture(ProgramDirectory() + "qvr.pic", BufferB(), false, true, 0); }

void ShowPicture(int n) {
    LoadPicture(ProgramDirectory() + "qvr.pic", BufferB(), false, true, n);
    MarkDirtyRect(0, 0, 320, 200);
    if (Faded()) {
        RefreshScreen();
        FadeIn();
    } else {
        palette().current = palette().target;
        loadPalette(palette().current.data());
        RefreshScreen();
    }
}

void IdlePass() {
    // The poll's DOS call is where a Ctrl-Break reaches its handler.
    dos::getTime();
    dos::machine().idle();
}

}  // namespace story
