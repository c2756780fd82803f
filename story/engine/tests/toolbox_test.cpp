// The toolbox in the program's own process: the dialog manager and its
// items, the alert, the menus, the preferences, the help window and the
// small dialogs, on a machine of the test's own with scripted input.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "story/engine/dialogitems.h"
#include "story/engine/editorlink.h"
#include "story/engine/help.h"
#include "story/engine/music.h"
#include "story/engine/startscreen.h"
#include "story/engine/storycmds.h"
#include "story/engine/pageview.h"
#include "story/engine/tests/toolbox_fixture.h"
#include "story/engine/textedit.h"
#include "tools/story/resfiles.h"

namespace story {
namespace {

Point Global(DialogRecord& d, int item, int dh = 5, int dv = 5) {
    const Rect r = GetItemRect(d, item);
    Point p{static_cast<int16_t>(r.top + dv), static_cast<int16_t>(r.left + dh)};
    SetPort(&d.window.port);
    LocalToGlobal(p);
    return p;
}

EventRecord MouseDown(Point where) {
    EventRecord e;
    e.type = kMouseDown;
    e.where = where;
    return e;
}

std::string Bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(FablorAlert, OneButtonOrTwoAndCancelAnswersOne) {
    const std::string script = "wait 5000\n" + ShotAt("alert", "alert") + "key Enter\nwait 800\n" +
                               ShotAt("alert", "alert_cancel") +
                               "move 100 100\nwait 10\nmove 40 100\nwait 10\nkey Enter\n";
    Toolbox t("alert", script);
    EXPECT_NE(ShowAlert("A story with this name has not been saved before."), 1);
    EXPECT_EQ(ShowAlert("Changes to the current story will be lost!", true), 1);
    EXPECT_EQ(LastAlert(), "Changes to the current story will be lost!");
    EXPECT_EQ(CurrentDialogId(), 0);
    EXPECT_TRUE(t.Shot("alert"));
    EXPECT_TRUE(t.Shot("alert_cancel"));
}

TEST(FablorDialogs, TabInTheStartMenuAndEnterOffEveryItem) {
    Toolbox t("tab");
    DialogPtr d = NewDialog(130);
    EXPECT_EQ(ItemUnderPointer(*d), 1);
    // Among the buttons only, never to their pictures.
    for (int expected : {2, 3, 4, 5, 1, 2}) {
        EXPECT_EQ(DialogEvent(KeyEvent(9), *d), 0);
        EXPECT_EQ(ItemUnderPointer(*d), expected);
    }
    // The highlight frames a button and its picture.
    EXPECT_EQ(GetDialogItem(*d, 2)->state, 1);
    EXPECT_EQ(GetDialogItem(*d, 1)->state, 0);
    // Enter with the pointer on no item, and outside the dialog: the default.
    SetMouseLoc(Global(*d, 1, 170, 28));
    EXPECT_EQ(DialogEvent(KeyEvent(13), *d), 1);
    SetMouseLoc(Point{2, 2});
    EXPECT_EQ(DialogEvent(KeyEvent(13), *d), 1);
    // A press outside the dialog beeps and hits nothing.
    EXPECT_EQ(DialogEvent(MouseDown(Point{2, 2}), *d), 0);
    DisposeDialog(d);
    EXPECT_EQ(CurrentDialogId(), 0);
}

// A dialog of our own: a disabled button over a static text, a check box,
// a second button, two edit fields and a text of two lines.
std::vector<uint8_t> TestDialogs() {
    const auto item = [](int n, int kind, int top, int left, int bottom, int right, const std::string& text,
                         uint8_t state = 0) {
        DialogItemDef d;
        d.number = static_cast<int16_t>(n);
        d.kind = static_cast<int16_t>(kind);
        d.rect = Rect{static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(bottom),
                      static_cast<int16_t>(right)};
        d.text = text;
        d.state = state;
        return d;
    };
    storytools::DialogIn d{
        900,
        Rect{20, 20, 180, 300},
        "Test",
        1,
        {item(1, kButtonItem, 120, 200, 136, 260, "OK"), item(2, kCheckBoxItem, 20, 20, 32, 150, "Check"),
         item(3, kButtonItem, 60, 20, 80, 150, "Off", kItemDisabled),
         item(4, kStaticTextItem, 60, 20, 80, 150, "Under"),
         item(5, kEditTextItem, 90, 20, 104, 100, "first"),
         item(6, kEditTextItem, 90, 120, 104, 200, "second"),
         item(7, kStaticTextItem, 140, 20, 170, 150, "Line one|Line two"),
         item(8, kButtonItem, 120, 100, 136, 160, "Other")}};
    return storytools::WriteDialogFile({d});
}

TEST(FablorDialogs, ItemsTrackedAsTheyArePressed) {
    // (b) a press on the check box slid off before the release, then Enter
    // off every item; (c) a press on "Other" slid off and back.
    const std::string script =
        "wait 5000\nmove 100 100\ndown 100 100\nwait 100\nmove 250 100\nwait 100\nup 250 100\nwait 100\nkey "
        "Enter\n"
        "wait 5000\ndown 250 100\nwait 100\nmove 310 100\nwait 100\nmove 250 100\nwait 100\nup 250 100\n";
    Toolbox t("items", script);
    SetDialogFile(TestDialogs());
    DialogPtr d = NewDialog(900);
    // Of two edit fields the last drawn is the one edited.
    ASSERT_TRUE(d->edit);
    EXPECT_EQ(d->edit->frameRect.left, 122);
    EXPECT_EQ(EditTextString(*d->edit), "second");
    // A "|" is a line break.
    EXPECT_EQ(GetDialogItem(*d, 7)->text, "Line one\nLine two");
    // (a) A press on the disabled button goes to the text under it.
    const Point under = Global(*d, 3, 30, 10);
    SetMouseLoc(under);
    EXPECT_EQ(DialogEvent(MouseDown(under), *d), 4);
    // (b)
    SetMouseLoc(Global(*d, 2));
    EXPECT_EQ(RunModalDialog(*d), 1);
    EXPECT_EQ(GetDialogItem(*d, 2)->value, 0);
    // (c)
    SetMouseLoc(Global(*d, 8));
    EXPECT_EQ(RunModalDialog(*d), 8);
    DisposeDialog(d);
}

TEST(FablorDialogs, PageNumbersTakeDigitsOnly) {
    Toolbox t("pages", "wait 5000\n" + ShotAt("pages", "page_number") +
                           "key Enter\nwait 500\ntype 1\nkey Enter\nwait 300\nkey Enter\nwait 300\nmove 100 "
                           "100\nwait 10\nmove 10 100\nwait 10\nkey Enter\n");
    NewStory();
    TurnPage();
    ASSERT_EQ(PageCount(), 1);  // the title page alone: the last page is 0
    // Typing leaves the story's modified flag as it was.
    SetStoryModified(true);
    // 134 takes 0 (the current page, given selected); 133 refuses 1 (past
    // the last page) and 0, and its Cancel answers -1.
    EXPECT_EQ(PageNumberDialog(134), 0);
    EXPECT_TRUE(StoryModified());
    SetStoryModified(false);
    EXPECT_EQ(PageNumberDialog(133), -1);
    EXPECT_FALSE(StoryModified());
    // Letters are refused, digits and Backspace edit.
    DialogPtr d = NewDialog(132);
    ASSERT_TRUE(d->edit);
    ActivateEditText(*d->edit);
    for (int key : {int{'4'}, int{'a'}, int{'2'}, int{' '}, 8, int{'7'}}) DialogEvent(KeyEvent(key), *d);
    EXPECT_EQ(EditTextString(*d->edit), "47");
    DisposeDialog(d);
    EXPECT_TRUE(t.Shot("page_number"));
}

TEST(FablorDialogs, MusicDialogCancelKeepsTheStorysMusic) {
    // The pointer starts on OK; onto the title's first mood, then onto Cancel.
    Toolbox t("music", "wait 5000\nmove 200 150\nwait 10\nclick 15 14\nwait 300\n" +
                           ShotAt("music", "music") + "click 205 129\n");
    NewStory();
    TurnPage();
    SetStoryMusic(3, 5);
    EXPECT_FALSE(MusicDialog());
    EXPECT_EQ(TitleMusic(), 3);
    EXPECT_EQ(EndingMusic(), 5);
    EXPECT_TRUE(t.Shot("music"));
}

TEST(FablorMenus, KeysBetweenMenusAndGreyedItems) {
    Toolbox t("menus",
              "wait 5000\nkey Left\nkey Esc\nwait 300\nkey Right\nkey Esc\nwait 300\nkey Enter\nwait "
              "300\nkey Alt+z\n");
    NewStory();
    TurnPage();
    OpenMenu(1);
    EXPECT_EQ(TrackMenu(1), 0u);
    EXPECT_EQ(MenuBar().loaded, 6);  // Left from 1
    OpenMenu(6);
    EXPECT_EQ(TrackMenu(6), 0u);
    EXPECT_EQ(MenuBar().loaded, 1);  // Right from 6
    // No text being edited: the Font menu is greyed, opens with nothing
    // highlighted and closes on Enter with no choice.
    OpenMenu(kFontMenu);
    EXPECT_EQ(MenuBar().highlighted, 0);
    EXPECT_EQ(TrackMenu(kFontMenu), 0u);
    // Undo is greyed with nothing to undo: its Alt key chooses nothing,
    // with the Edit menu open or without.
    OpenMenu(kEditMenu);
    EXPECT_EQ(ItemText(1), "Undo   <ALT-Z>");
    EXPECT_FALSE(ItemEnabled(kEditMenu, 1));
    EXPECT_EQ(TrackMenu(kEditMenu), 0u);
    EXPECT_EQ(MenuKey(KeyEvent(0x2C00, kAltKey)), 0u);
    EXPECT_EQ(MenuKey(KeyEvent(0x1000, kAltKey)), (2u << 16) | 15u);  // Alt-Q: File, Quit
    EXPECT_EQ(MenuKey(KeyEvent(0x1400, kAltKey)), 0u);                // Alt-T: no letter of the menus
}

TEST(FablorMenus, ChosenByTheMouse) {
    // Each menu opened by a press on its title and by its Ctrl key, closed
    // by Esc; then File again, and 22 rows below its title is item 2.
    std::string script = "wait 5000\n";
    for (int i = 0; i < 12; ++i) script += "key Esc\n";
    Toolbox t("mouse", script + "wait 1000\nmove 100 100\nwait 300\nclick 100 122\n");
    NewStory();
    TurnPage();
    static const int kCtrl[6] = {1, 6, 5, 7, 20, 8};  // Ctrl+A, F, E, G, T, H
    for (int n = 1; n <= 6; ++n) {
        const Rect title = MenuBar().titleRects[static_cast<size_t>(n - 1)];
        EXPECT_EQ(MenuSelect(Point{7, static_cast<int16_t>(title.left + 2)}), 0u) << n;
        EXPECT_EQ(MenuBar().loaded, n);
        HiliteMenu(0);
        OpenMenuFromKey(kCtrl[n - 1]);
        EXPECT_EQ(MenuBar().loaded, n);
    }
    const Rect title = MenuBar().titleRects[1];
    const Point p{7, static_cast<int16_t>(title.left + 4)};
    SetMouseLoc(p);
    EXPECT_EQ(MenuSelect(p), (2u << 16) | 2u);
    EXPECT_EQ(MenuBar().hiliteTitle, 2);
    HiliteMenu(0);
    EXPECT_EQ(MenuBar().hiliteTitle, 0);
}

TEST(FablorMenus, UndoItemText) {
    SpecEntry spec;
    spec.names = {"", "Clear", "Cut"};
    EXPECT_EQ(UndoItemText(spec, 2, false), "Undo Cut  <ALT-Z>");
    EXPECT_EQ(UndoItemText(spec, 2, true), "Redo Cut  <ALT-Z>");
    EXPECT_EQ(UndoItemText(spec, 9, false), "Undo   <ALT-Z>");
}

TEST(FablorMenus, FontMenuChecksFollowTheTextBeingEdited) {
    Toolbox t("fonts");
    LoadMenu(kFontMenu);
    EXPECT_FALSE(ItemEnabled(kFontMenu, 1));  // no text: all greyed
    TextRecord text;
    ActiveText() = &text;
    struct Case {
        int font;
        std::vector<int> checked, disabled;
    } cases[] = {
        {0, {1, 7}, {6, 8, 9}}, {2, {3, 7}, {6, 8, 9}}, {3, {4, 7}, {6}}, {4, {5, 7}, {6}},
        {5, {4, 8}, {6}},       {6, {5, 8}, {6}},       {7, {4, 9}, {6}}, {8, {5, 9}, {6}},
    };
    for (const Case& c : cases) {
        text.font = static_cast<int16_t>(c.font);
        LoadMenu(kFontMenu);
        for (int i = 1; i <= 9; ++i) {
            EXPECT_EQ(ItemChecked(kFontMenu, i),
                      std::find(c.checked.begin(), c.checked.end(), i) != c.checked.end())
                << c.font << " " << i;
            EXPECT_EQ(!ItemEnabled(kFontMenu, i),
                      std::find(c.disabled.begin(), c.disabled.end(), i) != c.disabled.end())
                << c.font << " " << i;
        }
    }
    ActiveText() = nullptr;
    // Choosing moves the checks: a font of the first three forces plain;
    // a style without Bookman or Palatino checked stays plain.
    text.font = 5;  // Bookman bold
    ActiveText() = &text;
    LoadMenu(kFontMenu);
    ActiveText() = nullptr;
    CheckFontItem(2);
    EXPECT_TRUE(ItemChecked(kFontMenu, 2) && ItemChecked(kFontMenu, 7));
    EXPECT_FALSE(ItemChecked(kFontMenu, 4) || ItemChecked(kFontMenu, 8));
    CheckFontItem(9);
    EXPECT_TRUE(ItemChecked(kFontMenu, 7));
    EXPECT_FALSE(ItemChecked(kFontMenu, 9));
    CheckFontItem(5);
    CheckFontItem(9);
    EXPECT_TRUE(ItemChecked(kFontMenu, 5) && ItemChecked(kFontMenu, 9));
    EXPECT_FALSE(ItemChecked(kFontMenu, 7));
}

TEST(FablorPreferences, FileFieldsAndDefaults) {
    struct Case {
        std::vector<uint8_t> bytes;
        int font, layout, size, front, drop, region;
    } cases[] = {
        {{}, 0, 0, 0, 1, 1, 1},
        {{4, 0, 2, 0, 1, 0, 0, 0, 0}, 4, 2, 1, 0, 0, 0},
        {{4, 0, 2, 0, 1, 0, 0, 0}, 0, 0, 0, 1, 1, 1},           // 8 bytes: short
        {{5, 0, 3, 0, 0xFF, 0xFF, 2, 1, 9}, 0, 0, 0, 1, 1, 1},  // every field out of range
        {{1, 0, 1, 0, 2, 0, 1, 1, 1, 77}, 1, 1, 2, 1, 1, 1},    // a tenth byte is not read
    };
    for (const Case& c : cases) {
        const Preferences p = ParsePreferences(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(p.defaultFont, c.font);
        EXPECT_EQ(p.newPageLayout, c.layout);
        EXPECT_EQ(p.printSize, c.size);
        EXPECT_EQ(p.objectToFront, c.front);
        EXPECT_EQ(p.dropResetsSize, c.drop);
        EXPECT_EQ(p.colourRegion, c.region);
    }
    Preferences p;
    p.defaultFont = 3;
    p.printSize = 2;
    p.colourRegion = 0;
    const auto b = PreferencesBytes(p);
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.end()), (std::vector<uint8_t>{3, 0, 0, 0, 2, 0, 1, 1, 0}));
}

TEST(FablorPreferences, OkWritesNineBytesAndCancelNothing) {
    // OK (the pointer starts on it); then the pointer 70 to the left, on Cancel.
    Toolbox t("prefs", "wait 5000\n" + ShotAt("prefs", "prefs") +
                           "key Enter\nwait 1000\nmove 100 100\nwait 10\nmove 30 100\nwait 10\nkey Enter\n");
    const std::filesystem::path file = t.root / "user" / "QVR.PRF";
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(Prefs().printSize, 0);  // no file: the defaults
    EXPECT_EQ(Prefs().newPageLayout, 0);
    Prefs().colourRegion = 0;  // as the Page menu left it
    ASSERT_TRUE(PreferencesDialog());
    ASSERT_TRUE(SavePreferences());
    EXPECT_EQ(Bytes(file), std::string("\0\0\0\0\0\0\1\1\0", 9));
    std::filesystem::remove(file);
    EXPECT_FALSE(PreferencesDialog());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(t.Shot("prefs"));
}

TEST(FablorHelp, PagesNextAndPreviousAndAMissingEntry) {
    // Help item 2 is longer than a page: Tab to Next, Enter turns to the
    // last page, where Next is hidden and a click at its place does
    // nothing; the pointer then onto Close.
    // Help item 9 has no text: the alert.
    const std::string script = "wait 5000\nkey Tab\nkey Enter\nwait 500\n" + ShotAt("help", "help_last") +
                               "move 100 100\nwait 10\nclick 100 100\nwait 500\n" +
                               ShotAt("help", "help_last_again") +
                               "move 232 100\nwait 10\nkey Enter\nwait 1000\nkey Enter\n";
    Toolbox t("help", script);
    NewStory();
    TurnPage();
    HelpCommand(2);
    HelpCommand(9);
    EXPECT_EQ(LastAlert(),
              "Error finding Help information. Make sure FABLOR.RES is in the directory with FABLOR.EXE.");
    EXPECT_TRUE(t.Shot("help_last"));
    host::Image again;
    ASSERT_TRUE(host::readPng(t.path("help_last_again"), again));
    EXPECT_TRUE(
        host::testing::MatchesGolden(again, std::string(CLASSICS_TEST_DIR) + "/golden/help_last.png"));
    // Pages: a short text is one page; a long one is cut at line starts
    // and its pages put together give it back.
    DialogPtr d = NewDialog(144);
    EXPECT_EQ(PaginateHelp("A few words.", *d).size(), 1u);
    std::string text;
    ASSERT_TRUE(FindHelpText(HeapFileView(MenuBar().file).bytes(), 2, text));
    const std::vector<int> starts = PaginateHelp(text, *d);
    ASSERT_GE(starts.size(), 2u);
    for (size_t i = 1; i < starts.size(); ++i) EXPECT_GT(starts[i], starts[i - 1]);
    EXPECT_LT(starts.back(), static_cast<int>(text.size()));
    DisposeDialog(d);
}

TEST(FablorStartScreen, AltMFlipsTheMusicAndEscQuits) {
    Toolbox t("start", "wait 5000\nkey Alt+m\nwait 100\nkey Esc\n");
    app().quiet = false;
    app().musicOff = false;
    ShowPicture(11);
    int code = -1;
    try {
        StartScreen();
    } catch (const host::ProgramExit& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(app().musicOff);
    EXPECT_EQ(StartChoiceAt(Point{42, 100}), 1);  // a shared edge: the lower number
    EXPECT_EQ(StartChoiceAt(Point{43, 100}), 2);
    EXPECT_EQ(StartChoiceAt(Point{183, 100}), 0);
}

// Alt-M twice at the start screen: the music stops, then the tune that
// was loaded plays again (Enter on choice 1 then leaves the screen).
TEST(FablorStartScreen, AltMSwitchesTheMusicBackOn) {
    Toolbox t("start-music", "wait 5000\nkey Alt+m\nwait 100\nkey Alt+m\nwait 100\nkey Enter\n");
    app().quiet = false;
    app().musicOff = false;
    app().soundDevice = kDeviceAdLib;
    SetMusicTick(MusicTick);
    PlayMoodMusic(3);
    ASSERT_TRUE(MusicPlaying());
    ShowPicture(11);
    EXPECT_TRUE(StartScreen());
    EXPECT_FALSE(app().musicOff);
    EXPECT_TRUE(MusicPlaying());
    CloseStory(false);
    ShutdownMusic();
    SetMusicTick(nullptr);
}

// A dialog made current again after another was disposed over it: its port
// and id are back and it is drawn again.
TEST(FablorDialogs, ReselectMakesADialogCurrentAgain) {
    Toolbox t("reselect");
    DialogPtr below = NewDialog(132);
    DialogPtr above = NewDialog(128);
    EXPECT_EQ(CurrentDialogId(), 128);
    DisposeDialog(above);
    EXPECT_EQ(CurrentDialogId(), 0);
    EXPECT_EQ(GetPort(), &PageWindow().port);
    ReselectDialog(*below);
    EXPECT_EQ(CurrentDialogId(), 132);
    EXPECT_EQ(GetPort(), &below->window.port);
    DisposeDialog(below);
}

// The dialog file, the menu file, an open dialog and a text record's blocks
// come from the handle heap: each takes what it holds from it, and with
// the heap full each ends the program with the memory error. A working
// record (a copy, the one that lays out a text box) takes nothing from it.
TEST(FablorMemory, ToolboxRecordsComeFromTheHeap) {
    const Rect fullText{2, 66, 169, 318}, fullFrame{0, 64, 171, 320};
    {
        Toolbox t("heap-use");
        const uint32_t before = VmStats().freeBytes;
        TextRecord* r = NewTextRecord(fullText, fullFrame);
        const uint32_t after = VmStats().freeBytes;
        EXPECT_GE(before - after, 2u * 2268u);
        TextRecord copy = *r;
        copy.text.assign(2000, 'x');
        EXPECT_EQ(VmStats().freeBytes, after);
        FreeTextRecord(r);
        EXPECT_EQ(VmStats().freeBytes, before);
        const HeapFileView file(DialogFile());
        EXPECT_GT(file.bytes().size(), 1000u);
        EXPECT_EQ(std::memcmp(file.bytes().data(), "DLOG", 4), 0);
    }
    const struct {
        const char* name;
        std::function<void()> run;
        int exitCode;  // -1: it returns
    } cases[] = {
        {"dialogfile", [] { LoadDialogFile(); }, 1},
        {"menufile", [] { LoadMenuTitles(); }, 1},
        {"dialog", [] { DialogPtr d = NewDialog(141); }, 1},
        {"textrecord", [&] { FreeTextRecord(NewTextRecord(fullText, fullFrame)); }, 1},
        {"textbox", [] { DrawTextBox(std::string(300, 'x'), Rect{20, 20, 120, 300}, 0); }, -1},
    };
    for (const auto& c : cases) {
        Toolbox t(std::string("heap-") + c.name);
        FreeDialogFile();
        FreeHeapFile(MenuBar().file);
        for (uint32_t size = 0x8000; size >= 16; size /= 2)
            while (VmNewHandle(size, 0)) {
            }
        std::string out;
        EXPECT_EQ(ExitCodeOf(c.run, out), c.exitCode) << c.name;
        EXPECT_EQ(out.find("MEMORY ERROR: Alloc of ") != std::string::npos, c.exitCode == 1) << c.name << ": " << out;
    }
}

}  // namespace
}  // namespace story
