// resinit, loadres, purgres, gtindstr, loadpcx, purgbtmp and the bitmaps.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <cstring>
#include <string>
#include <vector>

#include "picture/msgbox.h"
#include "picture/resources.h"
#include "picture/sound.h"
#include "picture/unpack.h"
#include "platform/dos/files.h"

namespace picture {

namespace {

// Image headers live on the far heap like every block of the program, so
// the end of the program gives them back with the rest.
gx::Buffer* newImage() {
    // The header is constructed in place in a far-heap block, so it must go back through
    // deleteImage and never through plain delete.
    void* p = mymalloc(sizeof(gx::Buffer));
    return p ? new (p) gx::Buffer : nullptr;
}

void deleteImage(gx::Buffer* b) {
    if (!b) return;
    gx::deleteBuffer(*b);
    myfree(b);
}

struct ResFile {
    std::string name;
    ResDirectory dir;
    bool open = false;
};
ResFile g_files[2];

constexpr const char* kOutOfMemory = "  Sorry, out of memory.";
constexpr const char* kBadImage = "Error expanding image.";

// Opens the file by name for each read, so no handle stays open between calls. A short read counts
// as failure.
bool readAt(const std::string& name, uint32_t offset, void* buffer, size_t size) {
    dos::Result<int> h = dos::openFile(name, dos::kRead);
    if (!h) return false;
    bool ok = dos::seekFile(*h, static_cast<int32_t>(offset), dos::SeekFrom::Start).ok();
    if (ok) {
        dos::Result<size_t> n = dos::readFile(*h, buffer, size);
        ok = n && *n == size;
    }
    dos::closeFile(*h);
    return ok;
}

// The entry of (type, id), or the end of the program with a box naming it.
ResEntry& entryOf(int type, uint16_t id) {
    const char* tag = ResTag(type);
    ResFile& f = g_files[ResFileOf(type)];
    // An unknown type has a null tag and is reported as "?". The return below dereferences e, so
    // FatalBox must not come back.
    ResEntry* e = tag && f.open ? f.dir.find(tag, id) : nullptr;
    if (!e) {
        char text[48];
        std::snprintf(text, sizeof text, "Missing resource %s %u.", tag ? tag : "?", id);
        FatalBox(text, 1);
    }
    return *e;
}

// Least block size for a sound type; loadres takes the larger of this and the size plus 16. An
// ADLI of 5000 bytes gets 8000, one of 9000 gets 9016.
size_t soundMinimum(int type) { return type == kPTCH ? 2000 : type == kADLI ? 8000 : 4000; }

// Frame tables as loaded: the program's FrameRecords, one per 12-byte record.
struct LoadedTable {
    std::vector<FrameRecord> frames;
};

}  // namespace

bool resinit(int file, const char* name) {
    ResFile& f = g_files[file & 1];
    // Resets the slot without freeing what its entries point to; ResClose does that. The slot
    // stays closed unless every step below succeeds, and ResourceExists is false for a closed
    // slot.
    f = ResFile{};
    dos::Result<int> h = dos::openFile(name, dos::kRead);
    if (!h) return false;
    dos::Result<uint32_t> size = dos::fileSize(*h);
    uint8_t head[2];
    dos::Result<size_t> n = dos::readFile(*h, head, 2);
    std::vector<uint8_t> dir;
    bool ok = size && n && *n == 2;
    if (ok) {
        dir.resize(static_cast<size_t>(head[0] | head[1] << 8));
        // The size word counts itself, so the directory is read again from byte 0 as
        // ParseResDirectory expects.
        ok = dos::seekFile(*h, 0, dos::SeekFrom::Start).ok();
        dos::Result<size_t> got = dos::readFile(*h, dir.data(), dir.size());
        ok = ok && got && *got == dir.size();
    }
    dos::closeFile(*h);
    std::string error;
    if (!ok || !ParseResDirectory(dir.data(), dir.size(), *size, f.dir, error)) return false;
    // readAt reopens the file by this stored name, so what resinit was given has to fit in 12
    // characters.
    f.name = std::string(name).substr(0, 12);
    f.open = true;
    return true;
}

void ResClose() {
    if (g_files[1].open) {
        // Frame sets go first: their entries hold a LoadedTable made with new, which the loop
        // below would hand to myfree. purgbtmp also deletes their images and clears those entries.
        const ResTypeEntry* t = g_files[1].dir.findType("BTMP");
        for (uint16_t i = 0; t && i < t->count; ++i) purgbtmp(g_files[1].dir.entries[t->first + i].id);
    }
    for (ResFile& f : g_files) {
        for (ResEntry& e : f.dir.entries) {
            if (!e.memory) continue;
            if (e.flags & kResCreatedImage) {
                deleteImage(static_cast<gx::Buffer*>(e.memory));
            } else {
                myfree(e.memory);
            }
        }
        f = ResFile{};
    }
}

bool ResourceExists(int type, uint16_t id) {
    const char* tag = ResTag(type);
    ResFile& f = g_files[ResFileOf(type)];
    return tag && f.open && f.dir.find(tag, id);
}

uint32_t ResourceSize(int type, uint16_t id) {
    if (!ResourceExists(type, id)) return 0;
    return g_files[ResFileOf(type)].dir.find(ResTag(type), id)->size;
}

int GetResourceInfo(int type, uint16_t id, ResEntry& out) {
    if (!ResourceExists(type, id)) return 1;
    out = *g_files[ResFileOf(type)].dir.find(ResTag(type), id);
    return 0;
}

uint8_t* loadres(int type, uint16_t id) {
    ResEntry& e = entryOf(type, id);
    // The remembered pointer is reused only while its block is still live; a block freed behind
    // the directory's back is loaded again.
    if (e.memory && !(e.flags & kResCreatedImage) && IsLiveBlock(e.memory)) return static_cast<uint8_t*>(e.memory);
    const std::string& file = g_files[ResFileOf(type)].name;
    const bool sound = type == kPTCH || type == kADLI || type == kPSND;
    // Other resources must stay below 64 KB; sound ones may be larger. An empty resource still
    // gets a one-byte block.
    if (!sound && e.size >= 0x10000) FatalBox(kOutOfMemory, 8);
    uint8_t* block = static_cast<uint8_t*>(mymalloc(sound ? std::max<size_t>(e.size + 16, soundMinimum(type)) : std::max<uint32_t>(e.size, 1)));
    if (!block) FatalBox(kOutOfMemory, 8);
    if (!readAt(file, e.offset, block, e.size)) {
        myfree(block);
        char text[48];
        std::snprintf(text, sizeof text, "Cannot read resource %s %u.", ResTag(type), id);
        FatalBox(text, 1);
    }
    e.memory = block;
    // The sound code is handed the block itself, which is why purgres withdraws it before freeing.
    if (type == kPTCH) SetPatchTable(block, e.size);
    if (type == kADLI || type == kPSND) SetMusicData(block, e.size);
    return block;
}

void purgres(int type, uint16_t id) {
    if (!ResourceExists(type, id)) return;
    ResEntry& e = entryOf(type, id);
    if (e.memory && !(e.flags & kResCreatedImage) && IsLiveBlock(e.memory)) {
        if (type == kADLI || type == kPSND) SetMusicData(nullptr, 0);
        if (type == kPTCH) SetPatchTable(nullptr, 0);
        myfree(e.memory);
    }
    e.memory = nullptr;
}

bool StringOfTable(const uint8_t* t, uint32_t size, int n, char* dest, size_t destSize) {
    // The table is a count, then one 16-bit offset per string, then the text. String n has its
    // offset at byte 2n: with 3 strings the offsets fill bytes 2 to 7.
    const int count = size >= 2 ? t[0] | t[1] << 8 : 0;
    if (n < 1 || n > count || static_cast<uint32_t>(2 + 2 * count) > size || destSize == 0) return false;
    const uint32_t at = t[2 * n] | t[2 * n + 1] << 8;
    if (at >= size) return false;
    // Copying ends at a zero byte, at the end of the table or when dest is full: destSize 10 takes
    // at most 9 characters and the terminator.
    size_t len = 0;
    while (at + len < size && t[at + len] && len + 1 < destSize) ++len;
    std::memcpy(dest, t + at, len);
    dest[len] = 0;
    return true;
}

void gtindstr(char* dest, size_t destSize, uint16_t id, int n) {
    StringOfTable(loadres(kSTRG, id), ResourceSize(kSTRG, id), n, dest, destSize);
    // The table is released after every lookup, so a pointer to it that a caller got from loadres
    // earlier is no longer good.
    purgres(kSTRG, id);
}

gx::Buffer* loadpcx(uint16_t id) {
    const int type = ResourceExists(kPAKF, id) ? kPAKF : kPCXF;
    ResEntry& e = entryOf(type, id);
    if (e.memory && (e.flags & kResCreatedImage)) return static_cast<gx::Buffer*>(e.memory);
    uint8_t header[128];
    int width = 0, height = 0;
    // The 128-byte header is read on its own first, so the size is known and checked before the
    // image and the raw data take memory.
    if (e.size < 128 || !readAt(g_files[1].name, e.offset, header, 128) || !imageHeaderSize(header, 128, width, height) ||
        width > 4096 || height > 4096)
        FatalBox(kBadImage, 1);
    gx::Buffer* image = newImage();
    if (!image || gx::createBuffer(*image, gx::kBufferLinear, width, height) != gx::kOk) {
        myfree(image);
        FatalBox(kOutOfMemory, 1);
    }
    const uint8_t* raw = loadres(type, id);
    bool ok;
    if (type == kPAKF) ok = unpack(raw + 128, e.size - 128, image->pixels, width, height) == kUnpackOk;
    else ok = gx::decodePcx(raw, e.size, *image) == gx::kOk;
    // The raw block must be purged before the entry takes the image: both use e.memory, and
    // purgres would not free a block once kResCreatedImage is set.
    purgres(type, id);
    if (!ok) {
        deleteImage(image);
        FatalBox(kBadImage, 1);
    }
    e.memory = image;
    e.flags |= kResCreatedImage;
    return image;
}

FrameRecord* LoadFrameSet(uint16_t id, int* count) {
    ResEntry& e = entryOf(kBTMP, id);
    // All callers share one table and nobody counts them, so one purgbtmp or FreeFrameSet ends
    // every pointer handed out.
    if (e.memory) {
        auto* t = static_cast<LoadedTable*>(e.memory);
        if (count) *count = static_cast<int>(t->frames.size());
        return t->frames.data();
    }
    // The records are copied out and the raw table purged before any image
    // loads, so the entry holds either nothing or the loaded table.
    const uint8_t* block = loadres(kBTMP, id);
    const std::vector<uint8_t> records(block, block + e.size);
    purgres(kBTMP, id);
    const uint8_t* raw = records.data();
    // Twelve bytes a record; a remainder is ignored, so 40 bytes give 3 frames.
    const size_t n = e.size / 12;
    auto table = std::make_unique<LoadedTable>();
    table->frames.resize(n);
    // -1 cannot equal a 16-bit id, so the first record loads its image; runs of records with the
    // same id then reuse it.
    int previous = -1;
    gx::Buffer* image = nullptr;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* r = raw + i * 12;
        const int imageId = r[0] | r[1] << 8;
        // Signed word, low byte first. The rectangle sits in bytes 4 to 11; bytes 2 and 3 are not
        // used.
        auto s16 = [&](int at) { return static_cast<int16_t>(r[at] | r[at + 1] << 8); };
        if (imageId != previous) {
            image = loadpcx(static_cast<uint16_t>(imageId));
            previous = imageId;
        }
        FrameRecord& f = table->frames[i];
        f.image = image;
        f.rect = Rect{s16(4), s16(6), s16(8), s16(10)};
        // A frame must lie inside its image.
        if (f.rect.top < 0 || f.rect.left < 0 || f.rect.bottom < f.rect.top || f.rect.right < f.rect.left ||
            f.rect.bottom >= image->height || f.rect.right >= image->width)
            FatalBox(kBadImage, 1);
    }
    // Ownership passes to the directory entry, after every frame has passed its check; purgbtmp
    // deletes the table.
    e.memory = table.get();
    if (count) *count = static_cast<int>(n);
    return table.release()->frames.data();
}

