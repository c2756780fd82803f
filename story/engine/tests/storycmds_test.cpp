// Whole stories in the program's records: saved to a file, closed, read
// back and saved again byte for byte; the files' questions and refusals.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "story/engine/dialogitems.h"
#include "platform/dos/paths.h"
#include "story/engine/editorlink.h"
#include "story/engine/export.h"
#include "story/engine/print.h"
#include "story/engine/pageview.h"
#include "story/engine/storycmds.h"
#include "story/engine/tests/toolbox_fixture.h"
#include "tools/datatool/testing.h"

namespace story {
namespace {

namespace fs = std::filesystem;

// The toolbox with the story's records, as the program's start-up leaves them.
class StoryFiles {
  public:
    explicit StoryFiles(const std::string& what, const std::string& script = "") : t(what, script) {
        InitTextRecords();
        InitObjectLists();
        ReadSceneryFile();
        Prefs().newPageLayout = 1;
    }
    ~StoryFiles() {
        if (StoryOpen()) CloseStory(false);
        FreeTextRecords();
        StoryState& s = Story();
        for (ObjectList* l : {&s.pageObjects, &s.titleObjects, &s.objectClipboard, &s.undoObjects}) *l = ObjectList{};
        s = StoryState{};
    }
    std::vector<uint8_t> file(const std::string& name) const {
        std::ifstream in(t.root / "user" / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    Toolbox t;
};

void typeInto(TextRecord& r, const std::string& text, uint8_t style = 0x2C) {
    r.text.assign(text.begin(), text.end());
    r.styles.assign(text.size(), style);
}

ObjectRecord anObject() {
    ObjectRecord o;
    o.set = 0;
    o.entry = 1;
    o.bounds = Rect{20, 120, 60, 170};
    o.size = 100;
    o.tint1 = 165;
    o.flipped = 1;
    o.sound = 3;
    return o;
}

// A title, border 3, a picture page with a sky picture, a ground colour,
// an object and a line; a text-only page.
void makeStory() {
    StoryState& s = Story();
    NewStory();
    TurnPage();
    typeInto(*s.titleText[0], "The Fox");
    s.header.titleBorder = 3;
    s.currentPage = 1;
    TurnPage();
    s.currentPageHeader.skyIsPicture = 1;
    s.currentPageHeader.sky = 24 + 6 * s.currentPageHeader.scenerySet + 2;
    s.currentPageHeader.ground = 2;
    AppendObject(s.pageObjects, anObject());
    typeInto(*PageText(), "Once upon a time.");
    Prefs().newPageLayout = 2;
    s.currentPage = 2;
    TurnPage();
    typeInto(*PageText(), "The end.", 0x0C);
    s.storyModified = true;
}

TEST(FablorStoryFiles, SavedClosedReadAndSavedAgainByteForByte) {
    StoryFiles f("roundtrip");
    makeStory();
    ASSERT_EQ(PageCount(), 3);
    StoryPath() = "C:\\STORY1.QVR";
    ASSERT_EQ(SaveStory(), SaveResult::Saved);
    EXPECT_FALSE(StoryModified());
    ASSERT_TRUE(CloseStory(true));
    EXPECT_FALSE(StoryOpen());

    ResetStory();
    StoryPath() = "C:\\STORY1.QVR";
    ASSERT_TRUE(ReadStoryFile("C:\\STORY1.QVR", false));
    TurnPage();
    EXPECT_EQ(PageCount(), 3);
    EXPECT_EQ(EditTextString(*Story().titleText[0]), "The Fox");
    StoryPath() = "C:\\STORY2.QVR";
    SetStoryModified(true);
    ASSERT_EQ(SaveStory(), SaveResult::Saved);
    const std::vector<uint8_t> one = f.file("STORY1.QVR"), two = f.file("STORY2.QVR");
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(one, two);

    const auto listing = classics::testing::runCommand(std::string(CLASSICS_BINARY_DIR) + "/bin/datatool story " +
                                                       (f.t.root / "user" / "STORY2.QVR").string());
    EXPECT_EQ(listing.status, 0);
    EXPECT_EQ(listing.output,
              "story 3 0 0 3\n"
              "title 0 7 1\n"
              "title 1 0 -\n"
              "title 2 0 -\n"
              "page 0 - - - - - - - 0\n"
              "page 1 0 1 1 0 32 2 17 1\n"
              "object 0 20 120 60 170 100 165 0 1 3 1\n"
              "page 2 1 1 0 0 51 51 8 0\n");
}

TEST(FablorStoryFiles, UnmodifiedNamedStoriesAreNotWrittenAndRefusedFilesLeaveAnEmptyStory) {
    StoryFiles f("refused", "wait 3000\nkey Enter\nwait 500\nkey Enter\n");
    makeStory();
    StoryPath() = "C:\\STORY1.QVR";
    ASSERT_EQ(SaveStory(), SaveResult::Saved);
    fs::remove(f.t.root / "user" / "STORY1.QVR");
    EXPECT_EQ(SaveStory(), SaveResult::Saved);  // nothing to write
    EXPECT_FALSE(fs::exists(f.t.root / "user" / "STORY1.QVR"));
    CloseStory(false);

    // A file with border 12: the open alert, an empty untitled story.
    std::vector<uint8_t> bad = {12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 50, 0};
    std::ofstream(f.t.root / "user" / "BAD.QVR", std::ios::binary).write(reinterpret_cast<const char*>(bad.data()), static_cast<std::streamsize>(bad.size()));
    ResetStory();
    StoryPath() = "C:\\BAD.QVR";
    EXPECT_FALSE(ReadStoryFile("C:\\BAD.QVR", false));
    EXPECT_EQ(LastAlert(), "Could not open the story C:\\BAD.QVR. The title border is not one there is.");
    EXPECT_EQ(StoryFileName(), "UNTITLED.QVR");
    EXPECT_TRUE(StoryOpen());
    // A missing file: the system's text.
    EXPECT_FALSE(ReadStoryFile("C:\\NONE.QVR", false));
    EXPECT_EQ(LastAlert(), "Could not open the story C:\\NONE.QVR. No such file or directory.");
}

}  // namespace
}  // namespace story

namespace story {
namespace {

int pdfPages(const fs::path& pdf) {
    const auto r = classics::testing::runCommand("pdfinfo " + pdf.string() + " 2>&1");
    const size_t at = r.output.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(r.output.substr(at + 6));
}

TEST(FablorExport, PlainPagesAreTheRenderedPagesAndTheReaderFilesAreCopied) {
    // The copy question is answered OK.
    StoryFiles f("export", "wait 3000\nkey Enter\nwait 500\nkey Enter\n");
    makeStory();
    SavePage(Story().shownPage);
    ASSERT_EQ(WriteStoryFile("C:\\OUT\\STORY.QJV"), SaveResult::NotSaved);  // no such directory
    fs::create_directories(f.t.root / "user" / "OUT");
    Story().header.titleMusic = 3;
    ASSERT_EQ(WriteStoryFile("C:\\OUT\\STORY.QJV"), SaveResult::Saved);
    EXPECT_TRUE(StoryModified());  // the export leaves the story as it was
    const std::vector<uint8_t> bytes = f.file("OUT/STORY.QJV");
    ReaderStory r;
    ASSERT_EQ(DecodeReaderStory(bytes.data(), bytes.size(), r), "");
    EXPECT_TRUE(r.plain);
    ASSERT_EQ(r.pages.size(), 3u);
    EXPECT_EQ(bytes.size(), 8 + 3 * (4 + kReaderPageBytes));
    std::vector<uint8_t> page(kReaderPageBytes);
    for (int n = 0; n < 3; ++n) {
        RenderPage(n, page.data());
        EXPECT_EQ(ReaderPagePixels(r, static_cast<size_t>(n)), page) << n;
    }
    for (const char* name : {"READER.EXE", "READER.ACT", "READER.PIC", "Ahappy.cmp", "Ihappy.cmp", "Thappy.cmp", "Mhappy.cmp"})
        EXPECT_TRUE(fs::exists(f.t.root / "user" / "OUT" / name) || fs::exists(f.t.root / "user" / "OUT" / dos::upperDos(name)))
            << name;
}

TEST(FablorExport, ALowDriveGetsCompressedPagesAfterTheQuestion) {
    StoryFiles f("compress", "wait 3000\nkey Enter\nwait 500\nkey Enter\n");
    makeStory();
    SavePage(Story().shownPage);
    f.t.m.machine().setDiskFreeForTest('C', 100000, 512);
    ASSERT_EQ(WriteStoryFile("C:\\STORY.QJV"), SaveResult::Saved);
    EXPECT_EQ(LastAlert(), "Will copy files necessary to run the Pagewend Reader to same directory.");
    const std::vector<uint8_t> bytes = f.file("STORY.QJV");
    ReaderStory r;
    ASSERT_EQ(DecodeReaderStory(bytes.data(), bytes.size(), r), "");
    EXPECT_FALSE(r.plain);
    std::vector<uint8_t> page(kReaderPageBytes);
    RenderPage(1, page.data());
    EXPECT_EQ(ReaderPagePixels(r, 1), page);
}

TEST(FablorPrinting, SizesGiveTheirSheets) {
    // No QVR.PRN: the set-up dialog first (OK), then the range (Print).
    StoryFiles f("print", "wait 3000\nkey Enter\nwait 500\nkey Enter\nwait 3000\nkey Enter\nwait 3000\nkey Enter\n");
    makeStory();
    const fs::path out = f.t.root / "user" / "printouts";
    Prefs().printSize = 0;
    PrintStory();
    EXPECT_TRUE(fs::exists(f.t.root / "user" / "QVR.PRN"));
    EXPECT_EQ(pdfPages(out / "LPT1-001.pdf"), 3);
    Prefs().printSize = 1;
    PrintStory();
    EXPECT_EQ(pdfPages(out / "LPT1-002.pdf"), 2);
    Prefs().printSize = 2;
    PrintStory();
    EXPECT_EQ(pdfPages(out / "LPT1-003.pdf"), 12);
    EXPECT_EQ(CurrentPage(), 2);
}

}  // namespace
}  // namespace story
