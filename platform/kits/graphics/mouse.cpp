// The mouse pointer: drawn by the kit over a saved background, moved by the
// machine's mouse driver, shown while its counter is at 0.
#include <algorithm>

#include "platform/dos/mouse.h"
#include "platform/kits/graphics/internal.h"

namespace kits::graphics {

namespace detail {

namespace {

// '#' the pointer's colour, 'o' black, blanks show what is behind.
constexpr const char* kArrow[16] = {
    "o               ", "oo              ", "o#o             ", "o##o            ",
    "o###o           ", "o####o          ", "o#####o         ", "o######o        ",
    "o#######o       ", "o####ooooo      ", "o##o##o         ", "o#o o##o        ",
    "oo  o##o        ", "o    o##o       ", "     o##o       ", "      oo        ",
};
// Rows 14 and 15 are blank, so the drawing is 14 rows high and the hot spot of 7, 7 falls at its
// waist.
constexpr const char* kBusy[16] = {
    "  oooooooooooo  ", "  o##########o  ", "   o########o   ", "   o#o####o#o   ",
    "    o#o##o#o    ", "     o#oo#o     ", "      o##o      ", "      o##o      ",
    "     o#oo#o     ", "    o#o##o#o    ", "   o#o####o#o   ", "   o########o   ",
    "  o##########o  ", "  oooooooooooo  ", "                ", "                ",
};

// Turns a drawing into the two masks that drawPointer combines, with the leftmost pixel in bit 15.
// A blank leaves AND 1, XOR 0; 'o' gives 0, 0; '#' gives 0, 1. The arrow's row "o#o" thus becomes
// AND 0x1FFF, XOR 0x4000.
void shapeFrom(const char* const rows[16], std::array<uint16_t, 16>& andMask, std::array<uint16_t, 16>& xorMask) {
    for (int y = 0; y < 16; ++y) {
        uint16_t a = 0xFFFF, x = 0;
        for (int i = 0; i < 16; ++i) {
            const uint16_t bit = static_cast<uint16_t>(0x8000 >> i);
            if (rows[y][i] == '#') {
                a &= static_cast<uint16_t>(~bit);
                x |= bit;
            } else if (rows[y][i] == 'o') {
                a &= static_cast<uint16_t>(~bit);
            }
        }
        andMask[y] = a;
        xorMask[y] = x;
    }
}

void selectShape(Pointer& p) {
    if (p.style == 8) {
        shapeFrom(kBusy, p.andMask, p.xorMask);
        p.hotX = p.hotY = 7;
    } else if (p.style == 16) {
        p.andMask = p.userAnd;
        p.xorMask = p.userXor;
        p.hotX = p.userHotX;
        p.hotY = p.userHotY;
    } else {
        shapeFrom(kArrow, p.andMask, p.xorMask);
        p.hotX = p.hotY = 0;
    }
}

// Called by the mouse driver with what changed in e.mask. The old picture has to go before the
// position changes, and drawPointer then saves the background at the new place.
void onMouse(const dos::Mouse::Event& e) {
    Kit& k = kit();
    Pointer& p = k.pointer;
    if (e.mask & 0x01) {
        erasePointer();
        // The driver counts two steps across for one pixel, so 638 is pixel 319; lines need no
        // scaling.
        p.x = e.x / 2;
        p.y = e.y;
        drawPointer();
    }
    auto queue = [&](uint16_t kind) {
        // Kinds not in the kit's event mask are dropped here and do not turn up later if the mask
        // is widened.
        if (!(k.eventMask & kind)) return;
        Event ev;
        ev.kind = kind;
        ev.x = static_cast<int16_t>(e.x / 2);
        ev.y = e.y;
        k.events.push_back(ev);
    };
    if (e.mask & 0x02) queue(kEventLeft);
    if (e.mask & 0x08) queue(kEventRight);
}

}  // namespace

// Restores at savedX, savedY, not at the current position, so a position or hot spot changed since
// the drawing does no harm. Does nothing when no pointer is drawn.
void erasePointer() {
    Pointer& p = kit().pointer;
    if (!p.drawn) return;
    p.drawn = false;
    for (int y = 0; y < 16; ++y) rawWrite(p.savedX, p.savedY + y, &p.saved[static_cast<size_t>(y) * 16], 16);
}

void drawPointer() {
    Kit& k = kit();
    Pointer& p = k.pointer;
    // Drawing twice would save the pointer's own pixels as background, hence the test of drawn.
    if (p.drawn || !p.initialised || p.counter != 0 || !k.vga) return;
    p.savedX = p.x - p.hotX;
    p.savedY = p.y - p.hotY;
    for (int y = 0; y < 16; ++y) {
        uint8_t row[16];
        for (int x = 0; x < 16; ++x) {
            const uint8_t behind = rawRead(p.savedX + x, p.savedY + y);
            p.saved[static_cast<size_t>(y) * 16 + x] = behind;
            const uint16_t bit = static_cast<uint16_t>(0x8000 >> x);
            // With both mask bits set the pixel is the background XORed with the colour: 7 under
            // colour 255 shows as 248. The built-in shapes have no such pixels; a caller's shape
            // may.
            uint8_t v = (p.andMask[y] & bit) ? behind : 0;
            if (p.xorMask[y] & bit) v ^= static_cast<uint8_t>(p.colour);
            row[x] = v;
        }
        rawWrite(p.savedX, p.savedY + y, row, 16);
    }
    p.drawn = true;
}

}  // namespace detail

using detail::kit;

int mouseInit() {
    detail::Kit& k = kit();
    if (!k.mouse || !k.mouse->present()) return kErrArgument;
    detail::erasePointer();
    k.mouse->reset();
    detail::Pointer& p = k.pointer;
    p.initialised = true;
    // Starts hidden: one mouseShow brings the counter to 0.
    p.counter = -1;
    p.style = 0;
    detail::selectShape(p);
    int16_t x = 0, y = 0;
    k.mouse->state(&x, &y);
    p.x = x / 2;
    p.y = y;
    // 0x0B is 0x01, 0x02 and 0x08, the three bits onMouse tests.
    k.mouse->setHandler(0x0B, detail::onMouse);
    return kOk;
}

void mouseStop() {
    detail::Kit& k = kit();
    detail::erasePointer();
    k.pointer.initialised = false;
    k.pointer.counter = -1;
    if (k.mouse) k.mouse->setHandler(0, nullptr);
}

// The counter stops at 0, so surplus calls do not add up. After two hides it is -2 and takes two
// shows to draw again.
void mouseShow() {
    detail::Pointer& p = kit().pointer;
    if (p.counter < 0) ++p.counter;
    detail::drawPointer();
}

void mouseHide() {
    detail::Pointer& p = kit().pointer;
    detail::erasePointer();
    --p.counter;
}

bool mouseVisible() { return kit().pointer.initialised && kit().pointer.counter == 0; }

void mouseTrack(bool on) { kit().pointer.tracking = on; }

// The limits are kept even without a mouse, for setMousePosition to clamp by; std::clamp needs the
// lower limit not above the upper.
void mouseBounds(int x1, int y1, int x2, int y2) {
    detail::Kit& k = kit();
    k.pointer.minX = x1;
    k.pointer.minY = y1;
    k.pointer.maxX = x2;
    k.pointer.maxY = y2;
    if (!k.mouse) return;
    k.mouse->setRangeX(static_cast<int16_t>(x1 * 2), static_cast<int16_t>(x2 * 2));
    k.mouse->setRangeY(static_cast<int16_t>(y1), static_cast<int16_t>(y2));
}

void mousePosition(int& x, int& y) {
    x = kit().pointer.x;
    y = kit().pointer.y;
}

void setMousePosition(int x, int y) {
    detail::Kit& k = kit();
    detail::erasePointer();
    k.pointer.x = std::clamp(x, k.pointer.minX, k.pointer.maxX);
    k.pointer.y = std::clamp(y, k.pointer.minY, k.pointer.maxY);
    if (k.mouse) k.mouse->setPosition(static_cast<int16_t>(k.pointer.x * 2), static_cast<int16_t>(k.pointer.y));
    detail::drawPointer();
}

void setMouseStyle(int style, int colour) {
    detail::Pointer& p = kit().pointer;
    detail::erasePointer();
    // Styles other than 8 and 16 become 0, the arrow, and mouseStyle then reports 0.
    p.style = style == 8 || style == 16 ? style : 0;
    p.colour = colour;
    detail::selectShape(p);
    detail::drawPointer();
}

int mouseStyle() { return kit().pointer.style; }
int mouseColour() { return kit().pointer.colour; }

void mouseHotSpot(int& x, int& y) {
    x = kit().pointer.hotX;
    y = kit().pointer.hotY;
}

// Copies 16 words from both masks. If style 16 is in use, setMouseStyle redraws with the new
// shape; otherwise it waits until that style is chosen.
void mouseShape(const uint16_t* andMask, const uint16_t* xorMask, int hotX, int hotY) {
    detail::Pointer& p = kit().pointer;
    for (int i = 0; i < 16; ++i) {
        p.userAnd[i] = andMask[i];
        p.userXor[i] = xorMask[i];
    }
    p.userHotX = hotX;
    p.userHotY = hotY;
    if (p.style == 16) setMouseStyle(16, p.colour);
}

}  // namespace kits::graphics