bool FrameSetLoaded(uint16_t id) { return ResourceExists(kBTMP, id) && entryOf(kBTMP, id).memory != nullptr; }

FrameSet* NewFrameSetHandle(uint16_t id) {
    auto* set = static_cast<FrameSet*>(mycalloc(1, sizeof(FrameSet)));
    if (!set) FatalBox(kOutOfMemory, 8);
    set->id = id;
    set->frames = LoadFrameSet(id, &set->count);
    return set;
}

FrameRecord* FrameAt(FrameSet* set, int n) {
    if (!set || n < 0 || n >= set->count) return nullptr;
    return &set->frames[n];
}

void FreeFrameSet(FrameSet* set) {
    if (!set) return;
    purgbtmp(set->id);
    myfree(set);
}

void purgbtmp(uint16_t id) {
    if (!ResourceExists(kBTMP, id)) return;
    ResEntry& e = entryOf(kBTMP, id);
    if (!e.memory) return;
    auto* table = static_cast<LoadedTable*>(e.memory);
    gx::Buffer* previous = nullptr;
    for (FrameRecord& f : table->frames) {
        // Neighbouring frames on one image are skipped. If images alternate A, B, A, the second A
        // matches no entry, since the first pass set its memory to null.
        if (f.image == previous) continue;
        previous = f.image;
        for (int type : {kPAKF, kPCXF}) {
            ResFile& file = g_files[1];
            const ResTypeEntry* t = file.dir.findType(ResTag(type));
            if (!t) continue;
            for (uint16_t i = 0; i < t->count; ++i) {
                ResEntry& img = file.dir.entries[t->first + i];
                // Images are found by pointer among the entries so that the entry is cleared too
                // and the next loadpcx builds the image anew.
                if (img.memory == f.image && (img.flags & kResCreatedImage)) {
                    deleteImage(f.image);
                    img.memory = nullptr;
                    img.flags = 0;
                }
            }
        }
    }
    delete table;
    e.memory = nullptr;
}

