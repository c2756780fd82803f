// Dialogs run from templates on the virtual back end, driven by scripted keys
// and clicks: navigation, the default and Cancel buttons, the owner while the
// dialog runs, and the item helpers.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win16/dialog.h"
#include "platform/win16/testing.h"
#include "platform/win16/tests/dialog_bytes.h"
#include "platform/win16/windows.h"

using namespace win16;
using test::TemplateItem;

namespace {

// Runs dialogs from start to end without a user: keys and clicks are queued first, then the dialog
// is opened and its own loop consumes them. The dialog procedures and the owner's window procedure
// are plain functions, so they leave what they saw in file-level variables, which the tests read
// once the dialog has closed. The fixture resets the main record, registers the sample template as
// a resource and makes the owner window before each test. Within one test the record carries over
// from dialog to dialog, so it is cleared by hand where old entries would mislead.
constexpr uint16_t kEsc = 0x01, kTab = 0x0F, kEnter = 0x1C, kSpace = 0x39;
constexpr uint16_t kUp = 0x148, kDown = 0x150, kLeft = 0x14B, kRight = 0x14D;
constexpr uint16_t kF4 = 0x3E, kC = 0x2E, kM = 0x32;

constexpr DWORD kDlgStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// A check box, a group box holding three auto radio buttons (the box is
// the first of their group), a text, and OK (default) and Cancel.
std::vector<uint8_t> choicesTemplate() {
    // The order here sets both navigation paths. Tab stops at 10, 11, OK and Cancel, since of the
    // radio buttons only Slow has WS_TABSTOP. The arrows stay among the radio buttons, because the
    // WS_GROUP on the static after them ends their group.
    return test::dialogTemplate(
        kDlgStyle, "Choices", 20, 20, 160, 100,
        {
            {"BUTTON", "&Sound", 10, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 10, 8, 80, 10},
            {"BUTTON", "Speed", 0, BS_GROUPBOX | WS_GROUP, 5, 19, 70, 40},
            {"BUTTON", "Slow", 11, BS_AUTORADIOBUTTON | WS_TABSTOP, 10, 22, 60, 10},
            {"BUTTON", "Average", 12, BS_AUTORADIOBUTTON, 10, 34, 60, 10},
            {"BUTTON", "Fast", 13, BS_AUTORADIOBUTTON, 10, 46, 60, 10},
            {"STATIC", "&Mode:", 20, SS_LEFT | WS_GROUP, 90, 22, 40, 8},
            {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 20, 78, 50, 14},
            {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 90, 78, 50, 14},
        });
}

// What the dialog procedure saw.
struct Seen {
    std::vector<int> focusIds;  // the focused control's id at each WM_COMMAND
    // Control id and notification code.
    std::vector<std::pair<int, int>> commands;
    // Id of the checked radio button. It keeps its last value when none is checked, and
    // ownFocusProc also uses it for a button's style.
    int checkedRadio = 0;
    bool sound = false;
    bool ownerEnabledInside = true;
    HWND owner;
    int timerTicks = 0;
    int enterIdle = 0;
    bool shownAtCommand = false;
    LPARAM initParam = 0;
};
Seen seen;

BOOL choicesProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_INITDIALOG:
            // The last argument of DialogBoxParam arrives here as lParam.
            seen.initParam = l;
            seen.ownerEnabledInside = IsWindowEnabled(seen.owner) != 0;
            return TRUE;
        case WM_COMMAND:
            // In the 16-bit layout wParam is the control's id, and the notification code is the
            // high word of lParam.
            seen.commands.push_back({static_cast<int>(w), HIWORD(static_cast<uintptr_t>(l))});
            seen.focusIds.push_back(GetDlgCtrlID(GetFocus()));
            if (w == IDOK || w == IDCANCEL) {
                // The controls are read before EndDialog, while the dialog is still in place.
                for (int id = 11; id <= 13; ++id)
                    if (IsDlgButtonChecked(h, id)) seen.checkedRadio = id;
                seen.sound = IsDlgButtonChecked(h, 10) == 1;
                // Stays true only if the owner was enabled both at WM_INITDIALOG and now.
                seen.ownerEnabledInside = seen.ownerEnabledInside && IsWindowEnabled(seen.owner);
                EndDialog(h, static_cast<int>(w));
            }
            return TRUE;
        default: return FALSE;
    }
}

