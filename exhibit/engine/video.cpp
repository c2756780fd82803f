#include "exhibit/engine/video.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "exhibit/engine/fatal.h"
#include "platform/dos/vga.h"

namespace exhibit {

namespace {
dos::Vga* g_vga = nullptr;
void (*g_textHook)(uint8_t) = nullptr;
void (*g_retraceHook)(bool) = nullptr;
}  // namespace

void BindVga(dos::Vga* vga) { g_vga = vga; }
bool VgaBound() { return g_vga != nullptr; }

dos::Vga& Vga() {
    if (!g_vga) FatalError("*** No VGA ***");
    return *g_vga;
}

void SetTextModeHook(void (*hook)(uint8_t)) { g_textHook = hook; }

void OutIndexed(uint16_t port, uint8_t index, uint8_t value) {
    Vga().outWord(port, static_cast<uint16_t>(index | value << 8));
}
void OutPair(uint16_t port, uint8_t a, uint8_t b) {
    Vga().out(port, a);
    Vga().out(port, b);
}
void OutByte(uint16_t port, uint8_t value) { Vga().out(port, value); }
uint8_t InByte(uint16_t port) { return Vga().in(port); }
uint8_t InIndexed(uint16_t port, uint8_t index) {
    Vga().out(port, index);
    return Vga().in(static_cast<uint16_t>(port + 1));
}

void SetVideoMode(uint8_t mode) {
    // On the machine the BIOS sets every mode (the graphics mode also puts
    // the VGA on the screen); a bare VGA in tests is set directly.
    if (g_textHook) g_textHook(mode);
    else Vga().setMode(mode);
}
uint8_t GetVideoMode() { return Vga().mode(); }

void SetRetraceWaitHook(void (*hook)(bool)) { g_retraceHook = hook; }

void WaitRetrace() {
    if (g_retraceHook) {
        g_retraceHook(false);
        return;
    }
    while (InByte(0x3DA) & 0x08) {}
    while (!(InByte(0x3DA) & 0x08)) {}
}

void WaitRetraceOn() {
    if (g_retraceHook) g_retraceHook(true);
    else
        while (!(InByte(0x3DA) & 0x08)) {}
}

namespace {

// The DAC's colours worked out last, and from what: a frame drawn sends its
// palette each time, mostly the same one at the same level.
struct DacValues {
    bool known = false;
    int level = 0;
    uint32_t size = 0;
    std::array<uint8_t, 1024> palette{};
    std::array<uint8_t, 256 * 3> values{};
};
DacValues g_dac;

}  // namespace

void LoadDac(Handle palette, int level) {
    WaitRetrace();
    const uint8_t* p = HandleLock(palette);
    const uint32_t size = std::min<uint32_t>(HandleSize(palette), 2 + 1024);
    const uint32_t bytes = size > 2 ? size - 2 : 0;
    if (!g_dac.known || g_dac.level != level || g_dac.size != size ||
        std::memcmp(g_dac.palette.data(), p + 2, bytes) != 0) {
        // Colour 0 stays black; the rest scaled by the level.
        g_dac.values.fill(0);
        for (uint32_t i = 1; i < 256; ++i)
            for (uint32_t c = 0; c < 3; ++c) {
                const uint32_t at = 2 + i * 4 + c;
                g_dac.values[i * 3 + c] = static_cast<uint8_t>((at < size ? p[at] : 0) * level / 256);
            }
        std::memcpy(g_dac.palette.data(), p + 2, bytes);
        g_dac.known = true;
        g_dac.level = level;
        g_dac.size = size;
    }
    HandleUnlock(palette);
    OutByte(0x3C8, 0);
    // In one string out, unless the DAC holds these colours already (the
    // index ends at 0 either way).
    if (!Vga().dacHolds(g_dac.values.data())) Vga().outSpan(0x3C9, g_dac.values.data(), g_dac.values.size());
}

}  // namespace exhibit