void CreateBitmap(FrameRecord& out, int kind, int width, int height) {
    out = FrameRecord{};
    gx::Buffer* b = newImage();
    const int rc = b ? gx::createBuffer(*b, kind, width, height) : gx::kErrNoMemory;
    if (rc != gx::kOk) {
        myfree(b);
        FatalBox(rc == gx::kErrNoMemory ? "Not Enough Memory." : "Error creating bit map.", 1);
    }
    out.image = b;
    // Bounds are inclusive: 10 wide and 4 high gives {0, 0, 3, 9}.
    out.rect = Rect{0, 0, static_cast<int16_t>(height - 1), static_cast<int16_t>(width - 1)};
}

void FreeBitmap(FrameRecord& bitmap) {
    deleteImage(bitmap.image);
    bitmap = FrameRecord{};
}

void ShowFrame(const FrameRecord& frame, int v, int h) {
    if (!frame.image) return;
    gx::copyToDisplay(*frame.image, frame.rect.left, frame.rect.top, frame.rect.right, frame.rect.bottom, h, v);
}

void ShowBitmap(const FrameRecord& bitmap, int v, int h) { ShowFrame(bitmap, v, h); }

void MakeMask(const FrameRecord& frame, FrameRecord& out) {
    const int w = frame.rect.right - frame.rect.left + 1, h = frame.rect.bottom - frame.rect.top + 1;
    // The buffer width is rounded up to even and the rectangle set back to the real width: 13
    // columns get a 14-wide buffer and right = 12. Whatever `out` held is overwritten, not freed.
    CreateBitmap(out, gx::kBufferLinear, (w + 1) & ~1, h);
    out.rect.right = static_cast<int16_t>(w - 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *out.image->pixelAt(x, y) = *frame.image->pixelAt(frame.rect.left + x, frame.rect.top + y) ? 0 : 255;
}

void OutlineRect(const Rect& r) {
    gx::DrawState saved = gx::drawState();
    gx::setColour(gx::background());
    gx::setLineStyle(0, 2);
    gx::rectangle(r.left, r.top, r.right, r.bottom, gx::kOutline);
    gx::setDrawState(saved);
}

}  // namespace picture