// Counts what reaches the owner while a dialog's loop is running, then lets default handling go
// on.
LRESULT ownerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_TIMER) ++seen.timerTicks;
    if (m == WM_ENTERIDLE) ++seen.enterIdle;
    return DefWindowProc(h, m, w, l);
}

struct Dialogs : ::testing::Test {
    // The resource table below points into this vector, so it must keep its buffer for as long as
    // the resource is registered.
    std::vector<uint8_t> choices = choicesTemplate();
    std::vector<CompiledResource> table;
    HWND owner;

    void SetUp() override {
        test::useVirtualBackend();
        // Reset before the owner exists, because its window procedure already writes here.
        seen = Seen{};
        table = {{RT_DIALOG, nullptr, 0, "CHOICES", 0x1030, choices.data(), static_cast<uint32_t>(choices.size())}};
        registerProgramResources(table.data(), table.size());
        WNDCLASS wc;
        wc.lpfnWndProc = ownerProc;
        wc.hInstance = programInstance();
        wc.hbrBackground = GetStockObject(WHITE_BRUSH);
        wc.lpszClassName = "Owner";
        RegisterClass(&wc);
        owner = CreateWindow("Owner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, HWND{}, HMENU{},
                             programInstance(), nullptr);
        seen.owner = owner;
        // Clears the messages left by creating the owner, so that the dialog's loop starts with
        // the scripted input.
        test::pump();
    }
    void TearDown() override { resetForTest(); }

    // Queues all the keys before the dialog exists; its modal loop then takes them in order. The
    // call returns when a key has led to EndDialog, with the id of the button.
    int run(const std::vector<std::pair<uint16_t, uint16_t>>& keys) {
        for (auto [k, mods] : keys) test::pushKey(k, mods);
        // Should a key go astray, a late Esc ends the dialog rather than never.
        host::Event late;
        late.type = host::EventType::KeyDown;
        late.scancode = kEsc;
        // Counted from the present time, 600 seconds ahead, so that it falls behind the scripted
        // keys in later runs as well.
        late.timeUs = test::nowUs() + 600000000;
        test::pushEvent(late);
        return DialogBoxParam(programInstance(), "CHOICES", owner, choicesProc, 1234);
    }
};

TEST_F(Dialogs, KeysMoveTheFocusAndChooseTheButton) {
    struct Case {
        const char* what;
        std::vector<std::pair<uint16_t, uint16_t>> keys;
        int result;
        int focusAtEnd;
    };
    // The focus starts on the check box, id 10. Three Tabs pass 11 and OK and reach Cancel, and
    // one Shift+Tab wraps to Cancel directly. Enter on radio button 11 presses OK but leaves the
    // focus on 11, which is why the result and the final focus are listed apart.
    const Case cases[] = {
        {"Enter is the default button", {{kEnter, 0}}, IDOK, 10},
        {"Esc is Cancel", {{kEsc, 0}}, IDCANCEL, 10},
        {"Tab runs through the tab stops", {{kTab, 0}, {kTab, 0}, {kTab, 0}, {kEnter, 0}}, IDCANCEL, IDCANCEL},
        {"Shift+Tab runs backwards and wraps", {{kTab, host::ModShift}, {kEnter, 0}}, IDCANCEL, IDCANCEL},
        {"Enter on a focused push button presses it", {{kTab, 0}, {kTab, 0}, {kEnter, 0}}, IDOK, IDOK},
        {"Enter elsewhere is the default button", {{kTab, 0}, {kEnter, 0}}, IDOK, 11},
        {"Space presses the focused button", {{kTab, host::ModShift}, {kSpace, 0}}, IDCANCEL, IDCANCEL},
    };
    for (const Case& c : cases) {
        // The record outlives each run, so old entries would otherwise pass for this case's.
        seen.commands.clear();
        seen.focusIds.clear();
        EXPECT_EQ(run(c.keys), c.result) << c.what;
        // Stops here when no command came, since back() needs a non-empty vector.
        ASSERT_FALSE(seen.focusIds.empty()) << c.what;
        EXPECT_EQ(seen.focusIds.back(), c.focusAtEnd) << c.what;
        EXPECT_EQ(seen.commands.back(), std::make_pair(c.result, static_cast<int>(BN_CLICKED))) << c.what;
        EXPECT_EQ(seen.initParam, 1234) << c.what;
    }
}

