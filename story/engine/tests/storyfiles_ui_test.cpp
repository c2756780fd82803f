// The story files' dialogs and the disk-error box, driven by scripted
// input on the toolbox as the program sets it up.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/dos/critical.h"
#include "platform/dos/crt.h"
#include "platform/dos/files.h"
#include "platform/dos/machine.h"
#include "story/engine/dialogitems.h"
#include "story/engine/drawport.h"
#include "story/engine/fileutil.h"
#include "story/engine/sprites.h"
#include "story/engine/storycmds.h"
#include "story/engine/tests/toolbox_fixture.h"

namespace story {
namespace {

TEST(FablorStoryFiles, TheNameFieldKeepsAValidFileName) {
    Toolbox t("names");
    DialogPtr d = NewDialog(kSaveAsDialog);
    ASSERT_TRUE(d->edit);
    ActivateEditText(*d->edit);
    // A space, a full stop and a ninth character are refused; Backspace
    // may empty the field.
    for (int key : {int{'M'}, int{'Y'}, int{' '}, int{'.'}, int{'S'}, int{'T'}, int{'O'}, int{'R'}, int{'Y'}, int{'1'},
                    int{'2'}, int{'3'}})
        DialogEvent(KeyEvent(key), *d);
    EXPECT_EQ(EditTextString(*d->edit), "MYSTORY1");
    for (int i = 0; i < 9; ++i) DialogEvent(KeyEvent(8), *d);
    EXPECT_EQ(EditTextString(*d->edit), "");
    for (int key : {int{'*'}, int{'A'}, int{':'}, int{'B'}}) DialogEvent(KeyEvent(key), *d);
    EXPECT_EQ(EditTextString(*d->edit), "AB");
    DisposeDialog(d);
}

TEST(FablorStoryFiles, ADiskErrorAsksTryAgainAndCancelGivesUp) {
    // The box shows over the screen; Try Again (Enter) meets the error
    // again, then CANCEL gives the open up.
    Toolbox t("diskerror", "move 100 100\nwait 5000\n" + ShotAt("diskerror", "disk_error") +
                                     "key Enter\nwait 300\nclick 236 77\nwait 300\n");
    const std::filesystem::path disk = t.root / "floppy";
    std::filesystem::create_directories(disk);
    t.m.machine().drives().mountOverlay('A', disk, {});
    InstallCriticalHandler();
    CriticalErrorFlag() = false;
    SetMouseLoc(Point{100, 100});
    t.m.run(4900 - t.m.machine().nowUs() / 1000);
    t.m.machine().injectCriticalError('A', dos::kCriticalWriteProtect, 2);
    EXPECT_EQ(OpenFile("A:\\STORY1.QVR", "wb"), nullptr);
    EXPECT_FALSE(CriticalErrorFlag());
    EXPECT_TRUE(std::filesystem::is_empty(disk));
    EXPECT_TRUE(t.Shot("disk_error"));
}

// The open chooser on the screen (the dialog at 10, 40): its buttons, the
// list's rows, the scroll items and the drive buttons, eight to a row.
constexpr int kOpenAt[2] = {57, 159};  // where the chooser puts the pointer
constexpr int kRowX = 100, kRowY = 51, kArrowX = 256;
constexpr int kArrowY[4] = {55, 78, 101, 124};  // one up, page up, page down, one down
int CancelY(int grow) { return 162 + grow; }
int DriveX(int i) { return 97 + (i % 8) * 23; }
int DriveY(int i) { return 146 + (i / 8) * 12; }

void Touch(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "story";
}

// Drives up to `count` in all: C: and D: of the machine, then E: to Z:,
// A: and B:.
void MountDrives(Toolbox& t, int count) {
    static const char kMore[] = "EFGHIJKLMNOPQRSTUVWXYZAB";
    for (int i = 2; i < count; ++i) {
        const char letter = kMore[i - 2];
        const std::filesystem::path dir = t.root / "drives" / std::string(1, letter);
        std::filesystem::create_directories(dir);
        t.m.machine().drives().mountOverlay(letter, dir, {});
    }
    ListDrives();
}

// Runs the machine to 4.9 s, where the scripts below start.
void ToScriptStart(Toolbox& t) { t.m.run(4900 - t.m.machine().nowUs() / 1000); }

TEST(FablorChoosers, TheDialogGrowsARowPastEightAndSixteenDrives) {
    // Cancel is hit where it stands for the number of drives; were it not
    // there, Enter would open the story instead.
    struct Case {
        int drives, grow;
    };
    for (const Case c : {Case{2, 0}, Case{8, 0}, Case{9, 12}, Case{16, 12}, Case{17, 24}, Case{26, 24}}) {
        Toolbox t("drives" + std::to_string(c.drives), "wait 5000\n" + ClickAt(226, CancelY(c.grow)) + "wait 500\nkey Enter\n");
        Touch(t.root / "user" / "STORY1.QVR");
        MountDrives(t, c.drives);
        EXPECT_EQ(Data().drives.size(), static_cast<size_t>(c.drives));
        ToScriptStart(t);
        EXPECT_EQ(OpenStoryDialog("C:\\STORY1.QVR", false), "") << c.drives << " drives";
    }
}

TEST(FablorChoosers, ThePathTheArrowsAndEighteenDrives) {
    // A deep directory of twelve stories: the path shortened from the left
    // (its directory in one colour, the selected story's name in another),
    // the list scrolled a page down by its arrows, three rows of drives.
    Toolbox t("chooserlook", "wait 5000\n" + ClickAt(kArrowX, kArrowY[2]) + "wait 300\n" + ShotAt("chooserlook", "open_chooser_drives") +
                                 ClickAt(226, CancelY(24)));
    const std::filesystem::path deep = t.root / "user" / "MYSTORY" / "SCHOOL" / "SPRING" / "ANIMALS";
    for (int i = 1; i <= 12; ++i) Touch(deep / ("FOX" + std::to_string(i) + ".QVR"));
    MountDrives(t, 18);
    ToScriptStart(t);
    EXPECT_EQ(OpenStoryDialog("C:\\MYSTORY\\SCHOOL\\SPRING\\ANIMALS\\FOX1.QVR", false), "");
    EXPECT_TRUE(t.Shot("open_chooser_drives"));
}

TEST(FablorChoosers, TheArrowsScrollTheListByALineAndAPage) {
    // Thirteen entries (".." and A01 to A12) in nine rows; after the
    // arrows, the top row is clicked twice, which opens its story.
    struct Case {
        std::vector<int> arrows;  // 0 one up, 1 page up, 2 page down, 3 one down
        std::string opened;
    };
    const Case cases[] = {{{3}, "A01"}, {{2}, "A04"}, {{2, 0}, "A03"}, {{2, 2}, "A04"}, {{3, 3, 0}, "A01"}};
    for (const Case& c : cases) {
        std::string script = "wait 5000\n";
        for (int a : c.arrows) script += ClickAt(kArrowX, kArrowY[a]) + "wait 200\n";
        script += ClickAt(kRowX, kRowY) + "wait 200\n" + ClickAt(kRowX, kRowY) + "wait 500\n" + ClickAt(226, CancelY(0));
        Toolbox t("scroll", script);
        for (int i = 1; i <= 12; ++i) Touch(t.root / "user" / "STORIES" / (std::string(i < 10 ? "A0" : "A") + std::to_string(i) + ".QVR"));
        ListDrives();
        ToScriptStart(t);
        EXPECT_EQ(OpenStoryDialog("C:\\STORIES\\A01.QVR", false), "C:\\STORIES\\" + c.opened + ".QVR") << c.opened;
    }
}

TEST(FablorChoosers, ADiskErrorInsideIsDrawnOverAndCancelGoesBack) {
    // Drive A: not ready when listed: the Try Again box over the chooser.
    // CANCEL: the chooser drawn again as it opened (its directory, its
    // drive button); Try Again (Enter): drive A: listed, its story opened.
    // (Cancel ends the chooser should it still run.)
    for (const bool retry : {false, true}) {
        std::string script = "wait 5000\n" + ShotAt("chooserdisk", "opened") + ClickAt(DriveX(0), DriveY(0)) + "wait 500\n" +
                             ShotAt("chooserdisk", "box");
        script += retry ? "key Enter\nwait 500\n" + ClickAt(82, 162) + "wait 500\n" + ClickAt(226, CancelY(0))
                        : ClickAt(236, 77) + "wait 500\n" + PointerTo(kOpenAt[0], kOpenAt[1]) + "wait 200\n" +
                              ShotAt("chooserdisk", "back") + ClickAt(226, CancelY(0));
        Toolbox t("chooserdisk", script);
        Touch(t.root / "user" / "STORY1.QVR");
        Touch(t.root / "floppy" / "FOXES.QVR");
        t.m.machine().drives().mountOverlay('A', t.root / "floppy", {});
        ListDrives();
        ASSERT_EQ(Data().drives, "ACD");
        InstallCriticalHandler();
        CriticalErrorFlag() = false;
        t.m.machine().injectCriticalError('A', dos::kCriticalNotReady, 1);
        ToScriptStart(t);
        EXPECT_EQ(OpenStoryDialog("C:\\STORY1.QVR", false), retry ? "A:\\FOXES.QVR" : "");
        EXPECT_FALSE(CriticalErrorFlag());
        host::Image opened, box, back;
        ASSERT_TRUE(host::readPng(t.path("opened"), opened));
        ASSERT_TRUE(host::readPng(t.path("box"), box));
        EXPECT_NE(box.rgb, opened.rgb);
        if (!retry) {
            ASSERT_TRUE(host::readPng(t.path("back"), back));
            EXPECT_EQ(back.rgb, opened.rgb);
        }
    }
}

// The save-as chooser's path line on the screen (item 6 of the dialog at
// 10, 40).
constexpr int kPathTop = 46, kPathLeft = 50, kPathBottom = 56, kPathRight = 270;

std::vector<uint8_t> PathLine(const host::Image& shot) {
    std::vector<uint8_t> line;
    for (int y = kPathTop; y < kPathBottom; ++y) {
        const auto row = shot.rgb.begin() + (static_cast<ptrdiff_t>(y) * shot.width + kPathLeft) * 3;
        line.insert(line.end(), row, row + (kPathRight - kPathLeft) * 3);
    }
    return line;
}

TEST(FablorChoosers, TheSaveChooserShowsTheNameAsItIsTyped) {
    // The chooser opened on FOX.QVR shows it on its path line; typing over
    // UNTITLED shows each key there at once, upper case, with refused keys
    // and rubbed-out ones not shown; Enter then saves under what was shown.
    const auto shotOf = [](const std::string& what, const std::string& path, const std::string& keys, std::string& answer) {
        Toolbox t(what, "wait 5000\n" + keys + "wait 200\n" + ShotAt(what, "typed") + "key Enter\nwait 300\n");
        ListDrives();
        ToScriptStart(t);
        answer = SaveAsDialog(path);
        host::Image shot;
        EXPECT_TRUE(host::readPng(t.path("typed"), shot)) << what;
        return shot;
    };
    std::string answer;
    const std::vector<uint8_t> fox = PathLine(shotOf("pathfox", "C:\\FOX.QVR", "", answer));
    EXPECT_EQ(answer, "C:\\FOX.QVR");
    EXPECT_NE(PathLine(shotOf("pathuntitled", "C:\\UNTITLED.QVR", "", answer)), fox);
    struct Case {
        const char* keys;
    };
    for (const Case c : {Case{"type FOX\n"}, Case{"type fox\n"}, Case{"type FO X\n"}, Case{"type FOXES\nkey Backspace\nkey Backspace\n"}}) {
        EXPECT_EQ(PathLine(shotOf("pathtyped", "C:\\UNTITLED.QVR", c.keys, answer)), fox) << c.keys;
        EXPECT_EQ(answer, "C:\\FOX.QVR") << c.keys;
    }
}

TEST(FablorChoosers, TheFileNameColourReadsOnThePathLineAndTintsAlike) {
    // Colour 5 (the file's name on the path line) against the line's
    // white, as the demo palette makes them: a contrast of at least 4.5 to
    // 1. The six entries that colour 5 tints objects with stay near it.
    std::ifstream in(std::filesystem::path(CLASSICS_BINARY_DIR) / "data" / "fablor" / "qvr.pic", std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    const Picture pic = ReadPicture(file, 0, "qvr.pic");
    ASSERT_TRUE(pic.error.empty()) << pic.error;
    const auto channel = [&](int entry, int c) { return pic.palette[static_cast<size_t>(entry * 3 + c)]; };
    const auto luminance = [&](int entry) {
        double l = 0;
        for (int c = 0; c < 3; ++c) {
            const double v = channel(entry, c) / 63.0;
            l += std::array{0.2126, 0.7152, 0.0722}[static_cast<size_t>(c)] *
                 (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
        }
        return l;
    };
    const int name = TextColour(5);
    EXPECT_GE((luminance(15) + 0.05) / (luminance(name) + 0.05), 4.5);
    for (int entry = 5 * 6 + 159; entry < 5 * 6 + 165; ++entry)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(channel(entry, c), channel(name, c), 16) << "entry " << entry;
}

}  // namespace
}  // namespace story
