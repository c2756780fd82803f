// Screen palettes, the flash and the palette-cycling job.
#include <algorithm>
#include <cstring>

#include "picture/screens.h"
#include "picture/sound.h"
#include "platform/dos/machine.h"
#include "platform/kits/graphics/graphics.h"

namespace picture {

namespace gx = kits::graphics;

namespace {

// Keeps the screen palettes, a base palette and one running colour cycle. A screen palette is
// shown in two steps: LoadScreenPalette notes the choice in g_current, and ShowScreenPalette
// applies it and clears the choice. Cycling runs as job 5 on a table owned by the caller.
constexpr uint16_t kPalettes[14] = {30, 1900, 2000, 2100, 2200, 2300, 2400, 2500, 2600, 2700, 2800, 2900, 1500, 2801};
uint8_t g_base[768];
int g_current = -1;

struct Cycle {
    CycleEntry* table = nullptr;
    int steps = 0;
};
Cycle g_cycle;

}  // namespace

void LoadPaletteInto(uint16_t id, uint8_t* rgb768) {
    const uint8_t* p = loadres(kPALT, id);
    const uint32_t size = ResourceSize(kPALT, id);
    // A resource shorter than 768 bytes leaves the remaining colours black, and a longer one is
    // cut.
    std::memset(rgb768, 0, 768);
    std::memcpy(rgb768, p, std::min<uint32_t>(size, 768));
    purgres(kPALT, id);
}

void SetBasePalette(const uint8_t* rgb768) {
    std::memcpy(g_base, rgb768, 768);
    gx::setPalette(g_base);
}

void LoadScreenPalette(int n) {
    if (n < 0 || n > 13) return;
    loadres(kPALT, kPalettes[n]);
    g_current = n;
}

// Mode 0 sets the loaded palette at once, mode 1 fades it in, and other modes show the base
// palette. With nothing loaded, modes 0 and 1 do nothing.
void ShowScreenPalette(int mode) {
    if (g_current < 0) {
        if (mode != 0 && mode != 1) gx::setPalette(g_base);
        return;
    }
    const uint16_t id = kPalettes[g_current];
    uint8_t pal[768] = {};
    std::memcpy(pal, loadres(kPALT, id), std::min<uint32_t>(ResourceSize(kPALT, id), 768));
    if (mode == 0) gx::setPalette(pal);
    else if (mode == 1) gx::fade(gx::kFadeIn, pal, gx::fadeDelay());
    else gx::setPalette(g_base);
    purgres(kPALT, id);
    g_current = -1;
}

void HideScreenPalette(int mode) {
    if (mode == 1) {
        gx::fade(gx::kFadeOut, nullptr, gx::fadeDelay());
        return;
    }
    const uint8_t black[768] = {};
    gx::setPalette(black);
}

void Flash(int ticks) {
    uint8_t saved[768], white[768];
    gx::getPalette(saved);
    std::memset(white, 63, sizeof white);
    // Colour 0 stays black during the flash.
    white[0] = white[1] = white[2] = 0;
    gx::setPalette(white);
    const uint32_t until = GetTicks() + static_cast<uint32_t>(ticks);
    dos::Machine& m = dos::machine();
    while (GetTicks() < until) m.idle();
    gx::setPalette(saved);
}

void StartPaletteCycle(CycleEntry* table, int n, int period) { StartPaletteCycleFor(table, n, period, 0); }

// The table is kept by pointer and changed in place, so it must outlive the cycle. A count of 0
// steps runs until StopPaletteCycle.
void StartPaletteCycleFor(CycleEntry* table, int n, int period, int steps) {
    g_cycle.table = table;
    g_cycle.steps = 0;
    SetPaletteCycleStep(PaletteCycleStep);
    SetJobUser(5, 0);
    SetJobMode(5, static_cast<int16_t>(n));
    SetJobPeriod(5, period);
    PaletteCycleStep(n);
    // The count is of the steps after this first one.
    g_cycle.steps = steps;
    SetJobClass(5, 2);
}

void StopPaletteCycle() {
    if (JobExists(5)) SetJobClass(5, 0);
}

void PaletteCycleStep(int n) {
    CycleEntry* t = g_cycle.table;
    if (!t || n <= 0) return;
    for (int i = 0; i < n; ++i) gx::setColour(t[i].index, t[i].red, t[i].green, t[i].blue);
    // Each colour moves on to the next entry's index: 224, 225, 226 become 225, 226, 224.
    const int16_t first = t[0].index;
    for (int i = 0; i + 1 < n; ++i) t[i].index = t[i + 1].index;
    t[n - 1].index = first;
    if (g_cycle.steps > 0 && --g_cycle.steps == 0) StopPaletteCycle();
}

}  // namespace picture