TEST_F(Dialogs, OwnerIsDisabledWhileTheDialogRunsAndActiveAfter) {
    SetTimer(owner, 5, 100, nullptr);
    // Esc comes a second later: the owner's timer keeps ticking meanwhile.
    host::Event e;
    e.type = host::EventType::KeyDown;
    e.scancode = kEsc;
    // One second in microseconds. With a tick each 100 ms about ten fit in; the check below asks
    // for 8 to leave some slack.
    e.timeUs = 1000000;
    test::pushEvent(e);
    e.type = host::EventType::KeyUp;
    test::pushEvent(e);
    EXPECT_EQ(DialogBoxParam(programInstance(), "CHOICES", owner, choicesProc, 0), IDCANCEL);
    EXPECT_FALSE(seen.ownerEnabledInside);
    EXPECT_GE(seen.timerTicks, 8);
    // The owner must be enabled and active again by the time the call returns, and the dialog must
    // be gone, not just hidden.
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_FALSE(FindWindow(nullptr, "Choices"));
}

TEST_F(Dialogs, CloseBoxAndAltF4AreCancel) {
    test::pushKey(kF4, host::ModAlt);
    EXPECT_EQ(DialogBoxParam(programInstance(), "CHOICES", owner, choicesProc, 0), IDCANCEL);
    // Find where the dialog sits, then click its system menu box and choose Close.
    HWND probe = CreateDialogParam(programInstance(), "CHOICES", owner, choicesProc, 0);
    ASSERT_TRUE(probe);
    RECT r;
    // The probe comes from the same template and owner as the modal dialog, so its corner tells
    // where that one will appear. It is destroyed before the clicks are queued.
    GetWindowRect(probe, &r);
    DestroyWindow(probe);
    // Half a title bar box plus the dialog frame, used across and down, lands inside the box at
    // the top left.
    const int box = GetSystemMetrics(SM_CXSIZE) / 2 + GetSystemMetrics(SM_CXDLGFRAME);
    test::pushMouseClick(r.left + box, r.top + box);
    // C picks Close from the menu the click has opened.
    test::pushKey(kC);
    seen.commands.clear();
    EXPECT_EQ(DialogBoxParam(programInstance(), "CHOICES", owner, choicesProc, 0), IDCANCEL);
    EXPECT_EQ(seen.commands.back(), std::make_pair(static_cast<int>(IDCANCEL), static_cast<int>(BN_CLICKED)));
    // A double click on the box closes at once.
    test::pushMouseClick(r.left + box, r.top + box);
    test::pushMouseClick(r.left + box, r.top + box);
    EXPECT_EQ(DialogBoxParam(programInstance(), "CHOICES", owner, choicesProc, 0), IDCANCEL);
}

