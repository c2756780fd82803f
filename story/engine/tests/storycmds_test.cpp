// Whole stories in the program's records: saved to a file, closed, read
// back and saved again byte for byte; the files' questions and refusals.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "story/engine/dialogitems.h"
#include "platform/dos/paths.h"
#include "story/engine/editorlink.h"
#include "story/engine/export.h"
#include "platform/kits/printer/printer.h"
#include "story/engine/fileutil.h"
#include "story/engine/print.h"
#include "story/engine/scenery.h"
#include "story/engine/tools.h"
#include "story/engine/undo.h"
#include "story/engine/objects.h"
#include "story/engine/editmodes.h"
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
        ListDrives();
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

// A strip filled to its capacity of 504 characters (a story written
// elsewhere) is read and kept whole.
TEST(FablorStoryFiles, AStripFullToItsCapacityIsReadAndKept) {
    StoryFiles f("fullstrip");
    makeStory();
    StoredStory stored;
    ASSERT_TRUE(GatherStory(stored));
    const std::string full(504, 'i');
    stored.pages[0].text.text.assign(full.begin(), full.end());
    stored.pages[0].text.styles.assign(full.size(), 0x0C);
    const std::vector<uint8_t> bytes = EncodeStory(stored);
    std::ofstream(f.t.root / "user" / "FULL.QVR", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    CloseStory(false);
    ResetStory();
    ASSERT_TRUE(ReadStoryFile("C:\\FULL.QVR", false));
    StoredStory back;
    ASSERT_TRUE(GatherStory(back));
    EXPECT_EQ(back.pages[0].text, stored.pages[0].text);
}

// A page whose text has more lines than its box (a damaged or crafted
// file; the reader counts characters, not lines), while another page is
// shown: the export draws the lines that fit and makes no page of the
// rest, so it ends with the story's page count and the story unchanged.
TEST(FablorExport, APageWithMoreLinesThanItsBoxIsDrawnCutAndTheStoryStaysAsItWas) {
    StoryFiles f("overfull", "wait 3000\nkey Enter\nwait 500\nkey Enter\n");
    makeStory();
    StoredStory stored;
    ASSERT_TRUE(GatherStory(stored));
    std::string lines;
    for (int k = 0; k < 30; ++k) lines += "line " + std::to_string(k) + "\n";
    stored.pages[0].text.text.assign(lines.begin(), lines.end());
    stored.pages[0].text.styles.assign(lines.size(), 0x2C);
    const std::vector<uint8_t> bytes = EncodeStory(stored);
    std::ofstream(f.t.root / "user" / "FULL.QVR", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    CloseStory(false);
    ResetStory();
    StoryPath() = "C:\\FULL.QVR";
    ASSERT_TRUE(ReadStoryFile("C:\\FULL.QVR", false));
    Story().currentPage = 2;
    TurnPage();

    ASSERT_EQ(WriteStoryFile("C:\\FULL.QJV"), SaveResult::Saved);
    const std::vector<uint8_t> out = f.file("FULL.QJV");
    ReaderStory r;
    ASSERT_EQ(DecodeReaderStory(out.data(), out.size(), r), "");
    EXPECT_EQ(r.pages.size(), 3u);
    EXPECT_EQ(out.size(), 8 + 3 * (4 + kReaderPageBytes));
    EXPECT_EQ(PageCount(), 3);
    EXPECT_FALSE(StoryModified());
    StoredStory after;
    ASSERT_TRUE(GatherStory(after));
    EXPECT_EQ(after.pages[0].text, stored.pages[0].text);
    // The strip shows its first lines: ink in its top rows, none below.
    const std::vector<uint8_t> page = ReaderPagePixels(r, 1);
    const auto inked = [&](int y) {
        for (int x = 2; x < 254; ++x)
            if (page[static_cast<size_t>(y) * 256 + static_cast<size_t>(x)] != 51) return true;
        return false;
    };
    bool top = false;
    for (int y = 130; y < 140; ++y) top = top || inked(y);
    EXPECT_TRUE(top);
}

// Whether a printed picture is the screen's area (left, top)-(right,
// bottom) as shown, through the palette.
::testing::AssertionResult SheetShows(const host::Image& sheet, int left, int top, int right, int bottom) {
    if (sheet.width != right - left || sheet.height != bottom - top)
        return ::testing::AssertionFailure() << "picture " << sheet.width << "x" << sheet.height;
    size_t differ = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            for (size_t c = 0; c < 3; ++c) {
                const uint8_t index = BufferA().pixels[static_cast<size_t>(y) * 320 + static_cast<size_t>(x)];
                const int want = TargetPalette()[index * 3u + c] * 255 / 63;
                differ += sheet.rgb[(static_cast<size_t>(y - top) * static_cast<size_t>(sheet.width) + static_cast<size_t>(x - left)) * 3 + c] != want;
            }
    if (differ) return ::testing::AssertionFailure() << differ << " channels differ";
    return ::testing::AssertionSuccess();
}

// The box of a rendered sheet's pixels that are not the paper's white.
struct InkBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
InkBox InkOf(const host::Image& page) {
    InkBox b;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            const uint8_t* p = &page.rgb[(static_cast<size_t>(y) * static_cast<size_t>(page.width) + static_cast<size_t>(x)) * 3];
            if (p[0] > 245 && p[1] > 245 && p[2] > 245) continue;
            b.left = std::min(b.left, x), b.top = std::min(b.top, y), b.right = std::max(b.right, x), b.bottom = std::max(b.bottom, y);
        }
    return b;
}

// The printer set-up as it looks (every label clear of the name field,
// the scroll items buttons with arrows); the chosen printer clicked again
// saves like OK, and a failed save is told there too.
TEST(FablorPrinting, TheSetUpDialogReadsAndAFailedChoiceIsTold) {
    StoryFiles f("setup", "wait 3000\n" + ShotAt("setup", "printer_setup") + ClickAt(70, 71) + "wait 500\nkey Enter\n");
    f.t.m.machine().setDiskFreeForTest('C', 0, 512);
    EXPECT_FALSE(PrinterSetupDialog());
    EXPECT_EQ(LastAlert(), "Unable to select a printer. Make sure you have write access and space available at C:.");
    EXPECT_FALSE(fs::exists(f.t.root / "user" / "QVR.PRN"));
    EXPECT_TRUE(f.t.Shot("printer_setup"));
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
    // The last sheet's picture is the page area shown (page 2 is shown again).
    classics::testing::runCommand("pdfimages -png " + (out / "LPT1-001.pdf").string() + " " + (out / "sheet").string());
    host::Image sheet;
    ASSERT_TRUE(host::readPng((out / "sheet-002.png").string(), sheet));
    EXPECT_TRUE(SheetShows(sheet, 64, 14, 320, 186));
    Prefs().printSize = 1;
    PrintStory();
    EXPECT_EQ(pdfPages(out / "LPT1-002.pdf"), 2);
    Prefs().printSize = 2;
    PrintStory();
    const fs::path quartered = out / "LPT1-003.pdf";
    EXPECT_EQ(pdfPages(quartered), 12);
    EXPECT_EQ(CurrentPage(), 2);
    // The last page's four sheets: each a quarter of the page area (its
    // corners taken inclusive, as the whole area's are), placed in the
    // corner where it meets the other three when laid together.
    struct Quarter {
        int left, top, right, bottom;
        bool toRight, toBottom;
    };
    const Quarter quarters[4] = {{64, 14, 192, 100, true, true},
                                 {192, 14, 319, 100, false, true},
                                 {64, 100, 192, 185, true, false},
                                 {192, 100, 319, 185, false, false}};
    classics::testing::runCommand("pdfimages -png -f 9 " + quartered.string() + " " + (out / "quarter").string());
    for (int k = 0; k < 4; ++k) {
        const Quarter& q = quarters[k];
        host::Image image, rendered;
        ASSERT_TRUE(host::readPng((out / ("quarter-00" + std::to_string(k) + ".png")).string(), image)) << k;
        EXPECT_TRUE(SheetShows(image, q.left, q.top, q.right + 1, q.bottom + 1)) << "quarter " << k;
        const std::string n = std::to_string(9 + k);
        classics::testing::runCommand("pdftoppm -r 12 -png -singlefile -f " + n + " -l " + n + " " + quartered.string() + " " +
                                      (out / "rendered").string());
        ASSERT_TRUE(host::readPng((out / "rendered.png").string(), rendered)) << k;
        const InkBox box = InkOf(rendered);
        EXPECT_EQ(box.right >= rendered.width - 1, q.toRight) << "quarter " << k;
        EXPECT_EQ(box.left <= 0, !q.toRight) << "quarter " << k;
        EXPECT_EQ(box.bottom >= rendered.height - 1, q.toBottom) << "quarter " << k;
        EXPECT_EQ(box.top <= 0, !q.toBottom) << "quarter " << k;
    }
}

}  // namespace
}  // namespace story

