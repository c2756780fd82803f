// The graphics kit of the picture program: display detection and the
// 320 x 200 x 256 mode, the palette and its fades, off-screen buffers and the
// copies between them and the display, PCX pictures in memory, the mouse
// pointer, an event queue of keys and clicks, and drawing with an 8 x 8 font.
// It stands in for an outside kit; the names and the look are our own.
//
// The kit draws on the machine's VGA in mode 13h and takes the mouse through
// the machine's int 33h driver and keys through int 16h. Every wait (fades,
// an event wait) is a wait of the machine, so time passes on its clock.
// Coordinates are (x, y); rectangles name both corners, bounds included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace dos {
class Vga;
class Mouse;
}  // namespace dos

namespace kits::graphics {

// Results: 0 is success, errors are negative.
constexpr int kOk = 0;
constexpr int kErrArgument = -1;
constexpr int kErrNoMemory = -26;
constexpr int kErrPcx = -40;
constexpr int kErrDisplay = -2;

// The display type of a colour VGA in 320 x 200 x 256.
constexpr int kDisplayVga256 = 8;

// --- start and memory -------------------------------------------------------

// Binds the kit to the machine's VGA and mouse driver (null: none). The
// program does this before any other call; `unbind` at its end.
void bind(dos::Vga* vga, dos::Mouse* mouse);
void unbind();

// The program's allocator, which every buffer of the kit comes from.
struct Allocator {
    std::function<void*(size_t)> allocate;
    std::function<void(void*)> release;
    std::function<uint32_t()> freeBytes;
};
void setAllocator(Allocator allocator);
// The begin-timer service: the kit's clock counts from here (milliseconds).
void beginTimer(int mode);

// --- display ----------------------------------------------------------------

// Adapter and monitor codes of the first and second display. A colour VGA
// answers adapter 5, monitor 5; a hook answers others (tests).
struct VideoInfo {
    uint8_t adapter1 = 5, monitor1 = 5, adapter2 = 0, monitor2 = 0;
};
VideoInfo videoInfo();
void setVideoInfoHook(std::function<VideoInfo()> hook);

int displayInfo(int type);  // 0 for a type the kit drives
int selectDisplay(int type);
int displayType();
// 1 graphics (the selected type's mode), 0 text mode 3.
int setMode(int mode);
int clearDisplay();
void setViewPort(int x1, int y1, int x2, int y2);
void displayPage(int page);

// --- palette (components 0..63) --------------------------------------------

void setPalette(const uint8_t* rgb768);
void getPalette(uint8_t* rgb768);
void setColour(int index, int red, int green, int blue);
// Fades the display palette to `rgb768` (in) or to black (out) in 32 steps,
// one every `delay` + 1 refreshes of the machine's clock.
constexpr int kFadeIn = 1000, kFadeOut = 1001;
void fade(int selector, const uint8_t* rgb768, int delay);
void setFadeDelay(int delay);
int fadeDelay();

// --- off-screen buffers -----------------------------------------------------

// Kind 8: one block of width x height bytes, width bytes a line.
struct Buffer {
    int kind = 0;
    int width = 0, height = 0;
    uint8_t* pixels = nullptr;
    uint8_t* pixelAt(int x, int y) { return pixels + static_cast<size_t>(y) * width + x; }
    const uint8_t* pixelAt(int x, int y) const { return pixels + static_cast<size_t>(y) * width + x; }
};
constexpr int kBufferLinear = 8;
int createBuffer(Buffer& buffer, int kind, int width, int height);  // 0 or kErrNoMemory
void deleteBuffer(Buffer& buffer);
void clearBuffer(Buffer& buffer);
// The buffer that drawing goes to (null: the display).
void selectTarget(Buffer* buffer);

// --- copies (clipped on both sides) -----------------------------------------

enum Operation : int { kOpCopy = 0, kOpAnd = 1, kOpOr = 2, kOpXor = 3 };
int copyBuffer(const Buffer& source, int x1, int y1, int x2, int y2, Buffer& destination, int x, int y,
               int operation);
int copyToDisplay(const Buffer& source, int x1, int y1, int x2, int y2, int x, int y);
// A line of pixels straight into the display (clipped), the pointer kept.
void writeDisplay(int x, int y, const uint8_t* pixels, int count);
uint8_t displayPixel(int x, int y);

// --- PCX pictures in memory (8 bits, one plane, run-length) -----------------

struct PcxInfo {
    int width = 0, height = 0, bytesPerLine = 0;
};
// Reads the 128-byte header: 0 or kErrPcx.
int pcxInfo(const uint8_t* data, size_t size, PcxInfo& info);
// Decodes into a buffer of the picture's size (made by the caller): 0 or kErrPcx.
int decodePcx(const uint8_t* data, size_t size, Buffer& buffer);
// The 256-colour palette at the end of the file (8-bit components): false when none.
bool pcxPalette(const uint8_t* data, size_t size, uint8_t* rgb768);

// --- mouse ------------------------------------------------------------------

int mouseInit();
void mouseStop();
void mouseShow();  // the counter rises to visible (0) at most
void mouseHide();
bool mouseVisible();
void mouseTrack(bool on);
void mouseBounds(int x1, int y1, int x2, int y2);
void mousePosition(int& x, int& y);
void setMousePosition(int x, int y);
// Styles: 0 the arrow, 8 the busy pointer, 16 a shape from `mouseShape`.
void setMouseStyle(int style, int colour);
int mouseStyle();
int mouseColour();  // the colour the style was set with
void mouseHotSpot(int& x, int& y);
// A 16 x 16 shape: AND mask then XOR mask, one 16-bit word a row.
void mouseShape(const uint16_t* andMask, const uint16_t* xorMask, int hotX, int hotY);

// --- events -----------------------------------------------------------------

constexpr uint16_t kEventKey = 0x8000, kEventLeft = 2, kEventRight = 8, kEventRedraw = 6;
struct Event {
    uint16_t kind = 0;
    uint8_t ascii = 0, scan = 0;
    uint16_t shift = 0;
    int16_t x = 0, y = 0;
};
void setEventMask(uint16_t mask);
void clearEvents();
int countEvents();
bool getEvent(Event& event);  // false when none waits
void waitEvent(Event& event);
void postEvent(const Event& event);

// --- drawing (to the selected target) ---------------------------------------

struct DrawState {
    int colour = 15, background = 0;
    int fillPattern = 1, fillColour = 15, fillMode = 0;
    int lineStyle = 0, lineWidth = 1;
    int x = 0, y = 0;
    Buffer* target = nullptr;
};
DrawState drawState();
void setDrawState(const DrawState& state);
void setColour(int colour);
void setBackground(int colour);
int background();
void setFillStyle(int pattern, int colour, int mode);
void setLineStyle(int style, int width);
// Rectangle modes: 0 outline, 1 filled, 2 filled and outlined.
constexpr int kOutline = 0, kFill = 1, kFillOutline = 2;
void rectangle(int x1, int y1, int x2, int y2, int mode);
void line(int x1, int y1, int x2, int y2);
void moveTo(int x, int y);
void text(int x, int y, std::string_view s);
void putPixel(int x, int y, int colour);
int readPixel(int x, int y);
// Fills the area of (x, y)'s colour (seed) or up to `border` (border fill)
// with the fill colour, keeping its spans in the caller's work area; a fill
// that outgrows it stops there. Returns false then.
bool seedFill(int x, int y, uint8_t* work, size_t workBytes);
bool borderFill(int x, int y, int border, uint8_t* work, size_t workBytes);

}  // namespace kits::graphics
