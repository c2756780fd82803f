// Filling, the page flip, palette levels, fades and the screen transitions
// that display command 2F plays.
#pragma once

#include <cstdint>
#include <vector>

#include "exhibit/engine/memory.h"
#include "exhibit/engine/rect.h"

namespace exhibit {

void FillRect(Handle bitmap, const ScreenRect& rect, uint16_t colourPair);
void FillRegion(Handle bitmap, Handle region, uint16_t colourPair);
void OutlineRegion(Handle bitmap, Handle region, int thickness, uint16_t colourPair);

void SetPaletteLevel(Handle palette, int level);
void ApplyPendingPalette();
void Flip();
void Transition(int n);

// The cells a dissolve over `cells` cells visits, in order (for the tests).
std::vector<uint32_t> DissolveOrder(uint32_t cells);

}  // namespace exhibit