namespace story {
namespace {

// The screen now against its stored picture.
::testing::AssertionResult ScreenIs(StoryFiles& f, const std::string& name) {
    RefreshScreen();
    f.t.m.run(40);
    return host::testing::MatchesGolden(host::renderScreen(host::screen()),
                                        std::string(CLASSICS_TEST_DIR) + "/golden/" + name + ".png");
}

TEST(FablorScreens, PalettesSceneryAndChoosers) {
    StoryFiles f("screens", "wait 20000\n" + ShotAt("screens", "save_chooser") + "key Enter\nwait 2000\n" +
                                ShotAt("screens", "open_chooser") + "key Enter\n");
    app().quiet = app().musicOff = false;
    makeStory();
    StoryState& s = Story();
    s.currentPage = 0;
    TurnPage();
    EXPECT_TRUE(ScreenIs(f, "story_title_border"));
    TitleTool(3);
    EXPECT_TRUE(ScreenIs(f, "palette_borders"));
    TitleTool(12);
    TitleTool(4);
    EXPECT_TRUE(ScreenIs(f, "palette_colours"));
    TitleTool(16);
    s.currentPage = 1;
    TurnPage();
    PageTool(3);
    EXPECT_EQ(PaletteState(), kToolsSounds);
    PageTool(14);
    PageTool(14);  // the third group: effects 28 to 41
    EXPECT_TRUE(ScreenIs(f, "palette_sounds"));
    PageTool(15);
    PageTool(0);
    EXPECT_EQ(s.editMode, kSceneryMode);
    EXPECT_TRUE(ScreenIs(f, "scenery_pictures"));
    SceneryTool(1);
    EXPECT_TRUE(ScreenIs(f, "scenery_colours"));
    SceneryTool(0);
    SceneryTool(6);
    app().quiet = app().musicOff = true;

    // The choosers, each answered by Enter.
    s.storyModified = true;
    StoryPath() = "C:\\STORY1.QVR";
    ASSERT_EQ(SaveStory(), SaveResult::Saved);
    f.t.m.run(19500 - f.t.m.machine().nowUs() / 1000);
    EXPECT_EQ(SaveAsDialog("C:\\STORY1.QVR"), "C:\\STORY1.QVR");
    EXPECT_EQ(OpenStoryDialog("C:\\STORY1.QVR", false), "C:\\STORY1.QVR");
    EXPECT_TRUE(f.t.Shot("save_chooser"));
    EXPECT_TRUE(f.t.Shot("open_chooser"));
}

TEST(FablorScreens, TheElevenBorderStyles) {
    StoryFiles f("borders");
    makeStory();
    // The title page of each style, in a grid of four by three.
    host::Image grid;
    grid.width = 4 * kReaderWidth;
    grid.height = 3 * kReaderHeight;
    grid.rgb.assign(static_cast<size_t>(grid.width) * grid.height * 3, 0);
    std::vector<uint8_t> page(kReaderPageBytes);
    for (int style = 1; style <= 11; ++style) {
        Story().header.titleBorder = static_cast<int16_t>(style);
        RenderPage(0, page.data());
        const int gx = (style - 1) % 4 * kReaderWidth, gy = (style - 1) / 4 * kReaderHeight;
        for (int y = 0; y < kReaderHeight; ++y)
            for (int x = 0; x < kReaderWidth; ++x)
                for (int c = 0; c < 3; ++c)
                    grid.rgb[(static_cast<size_t>(gy + y) * grid.width + gx + x) * 3 + c] =
                        static_cast<uint8_t>(CurrentPalette()[page[static_cast<size_t>(y) * kReaderWidth + x] * 3 + c] * 255 / 63);
    }
    EXPECT_TRUE(host::testing::MatchesGolden(grid, std::string(CLASSICS_TEST_DIR) + "/golden/border_styles.png"));
}

TEST(FablorScreens, SceneryChoicesAndSets) {
    StoryFiles f("scenery");
    makeStory();
    StoryState& s = Story();
    s.currentPage = 1;
    TurnPage();
    PageTool(0);
    const auto& cells = ScreenLayout().sceneryButtonRects;
    auto centre = [&](int i) {
        const Rect& r = cells[static_cast<size_t>(i)];
        return Point{static_cast<int16_t>((r.top + r.bottom) / 2), static_cast<int16_t>((r.left + r.right) / 2)};
    };
    // Column 4 of the colours: grey sky, green ground; the colour already
    // set records nothing.
    SceneryTool(1);
    SceneryChoice(centre(4));
    SceneryChoice(centre(10));
    EXPECT_EQ(s.currentPageHeader.sky, 7);
    EXPECT_EQ(s.currentPageHeader.ground, 2);
    ClearUndo();
    SceneryChoice(centre(10));
    EXPECT_EQ(Undo().kind, 0);
    // A sky picture of column 2 in another set keeps its column.
    SceneryTool(0);
    SceneryChoice(centre(2));
    EXPECT_EQ(s.currentPageHeader.sky, 24 + 6 * s.currentPageHeader.scenerySet + 2);
    SceneryChoice(centre(2));  // the picture already shown still counts
    EXPECT_EQ(Undo().kind, kUndoScenery);
    SceneryTool(5);
    EXPECT_EQ(s.currentPageHeader.scenerySet, 3);
    EXPECT_EQ(s.currentPageHeader.sky, 24 + 18 + 2);
    // Undo brings all five words back.
    UndoRedo();
    EXPECT_EQ(s.currentPageHeader.scenerySet, 1);
    EXPECT_EQ(s.currentPageHeader.sky, 24 + 6 + 2);
    SceneryTool(6);
    // Effect 0 takes the sound off the selected object.
    SelectAllObjects();
    app().quiet = app().musicOff = false;
    PageTool(3);
    ChooseSound(0);
    app().quiet = app().musicOff = true;
    EXPECT_EQ(GetObject(s.pageObjects, 0).sound, 0);
}

}  // namespace
}  // namespace story