// Each run opens a new dialog with no radio button checked. Tab lands on Slow, and every arrow
// press then moves on and checks the button it reaches: two Downs go from 11 to 12 to 13. In the
// last line Alt+M puts the focus on OK, so one Tab more makes Enter press Cancel.
TEST_F(Dialogs, ArrowsChooseWithinTheRadioGroupAndMnemonicsReachControls) {
    // Tab into the group; Down twice picks Fast, Down again wraps to Slow, Up back to Fast.
    EXPECT_EQ(run({{kTab, 0}, {kDown, 0}, {kDown, 0}, {kEnter, 0}}), IDOK);
    EXPECT_EQ(seen.checkedRadio, 13);
    // Right works like Down: the third step goes past 13 and wraps to 11.
    EXPECT_EQ(run({{kTab, 0}, {kDown, 0}, {kDown, 0}, {kRight, 0}, {kEnter, 0}}), IDOK);
    EXPECT_EQ(seen.checkedRadio, 11);
    // Left from the first button wraps the other way, to 13.
    EXPECT_EQ(run({{kTab, 0}, {kLeft, 0}, {kEnter, 0}}), IDOK);
    EXPECT_EQ(seen.checkedRadio, 13);
    // Two steps back from 11 go over 13 to 12.
    EXPECT_EQ(run({{kTab, 0}, {kUp, 0}, {kUp, 0}, {kEnter, 0}}), IDOK);
    EXPECT_EQ(seen.checkedRadio, 12);
    // Space toggles the check box; Alt+S (its mnemonic) toggles it again.
    EXPECT_EQ(run({{kSpace, 0}, {kEnter, 0}}), IDOK);
    EXPECT_TRUE(seen.sound);
    // Two toggles cancel out, so the box ends unchecked.
    EXPECT_EQ(run({{kSpace, 0}, {0x1F /* S */, host::ModAlt}, {kEnter, 0}}), IDOK);
    EXPECT_FALSE(seen.sound);
    // A static's mnemonic moves the focus to the control after it (OK here).
    EXPECT_EQ(run({{kM, host::ModAlt}, {kTab, 0}, {kEnter, 0}}), IDCANCEL);
}

