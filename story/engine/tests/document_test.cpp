// The story's records: object records as stored, the object lists and
// their limits, page records and the story's text records.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "story/engine/app.h"
#include "story/engine/appinit.h"
#include "story/engine/document.h"
#include "story/engine/tests/own_machine.h"
#include "story/engine/textedit.h"

namespace story {
namespace {

namespace fs = std::filesystem;

// Members are built before the constructor's body runs, so m exists when startHeap is called, and
// it outlives the destructor's body, so FreeTextRecords still has its machine.
class Document : public ::testing::Test {
protected:
    // The process id in the path keeps test processes that run at the same time apart.
    Document() : m(fs::temp_directory_path() / ("fablor-doc-" + std::to_string(::getpid()))) {
        app() = AppState{};
        m.startHeap();
        // The state is reset before InitObjectLists; the other way round the reset would wipe the
        // capacities just given to the lists.
        Story() = StoryState{};
        InitObjectLists();
        alerts().clear();
        StoryAlert() = [](const std::string& text, bool) {
            alerts().push_back(text);
            return true;
        };
    }
    // The alerts shown, in order.
    static std::vector<std::string>& alerts() {
        // One list serves all the tests of the process, so the constructor has to clear it. Being
        // static, it can be reached from the alert function, which captures nothing.
        static std::vector<std::string> a;
        return a;
    }
    ~Document() override {
        FreeTextRecords();
        StoryAlert() = nullptr;
    }
    // The edges go in as left, top, right, bottom, though a record stores top first. The entry
    // serves the tests as a mark to tell records apart.
    static ObjectRecord At(int left, int top, int right, int bottom, int16_t entry) {
        ObjectRecord r;
        r.set = 2;
        SetRect(r.bounds, left, top, right, bottom);
        r.entry = entry;
        return r;
    }
    static std::vector<int16_t> Entries(const ObjectList& l) {
        std::vector<int16_t> e;
        for (int i = 0; i < l.count; ++i) e.push_back(GetObject(l, i).entry);
        return e;
    }
    OwnMachine m;
};

TEST_F(Document, ObjectRecordsAreTwentyBytesAsStored) {
    ObjectRecord r = At(64, 10, 120, 90, 7);
    r.size = 150;
    r.tint1 = 16;
    r.tint2 = 200;
    r.flipped = 1;
    r.sound = -3;
    uint8_t bytes[ObjectRecord::kBytes] = {};
    r.write(bytes);
    const std::vector<uint8_t> got(bytes, bytes + sizeof bytes);
    // Words are stored low byte first: set 2, then top 10, left 64, bottom 90, right 120, size
    // 150. The tints 16 and 200 take a byte each, then come a 0 and the flip; sound -3 is FD FF,
    // and entry 7 ends the twenty.
    EXPECT_EQ(got, (std::vector<uint8_t>{2, 0, 10, 0, 64, 0, 90, 0, 120, 0, 150, 0, 16, 200, 0, 1, 0xFD, 0xFF, 7, 0}));
    EXPECT_EQ(ObjectRecord::read(bytes), r);
    EmptyObject().write(bytes);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[10], 100);
    EXPECT_EQ(bytes[18], 0xFF);
}

TEST_F(Document, InsertAppendAndRemove) {
    ObjectList& l = Story().pageObjects;
    EXPECT_EQ(l.capacity, kListCapacity);
    InsertObject(l, At(0, 0, 1, 1, 1), 0);   // an empty list: appended
    InsertObject(l, At(0, 0, 1, 1, 3), 1);   // at the count: appended
    InsertObject(l, At(0, 0, 1, 1, 2), 1);   // inside: the rest moves up
    InsertObject(l, At(0, 0, 1, 1, 9), 5);   // beyond the count: nothing
    InsertObject(l, At(0, 0, 1, 1, 9), -1);  // nor before the first
    EXPECT_EQ(Entries(l), (std::vector<int16_t>{1, 2, 3}));
    RemoveObject(l, 0);
    // Two records are left here, so index 7 is out of range and must change nothing.
    RemoveObject(l, 7);
    EXPECT_EQ(Entries(l), (std::vector<int16_t>{2, 3}));
    EXPECT_TRUE(alerts().empty());
}

TEST_F(Document, AFullListTakesNoFiftyFirst) {
    ObjectList& l = Story().pageObjects;
    for (int i = 0; i < kListCapacity; ++i) ASSERT_TRUE(AppendObject(l, At(0, 0, 1, 1, static_cast<int16_t>(i))));
    EXPECT_FALSE(AppendObject(l, At(0, 0, 1, 1, 99)));
    InsertObject(l, At(0, 0, 1, 1, 99), 3);
    EXPECT_EQ(l.count, kListCapacity);
    EXPECT_EQ(GetObject(l, 3).entry, 3);
    // The refused append and the insert inside the full list were both silent; the insert at the
    // count, next, is the one that shows the message.
    EXPECT_TRUE(alerts().empty());
    InsertObject(l, At(0, 0, 1, 1, 99), kListCapacity);
    EXPECT_EQ(alerts(), (std::vector<std::string>{kNoRoomMessage}));
    // The copying operations say so too, and stop at the first refusal.
    ObjectList& target = Story().undoObjects;
    // One place is left free, so of the two records appended later the first fits and the second
    // is refused.
    for (int i = 0; i < kListCapacity - 1; ++i) AppendObject(target, At(0, 0, 1, 1, 0));
    StoryState& s = Story();
    for (int i = 0; i < 3; ++i) {
        ObjectRecord r = GetObject(l, i);
        r.selected = 1;
        SetObject(l, i, r);
    }
    ObjectList small;
    InitObjectList(small, 2);
    CopySelectedObjects(l, small);
    EXPECT_EQ(Entries(small), (std::vector<int16_t>{0, 1}));
    AppendAllSelected(small, target);
    EXPECT_EQ(target.count, kListCapacity);
    // One alert came from the insert at the count, one from the third selected record not fitting
    // into small, and one from the second not fitting into target.
    EXPECT_EQ(alerts().size(), 3u);  // each copy stopped at its first refusal
    EXPECT_EQ(GetObject(target, kListCapacity - 1).selected, 1);
    // Into the clipboard, which is cleared first; moving removes them.
    MoveSelectedObjects(l, s.objectClipboard);
    // Entries equal the old indexes, so 0 to 2 must arrive in order and entry 3 must become the
    // list's first.
    EXPECT_EQ(Entries(s.objectClipboard), (std::vector<int16_t>{0, 1, 2}));
    EXPECT_EQ(l.count, kListCapacity - 3);
    EXPECT_EQ(GetObject(l, 0).entry, 3);
    FreeObjectList(small);
}

TEST_F(Document, ObjectAtPointFindsTheFrontOne) {
    ObjectList& l = Story().pageObjects;
    AppendObject(l, At(70, 10, 150, 80, 1));
    AppendObject(l, At(100, 40, 200, 120, 2));
    struct Case {
        // The cases give h before v, while Point takes v first. Both objects cover (120, 60) and
        // the later one wins; (200, 120) is a hit because the right and bottom edges count as
        // inside, and 201 misses.
        int h, v, index;
    } cases[] = {{120, 60, 1}, {80, 20, 0}, {150, 80, 1}, {70, 10, 0}, {200, 120, 1}, {201, 120, -1}, {69, 10, -1}};
    for (const Case& c : cases) EXPECT_EQ(ObjectAtPoint(Point{static_cast<int16_t>(c.v), static_cast<int16_t>(c.h)}), c.index) << c.h << "," << c.v;
    ObjectList copy;
    InitObjectList(copy, 1);
    // Two records do not fit a capacity of 1, and the copy is refused whole: not even the first
    // goes over.
    CopyObjectList(l, copy);  // too small: nothing
    EXPECT_EQ(copy.count, 0);
    FreeObjectList(copy);
    InitObjectList(copy, 0);
    EXPECT_EQ(copy.records, 0u);
}

TEST_F(Document, PageRecordsAndTextRecords) {
    MakeLayout();
    InitTextRecords();
    StoryState& s = Story();
    struct Case {
        TextRecord* r;
        int capacity, alignment;
    } cases[] = {{s.titleText[0], 255, 1}, {s.titleText[2], 255, 1}, {s.stripText, 504, 0}, {s.fullText, 2268, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.r->capacity, c.capacity);
        EXPECT_EQ(c.r->alignment, c.alignment);
        EXPECT_EQ(c.r->lineCount, 1);  // no text still has one line
        EXPECT_EQ(c.r->textRect.left, c.r->frameRect.left + 2);
        EXPECT_EQ(c.r->textRect.bottom, c.r->frameRect.bottom - 2);
    }
    // The text and the font are set beforehand so that the checks below can see NewPageRecord
    // empty the one and take the other from the default.
    s.fullText->text.assign(10, 'x');
    DefaultFont() = 4;
    s.currentPageHeader.layout = 1;
    const VmHandle h = NewPageRecord();
    const PageRecord p = ReadPageRecord(h);
    EXPECT_EQ(p.header, (PageHeader{1, 1, 0, 0, 51, 51}));
    EXPECT_EQ(p.textFile[0], 0);
    EXPECT_EQ(p.objects.count, 0);
    EXPECT_EQ(p.objects.records, 0u);
    EXPECT_EQ(s.fullText->length(), 0);  // emptied for the new page
    EXPECT_EQ(s.fullText->font, 4);
    // The fixture does not set the default font itself, so the test puts it back for those after
    // it.
    DefaultFont() = 0;
    FreeHandle(h);
}

}  // namespace
}  // namespace story
