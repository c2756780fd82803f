// One window holding one of each control, compared with its golden picture.
#include "platform/host/testing/golden.h"
#include "platform/win16/tests/controls_fixture.h"
#include "platform/win16/tests/dialog_bytes.h"

using namespace controls_test;

namespace {

// Two runs through the control classes share one fixture: the first paints them, the second types
// at them. The first builds a window, loads the controls with text and selections, lets the queue
// settle and compares the screen's pixels with a stored picture. The second puts controls in a
// dialog built from template bytes and feeds keys one at a time through IsDialogMessage, so focus,
// text and commands can be read after each key. The dialog procedure leaves its record in a
// file-level list, which has to be cleared before the dialog is made.
TEST_F(ControlsTest, GoldenWindowOfEveryControl) {
    HWND edit = make("EDIT", WS_BORDER | ES_AUTOHSCROLL, 10, 10, 200, 24, 1, "Single line");
    make("EDIT", WS_BORDER | ES_PASSWORD, 10, 40, 200, 24, 2, "secret");
    make("EDIT", WS_BORDER | WS_VSCROLL | ES_MULTILINE, 10, 70, 200, 90, 3,
         "A multi-line field wraps its words at the right edge and scrolls down when there is more.");
    HWND list = make("LISTBOX", WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 230, 10, 150, 100, 4);
    for (const char* s : {"Apple", "Banana", "Cherry", "Date", "Elderberry", "Fig", "Grape", "Kiwi"})
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // Selections count from 0 and the list has no sort style, so 2 is Cherry.
    SendMessage(list, LB_SETCURSEL, 2, 0);
    HWND pick = make("COMBOBOX", CBS_DROPDOWNLIST, 230, 130, 150, 100, 5);
    HWND field = make("COMBOBOX", CBS_DROPDOWN, 400, 10, 150, 100, 6);
    HWND simple = make("COMBOBOX", CBS_SIMPLE, 400, 130, 150, 110, 7);
    for (HWND c : {pick, field, simple})
        for (const char* s : {"Red", "Green", "Blue"}) SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // Each combo box gets another entry: Green here, then Blue, then Red, as the lists keep the
    // order of insertion.
    SendMessage(pick, CB_SETCURSEL, 1, 0);
    SendMessage(field, CB_SETCURSEL, 2, 0);
    SendMessage(simple, CB_SETCURSEL, 0, 0);
    HWND horz = make("SCROLLBAR", SBS_HORZ, 10, 260, 200, 17, 8);
    HWND vert = make("SCROLLBAR", SBS_VERT, 230, 260, 17, 120, 9);
    // The range goes in before the position, since a position is held to the range in force. Of 0
    // to 10, 3 puts one thumb part way and 10 puts the other at its far end.
    SetScrollRange(horz, SB_CTL, 0, 10, FALSE);
    SetScrollPos(horz, SB_CTL, 3, FALSE);
    SetScrollRange(vert, SB_CTL, 0, 10, FALSE);
    SetScrollPos(vert, SB_CTL, 10, FALSE);
    SetFocus(edit);
    // The range 0 to 6 covers the word "Single", so the picture also holds a selection in a
    // focused field.
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 6));
    // Painting waits in the queue, so it has to be drained before the screen is read.
    test::pump();
    const auto& s = test::screen();
    host::Image image{640, 480, {}};
    // The screen holds palette indexes. Each becomes three bytes, red, green, blue, in the same
    // pixel order.
    for (uint8_t v : s.pixels) image.rgb.insert(image.rgb.end(), {s.palette[v].r, s.palette[v].g, s.palette[v].b});
    EXPECT_TRUE(host::testing::MatchesGolden(image, std::string(CLASSICS_TEST_DIR) + "/golden_controls.png"));
}

std::vector<int> dialogCommands;
// Only OK is recorded, so the notifications that edits and the combo box send while being typed at
// leave the list empty. Nothing here closes the dialog, which lets one window serve all the keys.
BOOL recordingDialog(HWND, UINT m, WPARAM w, LPARAM) {
    if (m == WM_COMMAND && w == IDOK) dialogCommands.push_back(static_cast<int>(w));
    return m == WM_INITDIALOG;
}

// The controls inside a dialog: Tab selects an edit's text, Enter belongs
// to a multi-line field that wants it and to a combo box's dropped list,
// and otherwise presses the default button.
TEST_F(ControlsTest, ControlsServeTheDialogManager) {
    using test::TemplateItem;
    // Items are listed in tab order: 101, 102, 104, then OK.
    auto bytes = test::dialogTemplate(
        WS_POPUP | WS_CAPTION | DS_MODALFRAME, "Controls", 10, 10, 200, 150,
        {TemplateItem{"EDIT", "abc", 101, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 5, 5, 100, 12},
         TemplateItem{"EDIT", "", 102, WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN, 5, 20, 100, 40},
         TemplateItem{"COMBOBOX", "", 104, WS_TABSTOP | CBS_DROPDOWNLIST, 5, 65, 100, 60},
         TemplateItem{"BUTTON", "OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 120, 5, 40, 14}});
    dialogCommands.clear();
    HWND dlg = CreateDialogIndirectParam(programInstance(), bytes.data(), bytes.size(), parent, recordingDialog, 0);
    ASSERT_TRUE(dlg);
    HWND single = GetDlgItem(dlg, 101), multi = GetDlgItem(dlg, 102), combo = GetDlgItem(dlg, 104);
    for (const char* s : {"one", "two"}) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    EXPECT_TRUE(SendMessage(single, WM_GETFONT, 0, 0));  // the template's font
    // Sends one key and empties the queue before returning, so the next expectation sees its full
    // effect. The dialog manager gets each message first; only what it declines is translated and
    // dispatched. The limit of 100 keeps a queue that refills itself from hanging the run.
    auto run = [&](uint16_t scan, uint16_t mods = 0) {
        test::pushKey(scan, mods);
        MSG m;
        for (int guard = 0; guard < 100 && PeekMessage(&m, HWND{}, 0, 0, PM_REMOVE); ++guard) {
            if (IsDialogMessage(dlg, &m)) continue;
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    };
    SetFocus(multi);
    // Arriving backwards by Shift+Tab must select the text too: 0 to 3 is all of "abc", which the
    // next letter then replaces.
    run(kTab, host::ModShift);
    EXPECT_EQ(GetFocus(), single);
    EXPECT_EQ(SendMessage(single, EM_GETSEL, 0, 0), MAKELONG(0, 3));
    run(scanOfLetter('h'));
    run(scanOfLetter('i'));
    EXPECT_EQ(text(single), "hi");
    run(kTab);
    run(scanOfLetter('a'));
    run(kEnter);
    run(scanOfLetter('b'));
    EXPECT_EQ(text(multi), "a\r\nb");
    EXPECT_TRUE(dialogCommands.empty());
    run(kTab);
    EXPECT_EQ(GetFocus(), combo);
    run(kDown, host::ModAlt);
    EXPECT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    // Nothing was selected, so the first Down lands on entry 0. The Enter after it closes the list
    // and is used up there; only the next Enter, with the list closed, reaches OK.
    run(kDown);
    run(kEnter);
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(dialogCommands.empty());
    run(kEnter);
    EXPECT_EQ(dialogCommands, std::vector<int>{IDOK});
    DestroyWindow(dlg);
}

}  // namespace
