// The kit's start, memory, display and palette services.
#include <cstdlib>

#include "platform/dos/machine.h"
#include "platform/dos/vga.h"
#include "platform/dos/video.h"
#include "platform/kits/graphics/internal.h"

namespace kits::graphics {

namespace detail {

// Built on the first call, and the one state that all the kit's functions share.
Kit& kit() {
    static Kit k;
    return k;
}

void rawWrite(int x, int y, const uint8_t* pixels, int count) {
    Kit& k = kit();
    if (!k.vga || y < 0 || y >= 200) return;
    if (x < 0) {
        // x is negative here, so this moves the source forward: x = -3 with count = 10 skips 3
        // pixels and writes 7 from column 0.
        pixels -= x;
        count += x;
        x = 0;
    }
    if (x + count > 320) count = 320 - x;
    if (count <= 0) return;
    // The largest offset is 199 * 320 + 319 = 63999, which fits in 16 bits.
    k.vga->writeSpan(static_cast<uint16_t>(y * 320 + x), pixels, static_cast<size_t>(count));
}

uint8_t rawRead(int x, int y) {
    Kit& k = kit();
    if (!k.vga || x < 0 || x >= 320 || y < 0 || y >= 200) return 0;
    return k.vga->read(static_cast<uint16_t>(y * 320 + x));
}

}  // namespace detail

using detail::kit;

void bind(dos::Vga* vga, dos::Mouse* mouse) {
    unbind();
    kit().vga = vga;
    kit().mouse = mouse;
}

// Returns the kit to its defaults, dropping queued events and the drawing target. The mouse stops
// first, while the kit still knows its driver. The allocator and the video hook survive, so bind,
// which calls this, does not lose ones set earlier.
void unbind() {
    detail::Kit& k = kit();
    if (k.mouse) mouseStop();
    Allocator keep = k.allocator;
    std::function<VideoInfo()> hook = k.videoHook;
    k = detail::Kit{};
    k.allocator = keep;
    k.videoHook = hook;
}

void setAllocator(Allocator allocator) { kit().allocator = std::move(allocator); }

void beginTimer(int mode) {
    (void)mode;
    kit().timerStartUs = dos::hasMachine() ? dos::machine().nowUs() : 0;
}

VideoInfo videoInfo() {
    if (kit().videoHook) return kit().videoHook();
    return VideoInfo{};
}

void setVideoInfoHook(std::function<VideoInfo()> hook) { kit().videoHook = std::move(hook); }

int displayInfo(int type) { return type == kDisplayVga256 ? kOk : kErrDisplay; }

int selectDisplay(int type) {
    if (displayInfo(type) != kOk) return kErrDisplay;
    kit().displayType = type;
    return kOk;
}

int displayType() { return kit().displayType; }

int setMode(int mode) {
    detail::Kit& k = kit();
    if (mode == 0) {
        // The saved pixels under the pointer belong to the old screen, so it is marked as not
        // drawn before the mode changes.
        k.pointer.drawn = false;
        // Already in text mode: the screen (and a message on it) stays.
        if (dos::bios::videoMode() != 3) dos::bios::setVideoMode(3);
        return kOk;
    }
    // Graphics mode needs selectDisplay to have succeeded first and a VGA to be bound.
    if (k.displayType != kDisplayVga256 || !k.vga) return kErrDisplay;
    k.pointer.drawn = false;
    dos::bios::setVideoMode(0x13);
    return kOk;
}

int clearDisplay() {
    detail::PointerGuard guard;
    const uint8_t zeros[320] = {};
    for (int y = 0; y < 200; ++y) detail::rawWrite(0, y, zeros, 320);
    return kOk;
}

void setViewPort(int x1, int y1, int x2, int y2) {
    detail::Kit& k = kit();
    k.viewX1 = x1;
    k.viewY1 = y1;
    k.viewX2 = x2;
    k.viewY2 = y2;
}

void displayPage(int page) { (void)page; }

void setPalette(const uint8_t* rgb768) {
    dos::Vga* vga = kit().vga;
    if (!vga) return;
    // The index is set once; the DAC moves to the next colour by itself after every three
    // components.
    vga->out(0x3C8, 0);
    for (int i = 0; i < 768; ++i) vga->out(0x3C9, rgb768[i] & 0x3F);
}

void getPalette(uint8_t* rgb768) {
    dos::Vga* vga = kit().vga;
    for (int i = 0; i < 256; ++i) {
        // Without a VGA the palette reads as all black.
        std::array<uint8_t, 3> c = vga ? vga->dac(i) : std::array<uint8_t, 3>{};
        for (int j = 0; j < 3; ++j) rgb768[i * 3 + j] = c[j];
    }
}

void setColour(int index, int red, int green, int blue) {
    dos::Vga* vga = kit().vga;
    if (!vga) return;
    vga->out(0x3C8, static_cast<uint8_t>(index));
    vga->out(0x3C9, static_cast<uint8_t>(red & 0x3F));
    vga->out(0x3C9, static_cast<uint8_t>(green & 0x3F));
    vga->out(0x3C9, static_cast<uint8_t>(blue & 0x3F));
}

// Fading in without a palette goes to black, as fading out does.
void fade(int selector, const uint8_t* rgb768, int delay) {
    constexpr int kSteps = 32;
    uint8_t from[768], to[768] = {}, now[768];
    getPalette(from);
    if (selector == kFadeIn && rgb768) {
        for (int i = 0; i < 768; ++i) to[i] = rgb768[i] & 0x3F;
    }
    for (int step = 1; step <= kSteps; ++step) {
        // Every step is worked out from the starting palette, so rounding does not add up. From 0
        // to 63, step 1 gives 1, step 16 gives 31 and step 32 exactly 63.
        for (int i = 0; i < 768; ++i) now[i] = static_cast<uint8_t>(from[i] + (to[i] - from[i]) * step / kSteps);
        setPalette(now);
        if (dos::hasMachine()) {
            dos::Machine& m = dos::machine();
            // A delay of 0 still waits one frame a step. Without a machine there is no wait and
            // the steps follow at once.
            m.waitUntil(m.nowUs() + dos::Vga::kFrameUs * static_cast<uint64_t>(delay + 1));
        }
    }
}

// Negative delays are stored as 0. The value is only kept for fadeDelay(); fade uses its own
// argument.
void setFadeDelay(int delay) { kit().fadeDelay = delay < 0 ? 0 : delay; }
int fadeDelay() { return kit().fadeDelay; }

}  // namespace kits::graphics
