// The program's resources: the two resource files, loading and purging,
// string tables, images (packed or PCX) as the graphics kit's buffers, frame
// tables, bitmaps and masks, and the checked allocation wrappers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "picture/rect.h"
#include "picture/resdir.h"
#include "platform/kits/graphics/graphics.h"

namespace picture {

namespace gx = kits::graphics;

// --- mymalloc: every allocation of the program ------------------------------
// Blocks come from the far heap: the machine's free conventional memory less
// the program's own image.
void StartFarHeap();  // the program's start: an empty heap
void EndFarHeap();    // the program's end: every block back
// Tests: an empty heap of `bytes` free.
void InitFarHeap(uint32_t bytes);
void* mymalloc(size_t size);
void* mycalloc(size_t count, size_t size);
void* myrealloc(void* block, size_t size);
void myfree(void* block);
uint32_t FarHeapFree();
bool IsLiveBlock(const void* block);
constexpr uint32_t kProgramImageBytes = 160 * 1024;

// --- resinit, loadres, purgres, gtindstr --------------------------------------

// Reads the directory of file 0 or 1; false when the file cannot be read or
// its directory is damaged.
bool resinit(int file, const char* name);
void ResClose();  // forgets both files (tests)
// The resource, loaded on first use; a missing one ends the program with a
// message box naming it.
uint8_t* loadres(int type, uint16_t id);
void purgres(int type, uint16_t id);
int GetResourceInfo(int type, uint16_t id, ResEntry& out);  // 0 found, 1 not
bool ResourceExists(int type, uint16_t id);
uint32_t ResourceSize(int type, uint16_t id);  // 0 when missing
// String n (1..count) of a string table into `dest` (at most destSize - 1
// characters); nothing changes when n is out of range.
void gtindstr(char* dest, size_t destSize, uint16_t id, int n);
// The same on a table in memory: false (dest unchanged) when n or the table is out of range.
bool StringOfTable(const uint8_t* table, uint32_t size, int n, char* dest, size_t destSize);

// --- images, frame tables and bitmaps ----------------------------------------

struct FrameRecord {
    gx::Buffer* image = nullptr;
    Rect rect;
};

// The image of an id (the PAKF, else the PCXF), made on first use.
gx::Buffer* loadpcx(uint16_t id);

struct FrameSet {
    uint16_t id = 0;
    FrameRecord* frames = nullptr;
    int count = 0;
};
// A frame table with its images; the loaded table is shared.
FrameRecord* LoadFrameSet(uint16_t id, int* count = nullptr);
FrameSet* NewFrameSetHandle(uint16_t id);
// Whether the frame set is in memory now (a set someone else holds is not released).
bool FrameSetLoaded(uint16_t id);
FrameRecord* FrameAt(FrameSet* set, int n);
void FreeFrameSet(FrameSet* set);
void purgbtmp(uint16_t id);

// A bitmap owns its image: {buffer, {0, 0, height - 1, width - 1}}.
void CreateBitmap(FrameRecord& out, int kind, int width, int height);
void FreeBitmap(FrameRecord& bitmap);
void ShowBitmap(const FrameRecord& bitmap, int v, int h);
// 0 where the frame's pixel is set, 255 where it is 0.
void MakeMask(const FrameRecord& frame, FrameRecord& out);
void OutlineRect(const Rect& r);

// The copy of a frame to the display at (v, h).
void ShowFrame(const FrameRecord& frame, int v, int h);

}  // namespace picture