TEST_F(Dialogs, ItemTextAndNumbers) {
    HWND dlg = CreateDialogParam(programInstance(), "CHOICES", owner, choicesProc, 0);
    ASSERT_TRUE(dlg);
    struct Case {
        const char* text;
        BOOL isSigned;
        UINT value;
        BOOL ok;
    };
    // Values must fit 16 bits: up to 65535 unsigned, -32768 to 32767 signed, so "32768" is refused
    // only when read as signed. Spaces around the number are accepted. A minus sign in an unsigned
    // read, trailing letters, empty text and overflow give 0 with the flag FALSE.
    const Case cases[] = {
        {"42", FALSE, 42, TRUE},      {"  7 ", FALSE, 7, TRUE},     {"-12", TRUE, static_cast<UINT>(-12), TRUE},
        {"-12", FALSE, 0, FALSE},     {"65535", FALSE, 65535, TRUE}, {"65536", FALSE, 0, FALSE},
        {"32768", TRUE, 0, FALSE},    {"-32768", TRUE, static_cast<UINT>(-32768), TRUE},
        {"12ab", FALSE, 0, FALSE},    {"", FALSE, 0, FALSE},        {"99999999999999999999", FALSE, 0, FALSE},
    };
    for (const Case& c : cases) {
        SetDlgItemText(dlg, 20, c.text);
        // 2 is neither TRUE nor FALSE, so the check fails if the call leaves the flag unwritten.
        BOOL ok = 2;
        EXPECT_EQ(GetDlgItemInt(dlg, 20, &ok, c.isSigned), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    SetDlgItemInt(dlg, 20, static_cast<UINT>(-5), TRUE);
    char buf[16];
    // The returned length leaves out the closing zero.
    EXPECT_EQ(GetDlgItemText(dlg, 20, buf, sizeof buf), 2);
    EXPECT_STREQ(buf, "-5");
    // 40000 is above the signed limit, so this passes only if both directions treat it as
    // unsigned.
    SetDlgItemInt(dlg, 20, 40000, FALSE);
    BOOL ok = FALSE;
    EXPECT_EQ(GetDlgItemInt(dlg, 20, &ok, FALSE), 40000u);
    EXPECT_TRUE(ok);
    // A missing item: nothing translated, nothing copied.
    EXPECT_EQ(GetDlgItemInt(dlg, 99, &ok, FALSE), 0u);
    EXPECT_FALSE(ok);
    // A leftover character shows that the call for a missing item still empties the buffer.
    buf[0] = 'x';
    EXPECT_EQ(GetDlgItemText(dlg, 99, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    // Buttons by id.
    CheckRadioButton(dlg, 11, 13, 12);
    // Checking 12 must clear the rest of the range from 11 to 13.
    EXPECT_EQ(IsDlgButtonChecked(dlg, 11), 0u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 12), 1u);
    CheckDlgButton(dlg, 10, 1);
    EXPECT_EQ(SendDlgItemMessage(dlg, 10, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(GetDlgCtrlID(GetDlgItem(dlg, 13)), 13);
    EXPECT_EQ(SendDlgItemMessage(dlg, 99, BM_GETCHECK, 0, 0), 0);
    // Dialog units follow the template's font, not the system font.
    RECT r{0, 0, 4, 8};
    // A rectangle of 4 by 8 units is exactly one base unit each way, so the mapped corner equals
    // the base units themselves.
    MapDialogRect(dlg, &r);
    const DialogBaseUnits sans = dialogBaseUnits(8, "MS Sans Serif");
    EXPECT_EQ(r.right, sans.x);
    EXPECT_EQ(r.bottom, sans.y);
    // The low word is the default button's id, the high word the mark that there is one.
    EXPECT_EQ(SendMessage(dlg, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
    DestroyWindow(dlg);
}

TEST_F(Dialogs, BadTemplatesAndMissingResourcesMakeNoDialog) {
    // Modal calls report failure as -1, which no button id here equals; the modeless call returns
    // a null handle.
    EXPECT_EQ(DialogBox(programInstance(), "NOSUCH", owner, choicesProc), -1);
    EXPECT_FALSE(CreateDialog(programInstance(), "NOSUCH", owner, choicesProc));
    // 13 bytes of fixed header, two empty strings, the 8 bytes of the caption and the point size
    // make 25, so 30 bytes end inside the face name.
    std::vector<uint8_t> cut(choices.begin(), choices.begin() + 30);
    EXPECT_EQ(DialogBoxIndirect(programInstance(), cut.data(), cut.size(), owner, choicesProc), -1);
    // A control of a class nobody registered.
    auto unknown = test::dialogTemplate(kDlgStyle, "X", 0, 0, 50, 50, {{"NoSuchClass", "", 5, 0, 0, 0, 10, 10}});
    EXPECT_EQ(DialogBoxIndirect(programInstance(), unknown.data(), unknown.size(), owner, choicesProc), -1);
    // A failed start must not leave the owner disabled.
    EXPECT_TRUE(IsWindowEnabled(owner));
}

}  // namespace

namespace {

int scrollerFontSeen = 0;
CREATESTRUCT scrollerCreate;
std::string scrollerTitle;

LRESULT scrollerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_CREATE) {
        scrollerCreate = *reinterpret_cast<const CREATESTRUCT*>(l);
        // The name is copied into a string because the pointer is good only while WM_CREATE is
        // handled. A window without a name gives an empty title.
        scrollerTitle = scrollerCreate.lpszName ? scrollerCreate.lpszName : "";
    }
    if (m == WM_SETFONT) scrollerFontSeen = static_cast<int>(w);
    return DefWindowProc(h, m, w, l);
}

// Closes with DestroyWindow, because no modal loop waits for a result. The code in the record is a
// fixed 0, so only the id tells anything.
BOOL modelessProc(HWND h, UINT m, WPARAM w, LPARAM) {
    if (m == WM_INITDIALOG) return TRUE;
    if (m == WM_COMMAND && (w == IDOK || w == IDCANCEL)) {
        seen.commands.push_back({static_cast<int>(w), 0});
        DestroyWindow(h);
        return TRUE;
    }
    return FALSE;
}

// Puts the focus on the check box and makes Cancel the default.
BOOL ownFocusProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_INITDIALOG) {
        SetFocus(GetDlgItem(h, 10));
        SendMessage(h, DM_SETDEFID, IDCANCEL, 0);
        // FALSE tells the dialog manager to leave the focus where this procedure put it; TRUE
        // would move it to the first tab stop.
        return FALSE;
    }
    if (m == WM_COMMAND && (w == IDOK || w == IDCANCEL)) {
        seen.shownAtCommand = IsWindowVisible(h) != 0;
        // The low four bits of a button's style hold its kind. They are read before choicesProc
        // runs, as that ends the dialog, and they survive there only while no radio button is
        // checked.
        seen.checkedRadio = static_cast<int>(GetWindowLong(GetDlgItem(h, IDCANCEL), GWL_STYLE) & 0x0F);
    }
    return choicesProc(h, m, w, l);
}

}  // namespace

TEST_F(Dialogs, InitDialogMayKeepItsOwnFocusAndNameTheDefault) {
    // The focus is on a check box, so Enter goes to the default button, which is now Cancel.
    test::pushKey(kEnter);
    EXPECT_EQ(DialogBoxParam(programInstance(), "CHOICES", owner, ownFocusProc, 0), IDCANCEL);
    EXPECT_EQ(seen.focusIds.back(), 10);
    EXPECT_EQ(seen.checkedRadio, static_cast<int>(BS_DEFPUSHBUTTON));
}

TEST_F(Dialogs, HiddenTemplateIsShownOnceTheQueueIsEmptyAndOwnerHearsIdle) {
    auto hidden = test::dialogTemplate(WS_POPUP | WS_CAPTION | DS_MODALFRAME, "Hidden", 0, 0, 100, 60,
                                       {{"BUTTON", "Retry", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 30, 40, 14},
                                        {"BUTTON", "Quit", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 55, 30, 40, 14}});
    host::Event e;
    e.type = host::EventType::KeyDown;
    e.scancode = kEsc;
    // Esc is due after 0.2 seconds, so the queue runs empty first. That is the moment when a
    // template without WS_VISIBLE gets shown and the owner gets WM_ENTERIDLE.
    e.timeUs = 200000;
    test::pushEvent(e);
    e.type = host::EventType::KeyUp;
    test::pushEvent(e);
    EXPECT_EQ(DialogBoxIndirectParam(programInstance(), hidden.data(), hidden.size(), owner, ownFocusProc, 0),
              IDCANCEL);
    EXPECT_TRUE(seen.shownAtCommand);
    EXPECT_GE(seen.enterIdle, 1);
    // DS_NOIDLEMSG keeps the owner out of it.
    hidden[0] |= DS_NOIDLEMSG & 0xFF;
    hidden[1] |= DS_NOIDLEMSG >> 8;
    seen.enterIdle = 0;
    // The clock has moved on during the first dialog, so the new Esc is set from the present time.
    e.timeUs = test::nowUs() + 200000;
    e.type = host::EventType::KeyDown;
    test::pushEvent(e);
    e.type = host::EventType::KeyUp;
    test::pushEvent(e);
    EXPECT_EQ(DialogBoxIndirectParam(programInstance(), hidden.data(), hidden.size(), owner, ownFocusProc, 0),
              IDCANCEL);
    EXPECT_EQ(seen.enterIdle, 0);
}

TEST_F(Dialogs, QuitWhileModalCancelsTheDialogAndReachesTheOuterLoop) {
    // The quit is already waiting when the dialog starts. The dialog must answer it with a Cancel
    // command and still leave WM_QUIT, with its exit code 3, for the loop outside.
    PostQuitMessage(3);
    EXPECT_EQ(DialogBoxParam(programInstance(), "CHOICES", owner, choicesProc, 0), IDCANCEL);
    EXPECT_EQ(seen.commands.back().first, IDCANCEL);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, HWND{}, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(m.wParam, 3u);
}

TEST_F(Dialogs, ModelessDialogServedByIsDialogMessage) {
    HWND dlg = CreateDialog(programInstance(), "CHOICES", owner, modelessProc);
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(IsWindowVisible(dlg));
    EXPECT_TRUE(IsWindowEnabled(owner));
    test::pushKey(kTab);
    test::pushKey(kTab);
    test::pushKey(kTab);
    test::pushKey(kEnter);
    MSG m;
    // IsWindow is asked first: once Cancel has destroyed the dialog, GetMessage would wait for
    // input that never comes.
    while (IsWindow(dlg) && GetMessage(&m, HWND{}, 0, 0)) {
        if (!IsDialogMessage(dlg, &m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    // The three Tabs must send no command, so only Enter on Cancel is recorded.
    ASSERT_EQ(seen.commands.size(), 1u);
    EXPECT_EQ(seen.commands[0].first, IDCANCEL);
    // Messages of other windows are not the dialog's.
    m = MSG{};
    m.hwnd = owner;
    m.message = WM_KEYDOWN;
    m.wParam = VK_TAB;
    EXPECT_FALSE(IsDialogMessage(dlg, &m));
}

TEST_F(Dialogs, ControlsOfTheProgramsOwnClassAreMadeWithTheDialogFont) {
    WNDCLASS wc;
    wc.lpfnWndProc = scrollerProc;
    wc.hInstance = programInstance();
    wc.lpszClassName = "SCR_NAMES";
    RegisterClass(&wc);
    auto bytes = test::dialogTemplate(kDlgStyle, "About", 14, 17, 200, 100,
                                      {{"SCR_NAMES", "credits", 7, WS_BORDER, 15, 16, 110, 48},
                                       {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 130, 80, 50, 14}});
    HWND dlg = CreateDialogIndirectParam(programInstance(), bytes.data(), bytes.size(), owner, choicesProc, 0);
    ASSERT_TRUE(dlg);
    HWND scroller = GetDlgItem(dlg, 7);
    ASSERT_TRUE(scroller);
    EXPECT_EQ(scrollerTitle, "credits");
    EXPECT_EQ(scrollerCreate.hwndParent, dlg);
    const DialogBaseUnits u = dialogBaseUnits(8, "MS Sans Serif");
    // The size is the difference of two scaled edges, each rounded down, not the scaled width.
    // With a base unit of 5 that is 156 - 18 = 138, while 110 * 5 / 4 gives 137.
    EXPECT_EQ(scrollerCreate.cx, 125 * u.x / 4 - 15 * u.x / 4);
    EXPECT_EQ(scrollerCreate.cy, 64 * u.y / 8 - 16 * u.y / 8);
    // The control must get the same font handle that the dialog reports as its own.
    EXPECT_EQ(scrollerFontSeen, static_cast<int>(SendMessage(dlg, WM_GETFONT, 0, 0)));
    // The dialog's client area is the template's size in its units.
    RECT c;
    GetClientRect(dlg, &c);
    // Here too the edges are scaled apart, so the template's position of 14, 17 takes part in the
    // rounding.
    EXPECT_EQ(c.right, (14 + 200) * u.x / 4 - 14 * u.x / 4);
    EXPECT_EQ(c.bottom, (17 + 100) * u.y / 8 - 17 * u.y / 8);
    DestroyWindow(dlg);
    // Child windows go with their dialog.
    EXPECT_FALSE(IsWindow(scroller));
}

namespace {
HWND bystander;
bool bystanderEnabled = false;
BOOL bystanderProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // Looked up while the command is handled, when the dialog still holds the other windows back.
    if (m == WM_COMMAND) bystanderEnabled = IsWindowEnabled(bystander) != 0;
    return choicesProc(h, m, w, l);
}
}  // namespace

TEST_F(Dialogs, OnlyASystemModalDialogStopsWindowsOtherThanItsOwner) {
    bystander = CreateWindow("Owner", "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 100, 100, HWND{}, HMENU{},
                             programInstance(), nullptr);
    // The same dialog runs first as an ordinary modal one, then as system modal. The owner is
    // disabled in both; the bystander only in the second, and it must be enabled again afterwards.
    for (DWORD extra : {DWORD{0}, DS_SYSMODAL}) {
        auto bytes = test::dialogTemplate(kDlgStyle | extra, "Modal", 0, 0, 100, 60,
                                          {{"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 30, 40, 14}});
        test::pushKey(kEnter);
        EXPECT_EQ(DialogBoxIndirect(programInstance(), bytes.data(), bytes.size(), owner, bystanderProc), IDOK);
        EXPECT_EQ(bystanderEnabled, extra == 0) << extra;
        EXPECT_FALSE(seen.ownerEnabledInside);
        EXPECT_TRUE(IsWindowEnabled(bystander));
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
}

TEST_F(Dialogs, DialogWithoutFocusableControlsStillTakesItsKeys) {
    auto bytes = test::dialogTemplate(kDlgStyle, "Paused", 0, 0, 100, 40,
                                      {{"STATIC", "Game paused.", 5, SS_CENTER, 10, 10, 80, 9}});
    // The template has no button at all, yet Esc must still arrive as IDCANCEL and Enter as IDOK.
    for (uint16_t key : {kEsc, kEnter}) {
        test::pushKey(key);
        EXPECT_EQ(DialogBoxIndirect(programInstance(), bytes.data(), bytes.size(), owner, choicesProc),
                  key == kEsc ? IDCANCEL : IDOK);
    }
}

namespace {
std::string typedName, typedNote;
// Copies both fields before ending the dialog, whichever button closes it. It reports every
// WM_COMMAND as handled, so the notifications sent during typing are accepted and ignored.
BOOL nameProc(HWND h, UINT m, WPARAM w, LPARAM) {
    if (m == WM_INITDIALOG) return TRUE;
    if (m == WM_COMMAND && (w == IDOK || w == IDCANCEL)) {
        char buf[64];
        GetDlgItemText(h, 1000, buf, sizeof buf);
        typedName = buf;
        GetDlgItemText(h, 1001, buf, sizeof buf);
        typedNote = buf;
        EndDialog(h, static_cast<int>(w));
    }
    return m == WM_COMMAND;
}
}  // namespace

TEST_F(Dialogs, EditFieldsTakeTheirKeysAndLeaveEnterToTheDialog) {
    constexpr uint16_t kK = 0x25, kI = 0x17, kW = 0x11, kX = 0x2D;
    constexpr DWORD kMultiLine = 0x0004, kWantReturn = 0x1000;  // the edit styles
    auto bytes = test::dialogTemplate(
        kDlgStyle, "Enter Your Name", 0, 0, 156, 90,
        {{"EDIT", "", 1000, WS_BORDER | WS_TABSTOP, 15, 10, 125, 14},
         {"EDIT", "", 1001, WS_BORDER | WS_TABSTOP | kMultiLine | kWantReturn, 15, 30, 125, 30},
         {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 53, 70, 50, 14}});
    // Should a key go astray, Esc ends the dialog much later rather than never.
    host::Event late;
    late.type = host::EventType::KeyDown;
    late.scancode = kEsc;
    // One minute on the clock, far behind the keys queued below.
    late.timeUs = 60000000;
    test::pushEvent(late);
    // Typed into the first field, Enter is the default button.
    for (uint16_t k : {kK, kI, kW, kI, kEnter}) test::pushKey(k);
    EXPECT_EQ(DialogBoxIndirect(programInstance(), bytes.data(), bytes.size(), owner, nameProc), IDOK);
    EXPECT_EQ(typedName, "kiwi");
    // Tabbing back into a field selects its text, so typing replaces it; the
    // note field keeps Enter as a line break.
    for (uint16_t k : {kK, kI, kTab, kX, kEnter, kX, kTab, kTab, kW, kEnter}) test::pushKey(k);
    EXPECT_EQ(DialogBoxIndirect(programInstance(), bytes.data(), bytes.size(), owner, nameProc), IDOK);
    EXPECT_EQ(typedName, "w");
    EXPECT_EQ(typedNote, "x\r\nx");
}