namespace story {
namespace {

// Runs the machine to a time of its clock (ms).
void runTo(StoryFiles& f, uint64_t ms) { f.t.m.run(ms - f.t.m.machine().nowUs() / 1000); }

const int kAlertCancel[2] = {110, 138}, kSave[2] = {240, 124}, kDontSave[2] = {160, 124};

TEST(FablorStoryFiles, ACancelledOverwriteIsNoSaveAndTheCloseAsksAgain) {
    std::string script = "wait 5000\n" + ClickAt(kAlertCancel[0], kAlertCancel[1]);
    script += "wait 2800\n" + ClickAt(kSave[0], kSave[1]) + "wait 500\n" + ClickAt(kAlertCancel[0], kAlertCancel[1]) + "wait 500\n" +
              ClickAt(kDontSave[0], kDontSave[1]);
    script += "wait 2500\nkey Enter\nwait 500\nkey Enter\n";
    StoryFiles f("overwrite", script);
    makeStory();
    StoryPath() = "C:\\STORY1.QVR";
    ASSERT_EQ(SaveStory(), SaveResult::Saved);
    const std::vector<uint8_t> saved = f.file("STORY1.QVR");
    // Changed, saved again, the overwrite refused: nothing written, still modified.
    Story().header.titleBorder = 5;
    Story().storyModified = true;
    runTo(f, 4900);
    EXPECT_EQ(SaveStory(), SaveResult::Kept);
    EXPECT_EQ(LastAlert(), kOverwriteQuestion);
    EXPECT_EQ(f.file("STORY1.QVR"), saved);
    EXPECT_TRUE(StoryModified());
    EXPECT_EQ(StoryFileName(), "STORY1.QVR");
    // Closing: Save, the overwrite refused again, so the question comes
    // back; Don't Save closes.
    runTo(f, 7900);
    EXPECT_TRUE(CloseStory(true));
    EXPECT_FALSE(StoryOpen());
    EXPECT_EQ(f.file("STORY1.QVR"), saved);
    // Revert of a story never saved.
    NewStory();
    TurnPage();
    runTo(f, 10900);
    RevertStory();
    EXPECT_EQ(LastAlert(), kNeverSaved);
    EXPECT_TRUE(StoryOpen());
}

TEST(FablorStoryFiles, AStoryLargerThanMemoryOpensWithThePagesThatFit) {
    StoryFiles f("large", "wait 3000\nkey Enter\n");
    StoredStory big;
    for (int p = 0; p < 40; ++p) {
        StoredPage page;
        page.header.layout = 1;
        page.text.text.assign(200, 'x');
        page.text.styles.assign(200, 12);
        big.pages.push_back(page);
    }
    const std::vector<uint8_t> bytes = EncodeStory(big);
    std::ofstream(f.t.root / "user" / "BIG.QVR", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // No room for a page text: the title page alone.
    f.t.m.machine().setDiskFreeForTest('C', 100, 512);
    ResetStory();
    ASSERT_TRUE(ReadStoryFile("C:\\BIG.QVR", false));
    EXPECT_EQ(PageCount(), 1);
    EXPECT_EQ(LastAlert(), "There are 41 pages in this story, but there is only enough memory or disk space to load pages up to page " +
                               std::to_string(PageCount()) + ".");
}

TEST(FablorPrinting, EscAsksAndOnlyOkStops) {
    // Esc, then Cancel: printing goes on; Esc, then OK: it stops.
    StoryFiles f("printpoll", "wait 3000\nkey Esc\nwait 500\n" + ClickAt(kAlertCancel[0], kAlertCancel[1]) +
                                  "wait 2000\nkey Esc\nwait 500\nkey Enter\n");
    makeStory();
    PrintingUnderWay() = true;
    runTo(f, 3100);
    EXPECT_EQ(PrintPoll(50, 100), 0);
    EXPECT_EQ(LastAlert(), "Printing (this page) is 50% complete. Press OK to stop printing.");
    EXPECT_TRUE(PrintingUnderWay());
    runTo(f, 6000);
    EXPECT_EQ(PrintPoll(25, 100), -1);
    EXPECT_FALSE(PrintingUnderWay());
}

TEST(FablorPrinting, KitAndPortErrorsShowTheAlertAndEndTheJob) {
    // Print in the range dialog; CANCEL in the Try Again box; OK to the two alerts.
    StoryFiles f("printerror", "wait 3000\nkey Enter\nwait 500\n" + ClickAt(236, 77) + "wait 500\nkey Enter\nwait 2000\nkey Enter\n");
    makeStory();
    const uint8_t choice[4] = {2, 0, 1, 0};
    std::ofstream(f.t.root / "user" / "QVR.PRN", std::ios::binary).write(reinterpret_cast<const char*>(choice), 4);
    // The printer port out of paper: retried three times at once, then the
    // Try Again box, where the user gives up; the first page fails.
    f.t.m.machine().injectDeviceError("LPT1", 9, 4);
    runTo(f, 2900);
    PrintStory();  // the range dialog (Print), then the error
    EXPECT_EQ(LastAlert(), kPrinterError);
    EXPECT_FALSE(PrintingUnderWay());
    EXPECT_EQ(pdfPages(f.t.root / "user" / "printouts" / "LPT1-001.pdf"), 1);  // the sheet ejected
    EXPECT_EQ(CurrentPage(), 2);
    // A kit error seen while it prints stops the job.
    PrintingUnderWay() = true;
    kits::printer::failNextForTest(kits::printer::kErrSeek);
    kits::printer::flush();
    runTo(f, 6000);
    EXPECT_EQ(PrintPoll(1, 2), -1);
    EXPECT_EQ(LastAlert(), kPrinterError);
    EXPECT_EQ(kits::printer::lastError(), 0);
    EXPECT_FALSE(PrintingUnderWay());
}

TEST(FablorExport, TheCompressionQuestionCountsPagesAndTheCopyKeepsWhatIsThere) {
    // A low drive and an export made before: the overwrite question (OK),
    // then the compression question in the singular for the title page
    // alone, in the plural for more. Cancel there keeps the old export and
    // copies nothing; a second try (OK to all three questions) copies the
    // reader's files but the one already there, and the four variants of
    // the ending's mood when it has one.
    struct Case {
        bool onePage;
        int endingMusic;
        std::vector<const char*> copied;
        const char* question;
    };
    const Case cases[] = {
        {true, 0, {"READER.ACT", "READER.PIC"},
         "The story is too large to be copied uncompressed. Compression could take up to 1 minute. Would you like to "
         "continue?"},
        {false, 5, {"READER.ACT", "READER.PIC", "AADVNTUR.CMP", "IADVNTUR.CMP", "TADVNTUR.CMP", "MADVNTUR.CMP"},
         "The story is too large to be copied uncompressed. Compression could take up to 3 minutes. Would you like to "
         "continue?"},
    };
    for (const Case& c : cases) {
        StoryFiles f("question", "wait 5000\nkey Enter\nwait 500\n" + ClickAt(kAlertCancel[0], kAlertCancel[1]) +
                                     "wait 3000\nkey Enter\nwait 500\nkey Enter\nwait 500\nkey Enter\n");
        if (c.onePage) {
            NewStory();
            TurnPage();
            Story().storyModified = true;
        } else {
            makeStory();
        }
        Story().header.endingMusic = static_cast<int16_t>(c.endingMusic);
        SavePage(Story().shownPage);
        ASSERT_EQ(PageCount(), c.onePage ? 1 : 3);
        const fs::path out = f.t.root / "user" / "OUT";
        fs::create_directories(out);
        std::ofstream(out / "STORY.QJV") << "old";
        std::ofstream(out / "READER.EXE") << "mine";
        f.t.m.machine().setDiskFreeForTest('C', 30000, 512);
        runTo(f, 4900);
        EXPECT_EQ(WriteStoryFile("C:\\OUT\\STORY.QJV"), SaveResult::Kept) << c.question;
        EXPECT_EQ(LastAlert(), c.question);
        EXPECT_EQ(f.file("OUT/STORY.QJV"), (std::vector<uint8_t>{'o', 'l', 'd'}));
        EXPECT_FALSE(fs::exists(out / "READER.ACT"));
        EXPECT_TRUE(StoryModified());

        runTo(f, 7900);
        EXPECT_EQ(WriteStoryFile("C:\\OUT\\STORY.QJV"), SaveResult::Saved) << c.question;
        const std::vector<uint8_t> bytes = f.file("OUT/STORY.QJV");
        ReaderStory r;
        ASSERT_EQ(DecodeReaderStory(bytes.data(), bytes.size(), r), "");
        EXPECT_FALSE(r.plain);
        EXPECT_EQ(r.pages.size(), c.onePage ? 1u : 3u);
        EXPECT_EQ(f.file("OUT/READER.EXE"), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
        std::set<std::string> copied;
        for (const auto& e : fs::directory_iterator(out)) copied.insert(dos::upperDos(e.path().filename().string()));
        copied.erase("STORY.QJV");
        copied.erase("READER.EXE");
        EXPECT_EQ(copied, std::set<std::string>(c.copied.begin(), c.copied.end())) << c.question;
    }
}

TEST(FablorStoryFiles, SaveAsTheReaderKindExportsAndKeepsTheStorysNameAndChanges) {
    // In the chooser: a name typed, the Reader kind, Save; the copy
    // question answered OK. The story keeps its own name and stays modified.
    StoryFiles f("saveasreader", "wait 5000\ntype FOXES\nwait 200\n" + ClickAt(236, 37) + "wait 200\n" + ClickAt(82, 162) +
                                     "wait 2000\nkey Enter\n");
    makeStory();
    StoryPath() = "C:\\STORY1.QVR";
    runTo(f, 4900);
    SaveStoryAs();
    EXPECT_EQ(LastAlert(), "Will copy files necessary to run the Pagewend Reader to same directory.");
    const std::vector<uint8_t> bytes = f.file("FOXES.QJV");
    ReaderStory r;
    EXPECT_EQ(DecodeReaderStory(bytes.data(), bytes.size(), r), "");
    EXPECT_EQ(r.pages.size(), 3u);
    EXPECT_EQ(StoryPath(), "C:\\STORY1.QVR");
    EXPECT_TRUE(StoryModified());
    EXPECT_FALSE(fs::exists(f.t.root / "user" / "STORY1.QVR"));
}

}  // namespace
}  // namespace story
