// The saved-rectangle stack under dialog boxes, the zoom that greys the
// picture under a box, and the file helpers for names and large reads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exhibit/engine/bytefile.h"
#include "exhibit/engine/memory.h"
#include "exhibit/engine/rect.h"

namespace exhibit {

constexpr int kMaxSavedRects = 7;

void SaveRect(Handle bitmap, const ScreenRect& rect, bool keepPixels);
void LoadRect(Handle bitmap);
void LoadRectOnDestination();
int SavedRectCount();
// Forgets every saved rectangle (a new run, or after a fatal end).
void DiscardSavedRects();
void ZoomOpen(const ScreenRect& rect, bool keepPixels);

// Reads `length` bytes in pieces of 32 KB; returns how many were read.
uint32_t ReadLarge(uint8_t* destination, uint32_t length, ByteFile& file);
std::unique_ptr<ByteFile> OpenOrFail(const std::string& name);
std::unique_ptr<ByteFile> OpenWithExtension(const std::string& name, const std::string& extension);

// A new bitmap of width x height, transparent (as the first frame's first
// cel) where none of `frames` of the set's sequence, drawn at their places,
// covers it.
struct FramePlace {
    int frame;
    int x, y;  // where the frame's point lands in the bitmap
    uint16_t flags = 0;
};
Handle FramesPicture(Handle set, int sequence, const std::vector<FramePlace>& frames, int width, int height);
// Draws a frame into a new bitmap of its bounds and makes it the cursor; a
// positive hot-spot coordinate means the centre on that axis.
Handle FrameCursor(Handle set, int sequence, int frame, int hotX, int hotY, uint16_t flags);

}  // namespace exhibit
