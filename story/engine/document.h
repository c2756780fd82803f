// The story in memory: the story header, the page table with a page record
// per story page, the working copies of the shown page, the object lists
// and their operations. A story is a title page (page 0, whose contents
// live in the header, the title objects and the three title texts)
// followed by story pages.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "story/engine/toolbox.h"
#include "story/engine/vmem.h"

namespace story {

// One object of a page: 20 bytes, little-endian, stored byte for byte in
// the story files.
struct ObjectRecord {
    int16_t set = -1;  // object set; -1 in an empty record
    Rect bounds;       // where it is drawn, in page coordinates
    int16_t size = 100;  // percent of the sprite's own size, 10 to 999
    uint8_t tint1 = 0, tint2 = 0;  // first palette index of the six colours for 16-21 and 22-27; 0 none
    uint8_t selected = 0, flipped = 0;
    int16_t sound = 0;  // effect played on a click; 0 none
    int16_t entry = -1;  // sprite of the set (and line of its name list); -1 in an empty record

    static constexpr size_t kBytes = 20;
    void write(uint8_t* out) const;
    static ObjectRecord read(const uint8_t* in);
    bool operator==(const ObjectRecord&) const = default;
};
// EmptyObject: set and entry -1, size 100, the rest 0.
inline ObjectRecord EmptyObject() { return ObjectRecord{}; }

// A list of objects in drawing order (record 0 backmost), its records in a
// block of the heap of `capacity` records.
struct ObjectList {
    uint16_t count = 0, capacity = 0;
    VmHandle records = 0;
};
constexpr int kListCapacity = 50;

void InitObjectList(ObjectList& list, int capacity);
void ClearObjectList(ObjectList& list, int n);
void FreeObjectList(ObjectList& list);
// False when the list is full.
bool AppendObject(ObjectList& list, const ObjectRecord& r);
// Index below the count: the records from there move up one place (a full
// list changes nothing); index equal to the count: appended, a full list
// telling the user there is no room; any other index: nothing.
void InsertObject(ObjectList& list, const ObjectRecord& r, int index);
void RemoveObject(ObjectList& list, int index);
// The target's capacity must hold the source's records (else nothing).
void CopyObjectList(const ObjectList& source, ObjectList& target);
ObjectRecord GetObject(const ObjectList& list, int index);
// Every record of the list, read at one lock.
std::vector<ObjectRecord> GetObjects(const ObjectList& list);
void SetObject(ObjectList& list, int index, const ObjectRecord& r);
// The frontmost object of the page whose bounds hold the point (every edge
// inside), or -1.
int ObjectAtPoint(Point p);
void CopySelectedObjects(const ObjectList& source, ObjectList& target);
void MoveSelectedObjects(ObjectList& source, ObjectList& target);
void AppendAllSelected(const ObjectList& source, ObjectList& target);
void RemoveSelectedObjects(ObjectList& list);
// The message of a full list.
constexpr const char* kNoRoomMessage = "Sorry! There's no room to add another object.";

// The six header words of a page.
struct PageHeader {
    int16_t layout = 0;  // 0 picture page, 1 text-only page
    int16_t scenerySet = 1;
    int16_t skyIsPicture = 0, groundIsPicture = 0;
    int16_t sky = 51, ground = 51;  // a scenery entry, or a plain colour
    bool operator==(const PageHeader&) const = default;
};

// A story page's record, a block of the heap: the header words, the name
// of its text file (12 characters and a NUL; empty while it has none) and
// its objects (a block of exactly `count` records, none when empty).
struct PageRecord {
    PageHeader header;
    std::array<char, 13> textFile{};
    ObjectList objects;
    static constexpr size_t kBytes = 12 + 13 + 8;
    void write(uint8_t* out) const;
    static PageRecord read(const uint8_t* in);
};
PageRecord ReadPageRecord(VmHandle h);
void WritePageRecord(VmHandle h, const PageRecord& r);
// A new page record: the current page's layout, scenery set 1, sky and
// ground the plain page colour 51, no text file, no objects; the layout's
// text record is emptied and takes the default font.
VmHandle NewPageRecord();

struct StoryHeader {
    int16_t titleBorder = 0;  // 0 none, 1 to 11
    int16_t titleMusic = 0, endingMusic = 0;  // mood music, 0 none
};

struct TextRecord;

// The story being edited and the editor's working copies.
struct StoryState {
    StoryHeader header;
    uint16_t pageCount = 0;          // pages with the title page; 0 until it is made
    std::vector<VmHandle> pageTable;  // slot k: page k's record (slot 0 unused)
    int16_t currentPage = 0;          // the page asked for
    int16_t shownPage = -1;           // the page in the working copies
    int16_t editMode = 0;             // 0 page, 1 objects, 2 title page, 3 scenery
    bool storyOpen = false, storyModified = false, readingMode = false, turningPage = false;
    // A page drawn for the reader export: its texts show the lines that fit
    // their boxes and are neither cut nor spilled onto a new page.
    bool rendering = false;
    PageHeader currentPageHeader;
    ObjectList pageObjects, titleObjects, objectClipboard, undoObjects;
    std::array<TextRecord*, 3> titleText{};
    TextRecord* stripText = nullptr;
    TextRecord* fullText = nullptr;
};
StoryState& Story();
// The four object lists of capacity 50, made at start-up.
void InitObjectLists();

}  // namespace story
