/*
 * Keeps objects and pages as packed little-endian records in heap blocks and turns them into
 * structs and back on each access. Callers get copies, so a change reaches a list only through the
 * write-back calls; no pointer into a block leaves these functions. Editing works on the lists
 * inside the one shared story state, whose blocks must be made at start-up before anything can be
 * appended.
 */
#include "story/engine/document.h"

#include <algorithm>
#include <cstring>

#include "codecs/byteorder.h"
#include "story/engine/textedit.h"

namespace story {

namespace {

// Every operation locks the list's block for its duration.
class Locked {
public:
    // The handle is kept beside the pointer so the destructor unlocks the block that was locked.
    // Copying is deleted because a second guard would unlock it twice.
    explicit Locked(const ObjectList& list) : h_(list.records), p_(LockHandle(list.records)) {}
    ~Locked() { UnlockHandle(h_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    // Record 3 starts at byte 60. The index is not checked here; callers bound it first.
    uint8_t* record(int i) const { return p_ + static_cast<size_t>(i) * ObjectRecord::kBytes; }

private:
    VmHandle h_;
    uint8_t* p_;
};

void noRoom() { AskStoryAlert(kNoRoomMessage, false); }

}  // namespace

// The offsets are the stored form and must match read(). Signed fields pass through uint16_t, so
// -1 is stored as FF FF.
void ObjectRecord::write(uint8_t* out) const {
    codecs::putLe16(out, static_cast<uint16_t>(set));
    codecs::putLe16(out + 2, static_cast<uint16_t>(bounds.top));
    codecs::putLe16(out + 4, static_cast<uint16_t>(bounds.left));
    codecs::putLe16(out + 6, static_cast<uint16_t>(bounds.bottom));
    codecs::putLe16(out + 8, static_cast<uint16_t>(bounds.right));
    codecs::putLe16(out + 10, static_cast<uint16_t>(size));
    out[12] = tint1;
    out[13] = tint2;
    out[14] = selected;
    out[15] = flipped;
    codecs::putLe16(out + 16, static_cast<uint16_t>(sound));
    codecs::putLe16(out + 18, static_cast<uint16_t>(entry));
}

// The cast to int16_t brings the sign back: FF FF reads as -1, not 65535.
ObjectRecord ObjectRecord::read(const uint8_t* in) {
    auto s16 = [&](int o) { return static_cast<int16_t>(codecs::getLe16(in + o)); };
    ObjectRecord r;
    r.set = s16(0);
    r.bounds = Rect{s16(2), s16(4), s16(6), s16(8)};
    r.size = s16(10);
    r.tint1 = in[12];
    r.tint2 = in[13];
    r.selected = in[14];
    r.flipped = in[15];
    r.sound = s16(16);
    r.entry = s16(18);
    return r;
}

// The list is overwritten without freeing a block it may hold, so pass one that owns none. A
// capacity of 0 or less leaves no block, and later appends are refused.
void InitObjectList(ObjectList& list, int capacity) {
    list = ObjectList{};
    if (capacity <= 0) return;
    list.capacity = static_cast<uint16_t>(capacity);
    list.records = AllocHandle(static_cast<uint32_t>(capacity) * ObjectRecord::kBytes);
    Locked l(list);
    for (int i = 0; i < capacity; ++i) EmptyObject().write(l.record(i));
}

// The count drops to 0 whatever n is; n only limits how many slots are overwritten with the empty
// record.
void ClearObjectList(ObjectList& list, int n) {
    if (!list.records) return;
    list.count = 0;
    Locked l(list);
    for (int i = 0; i < std::min<int>(n, list.capacity); ++i) EmptyObject().write(l.record(i));
}

void FreeObjectList(ObjectList& list) {
    FreeHandle(list.records);
    list = ObjectList{};
}

// A list without a block is refused like a full one.
bool AppendObject(ObjectList& list, const ObjectRecord& r) {
    if (list.count >= list.capacity || !list.records) return false;
    Locked l(list);
    r.write(l.record(list.count));
    ++list.count;
    return true;
}

void InsertObject(ObjectList& list, const ObjectRecord& r, int index) {
    if (index >= 0 && index < list.count) {
        if (list.count >= list.capacity) return;
        Locked l(list);
        // The ranges overlap, hence memmove. With 5 records and index 2, the 60 bytes from offset
        // 40 move to offset 60, which needs the free slot checked for above.
        std::memmove(l.record(index + 1), l.record(index), static_cast<size_t>(list.count - index) * ObjectRecord::kBytes);
        r.write(l.record(index));
        ++list.count;
    } else if (index == list.count) {
        if (!AppendObject(list, r)) noRoom();
    }
}

void RemoveObject(ObjectList& list, int index) {
    if (index < 0 || index >= list.count) return;
    Locked l(list);
    // With 5 records and index 2, 40 bytes move down; for the last record the length is 0. The
    // vacated slot keeps its old bytes, hidden by the lower count.
    std::memmove(l.record(index), l.record(index + 1), static_cast<size_t>(list.count - index - 1) * ObjectRecord::kBytes);
    --list.count;
}

// The target keeps its own block and capacity. An empty source takes no lock, so either list may
// then be without a block.
void CopyObjectList(const ObjectList& source, ObjectList& target) {
    if (source.count > target.capacity) return;
    if (source.count > 0) {
        Locked from(source), to(target);
        std::memcpy(to.record(0), from.record(0), size_t{source.count} * ObjectRecord::kBytes);
    }
    target.count = source.count;
}

// An index out of range yields the empty record, which a caller can tell by its set of -1.
ObjectRecord GetObject(const ObjectList& list, int index) {
    if (index < 0 || index >= list.count) return EmptyObject();
    Locked l(list);
    return ObjectRecord::read(l.record(index));
}

std::vector<ObjectRecord> GetObjects(const ObjectList& list) {
    std::vector<ObjectRecord> out;
    if (list.count <= 0) return out;
    Locked l(list);
    out.reserve(static_cast<size_t>(list.count));
    for (int i = 0; i < list.count; ++i) out.push_back(ObjectRecord::read(l.record(i)));
    return out;
}

void SetObject(ObjectList& list, int index, const ObjectRecord& r) {
    if (index < 0 || index >= list.count) return;
    Locked l(list);
    r.write(l.record(index));
}

// Searched from the last record down because later records are drawn in front.
int ObjectAtPoint(Point p) {
    const ObjectList& list = Story().pageObjects;
    for (int i = list.count - 1; i >= 0; --i)
        if (PtInRect(p, GetObject(list, i).bounds)) return i;
    return -1;
}

void CopySelectedObjects(const ObjectList& source, ObjectList& target) {
    // The clipboard is recognised by address and emptied first, so a copy replaces its contents;
    // other targets are added to.
    if (&target == &Story().objectClipboard) ClearObjectList(target, target.capacity);
    for (int i = 0; i < source.count; ++i) {
        const ObjectRecord r = GetObject(source, i);
        if (!r.selected) continue;
        if (!AppendObject(target, r)) {
            noRoom();
            return;
        }
    }
}

void MoveSelectedObjects(ObjectList& source, ObjectList& target) {
    CopySelectedObjects(source, target);
    RemoveSelectedObjects(source);
}

void AppendAllSelected(const ObjectList& source, ObjectList& target) {
    for (int i = 0; i < source.count; ++i) {
        ObjectRecord r = GetObject(source, i);
        // Only the copy is marked; the source keeps its own selection.
        r.selected = 1;
        if (!AppendObject(target, r)) {
            noRoom();
            return;
        }
    }
}

// Runs backwards because a removal shifts the later records down: removing record 3 of 5 puts
// record 4 in its place, and that one was already tested.
void RemoveSelectedObjects(ObjectList& list) {
    for (int i = list.count - 1; i >= 0; --i)
        if (GetObject(list, i).selected) RemoveObject(list, i);
}

// --- pages ---------------------------------------------------------------------

void PageRecord::write(uint8_t* out) const {
    // The words fill bytes 0-11, the name 12-24, then the list fields sit at odd offsets 25, 27
    // and 29. Only the handle of the object block is stored, so two copies of a page record refer
    // to the same objects.
    const int16_t words[6] = {header.layout, header.scenerySet, header.skyIsPicture, header.groundIsPicture, header.sky, header.ground};
    for (int i = 0; i < 6; ++i) codecs::putLe16(out + 2 * i, static_cast<uint16_t>(words[i]));
    std::memcpy(out + 12, textFile.data(), textFile.size());
    codecs::putLe16(out + 25, objects.count);
    codecs::putLe16(out + 27, objects.capacity);
    codecs::putLe32(out + 29, objects.records);
}

PageRecord PageRecord::read(const uint8_t* in) {
    PageRecord r;
    auto s16 = [&](int o) { return static_cast<int16_t>(codecs::getLe16(in + o)); };
    r.header = PageHeader{s16(0), s16(2), s16(4), s16(6), s16(8), s16(10)};
    std::memcpy(r.textFile.data(), in + 12, r.textFile.size());
    // Ends the name even when all 13 stored bytes are in use.
    r.textFile.back() = 0;
    r.objects.count = codecs::getLe16(in + 25);
    r.objects.capacity = codecs::getLe16(in + 27);
    r.objects.records = codecs::getLe32(in + 29);
    return r;
}

PageRecord ReadPageRecord(VmHandle h) {
    const PageRecord r = PageRecord::read(LockHandle(h));
    UnlockHandle(h);
    return r;
}

void WritePageRecord(VmHandle h, const PageRecord& r) {
    r.write(LockHandle(h));
    UnlockHandle(h);
}

// The caller owns the returned handle and must enter it in the page table itself.
VmHandle NewPageRecord() {
    StoryState& s = Story();
    PageRecord r;
    r.header.layout = s.currentPageHeader.layout;
    const VmHandle h = AllocHandle(PageRecord::kBytes);
    WritePageRecord(h, r);
    // Layout 1 takes the full-page text, any other value the strip text; a text not yet made is
    // passed over.
    if (TextRecord* t = r.header.layout == 1 ? s.fullText : s.stripText) {
        ResetTextRecord(*t);
        t->font = static_cast<int16_t>(DefaultFont());
    }
    return h;
}

StoryState& Story() {
    static StoryState s;
    return s;
}

// Each list gets a block of 50 x 20 = 1,000 bytes, so the heap must be running.
void InitObjectLists() {
    StoryState& s = Story();
    for (ObjectList* l : {&s.pageObjects, &s.objectClipboard, &s.undoObjects, &s.titleObjects}) InitObjectList(*l, kListCapacity);
}

}  // namespace story
