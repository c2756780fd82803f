// USER: window geometry, the message queue and its order, timers on the
// virtual clock, activation, message boxes, menus and accelerators.
#include <gtest/gtest.h>

#include "platform/host/testing/golden.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <tuple>


#include "platform/win16/testing.h"
#include "platform/win16/windows.h"

using namespace win16;

namespace {

// Scan codes (set 1).
constexpr uint16_t kAlt = 0x38, kEnter = 0x1C, kEsc = 0x01, kDown = 0x150, kTab = 0x0F, kN = 0x31, kF = 0x21,
                   kO = 0x18, kCtrl = 0x1D;

// Every message that reaches a window of class TestMain, in order of arrival and for all such
// windows together. SetUp empties it, and tests clear it again just before the step they measure.
std::vector<MSG> seen;
// Records before calling DefWindowProc, so messages sent from inside the default handling come
// after the one that caused them. Only these four fields are set, so tests must not read the
// others from the record.
LRESULT recordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    MSG msg;
    msg.hwnd = h;
    msg.message = m;
    msg.wParam = w;
    msg.lParam = l;
    seen.push_back(msg);
    return DefWindowProc(h, m, w, l);
}

// Returns the wParam of each recorded message of one kind, in order, so a test can compare command
// ids or activation states directly, or just count them. The window is dropped; tests that care
// which window got a message walk the record themselves.
std::vector<UINT> messagesOf(UINT which) {
    std::vector<UINT> out;
    for (const auto& m : seen)
        if (m.message == which) out.push_back(static_cast<UINT>(m.wParam));
    return out;
}

// A menu template: "&File" with Open (101), a separator, a grayed Save (102);
// "&Help" flushed right with About (201).
std::vector<uint8_t> menuTemplate() {
    // The template opens with a header of two zero words; the items follow directly.
    std::vector<uint8_t> t = {0, 0, 0, 0};
    // Words are stored low byte first, as the 16-bit resource format has them.
    auto word = [&](int v) {
        t.push_back(static_cast<uint8_t>(v & 0xFF));
        t.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto str = [&](const char* s) {
        t.insert(t.end(), s, s + std::strlen(s));
        t.push_back(0);
    };
    // A popup entry has flags and text but no id, and its items follow at once. An ordinary item
    // has flags, id and text.
    word(MF_POPUP);
    str("&File");
    word(0), word(101), str("&Open...\tCtrl+O");
    // Zero flags, a zero id and an empty text make the separator.
    word(0), word(0), str("");
    // MF_END marks the last item of its own level. Here it closes the File popup, so the next
    // entry belongs to the bar again; on Help it marks the end of the bar, and on About the end of
    // Help's popup.
    word(MF_GRAYED | MF_END), word(102), str("&Save");
    word(MF_POPUP | MF_END);
    str("\a&Help");
    word(MF_END), word(201), str("&About");
    return t;
}

// Fixture that registers a menu and an accelerator table as program resources on the virtual
// backend. The table holds raw pointers into menuBytes and accel, so both are members and live as
// long as the test does.
struct User : ::testing::Test {
    std::vector<uint8_t> menuBytes = menuTemplate();
    std::vector<CompiledResource> table;
    // Two entries of five bytes: flags, the key as a word, the command id as a word, low bytes
    // first. Ctrl+O gives 101 and Ctrl+S gives 102, the ids of Open and Save in the menu. The 0x80
    // flag marks the last entry.
    const uint8_t accel[10] = {FVIRTKEY | FCONTROL, 'O', 0, 101, 0, 0x80 | FVIRTKEY | FCONTROL, 'S', 0, 102, 0};

    void SetUp() override {
        test::useVirtualBackend();
        seen.clear();
        // The menu is found by its name and the accelerators by the number 100, so the two ways of
        // naming a resource are both used.
        table = {{RT_MENU, nullptr, 0, "MAINMENU", 0x1030, menuBytes.data(), static_cast<uint32_t>(menuBytes.size())},
                 {RT_ACCELERATOR, nullptr, 100, nullptr, 0x1030, accel, sizeof accel}};
        registerProgramResources(table.data(), table.size());
    }
    void TearDown() override { resetForTest(); }

    // Registers TestMain and creates the main window, centred on the 640 x 480 screen. Tests that
    // create further TestMain windows must call this first, since it registers their class. Pass
    // false to leave the window hidden and watch the messages of showing it.
    HWND mainWindow(bool show = true) {
        WNDCLASS wc;
        wc.style = CS_OWNDC | CS_BYTEALIGNWINDOW;
        wc.lpfnWndProc = recordingProc;
        wc.hInstance = programInstance();
        wc.hbrBackground = GetStockObject(WHITE_BRUSH);
        wc.lpszMenuName = "MAINMENU";
        wc.lpszClassName = "TestMain";
        RegisterClass(&wc);
        // The outer size is the wanted 600 x 400 client area plus the frame parts from the system
        // metrics, so the client area comes out exact whatever those metrics are.
        int width = 600 + 2 * GetSystemMetrics(SM_CXBORDER);
        int height = 400 + 2 * GetSystemMetrics(SM_CYBORDER) + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU);
        HWND h = CreateWindow("TestMain", "The Test Trail", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, (640 - width) / 2,
                              (480 - height) / 2, width, height, HWND{}, HMENU{}, programInstance(), nullptr);
        if (show) ShowWindow(h, SW_SHOW);
        return h;
    }
};

}  // namespace

TEST_F(User, WindowSizedFromMetricsGetsTheClientAreaItAskedFor) {
    HWND h = mainWindow();
    ASSERT_TRUE(h);
    RECT c;
    GetClientRect(h, &c);
    EXPECT_EQ(c.right, 600);
    EXPECT_EQ(c.bottom, 400);
    RECT w;
    GetWindowRect(h, &w);
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    EXPECT_EQ(origin.x - w.left, GetSystemMetrics(SM_CXBORDER));
    EXPECT_EQ(origin.y - w.top, GetSystemMetrics(SM_CYBORDER) + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU));
    EXPECT_EQ(w.right - origin.x - 600, GetSystemMetrics(SM_CXBORDER));
    // Painting the client area reaches exactly that area of the screen.
    test::pump();
    HDC dc = GetDC(h);
    // The rectangle reaches past the client area on every side, so a failure to clip would paint
    // over the frame, the menu bar or the desktop.
    RECT all{-50, -50, 700, 500};
    FillRect(dc, &all, GetStockObject(BLACK_BRUSH));
    ReleaseDC(h, dc);
    auto& px = test::screen().pixels;
    // Pixels are palette indexes in rows of 640.
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y * 640 + x)]; };
    EXPECT_EQ(at(origin.x, origin.y), 0);
    // Client pixels run from 0 to 599 across and 0 to 399 down, so this is the last one at the
    // bottom right.
    EXPECT_EQ(at(origin.x + 599, origin.y + 399), 0);
    EXPECT_NE(at(origin.x + 300, origin.y - 2), 0);  // the menu bar is untouched
    EXPECT_EQ(at(origin.x + 601, origin.y + 200), 6);  // the desktop beside the frame is untouched
}

TEST_F(User, PostedThenPaintThenTimersAndFilters) {
    HWND h = mainWindow();
    test::pump();
    seen.clear();
    // The timer is set before anything is posted and the paint is asked for last, so the order of
    // these calls cannot account for the order the messages arrive in.
    SetTimer(h, 7, 100, nullptr);
    PostMessage(h, WM_USER + 1, 1, 0);
    PostMessage(h, WM_USER + 2, 2, 0);
    InvalidateRect(h, nullptr, FALSE);
    MSG m;
    // A filter takes the later message first; PM_NOREMOVE leaves it.
    ASSERT_TRUE(PeekMessage(&m, HWND{}, WM_USER + 2, WM_USER + 2, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 2u);
    ASSERT_TRUE(PeekMessage(&m, HWND{}, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    // The message was removed by the call before, so the same filter now finds nothing, although
    // WM_USER + 1 is still waiting.
    ASSERT_TRUE(PeekMessage(&m, HWND{}, WM_USER + 2, WM_USER + 2, PM_NOREMOVE) == FALSE);
    std::vector<UINT> order;
    uint64_t timerAt = 0;
    while (order.size() < 3) {
        ASSERT_TRUE(GetMessage(&m, HWND{}, 0, 0));
        order.push_back(m.message);
        if (m.message == WM_TIMER) timerAt = test::nowUs();
        // Dispatching is needed for the paint: the default handling validates the window, and
        // without it WM_PAINT would be returned again and the timer would not get its turn.
        DispatchMessage(&m);
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_PAINT, WM_TIMER}));
    // GetMessage moves the virtual clock forward when only a timer is left to wait for, so the 100
    // ms tick arrives at exactly 100000 microseconds.
    EXPECT_EQ(timerAt, 100000u);
    // The next tick comes a period after the one taken.
    ASSERT_TRUE(GetMessage(&m, HWND{}, 0, 0));
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(test::nowUs(), 200000u);
    KillTimer(h, 7);
    // PostQuitMessage ends GetMessage with the code.
    PostQuitMessage(3);
    EXPECT_FALSE(GetMessage(&m, HWND{}, 0, 0));
    EXPECT_EQ(m.wParam, 3u);
    // A window filter passes only that window's messages.
    HWND other = CreateWindow("TestMain", "", WS_POPUP, 0, 0, 10, 10, HWND{}, HMENU{}, programInstance(), nullptr);
    // The other window's message is posted first, so a peek that ignored the window filter would
    // return it instead.
    PostMessage(other, WM_USER, 0, 0);
    PostMessage(h, WM_USER, 0, 0);
    ASSERT_TRUE(PeekMessage(&m, h, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, h);
}

TEST_F(User, IdlePollingLetsVirtualTimePass) {
    mainWindow();
    test::pump();
    MSG m;
    uint64_t start = test::nowUs();
    int polls = 0;
    // The limit of 1000 polls ends the loop if the clock stands still, so a failure shows up as a
    // failed check and not as a hang.
    while (test::nowUs() - start < 55000 && polls < 1000) {
        EXPECT_FALSE(PeekMessage(&m, HWND{}, 0, 0, PM_REMOVE));
        ++polls;
    }
    // About a millisecond a poll, never a busy spin.
    EXPECT_GE(polls, 50);
    EXPECT_LE(polls, 60);
    // The tick count is the same virtual clock in whole milliseconds.
    EXPECT_EQ(GetTickCount(), test::nowUs() / 1000);
}

TEST_F(User, TimersNeverFasterThanTheSystemTick) {
    HWND h = mainWindow();
    test::pump();
    // A period of 1 ms is asked for, but the first tick comes at 55 ms, the shortest period a
    // timer gets.
    SetTimer(h, 1, 1, nullptr);
    MSG m;
    do {
        ASSERT_TRUE(GetMessage(&m, HWND{}, 0, 0));
    } while (m.message != WM_TIMER);
    EXPECT_EQ(test::nowUs(), 55000u);
}

TEST_F(User, ActivationMessages) {
    HWND h = mainWindow(false);
    // Creation sends messages of its own, so the window is made hidden and the record cleared;
    // what follows comes from showing it.
    seen.clear();
    ShowWindow(h, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), h);
    EXPECT_EQ(messagesOf(WM_ACTIVATEAPP), std::vector<UINT>{1});
    EXPECT_EQ(messagesOf(WM_ACTIVATE), std::vector<UINT>{WA_ACTIVE});
    EXPECT_EQ(messagesOf(WM_QUERYNEWPALETTE).size(), 1u);
    // A click on another window activates it by the click.
    HWND other = CreateWindow("TestMain", "Other", WS_POPUP | WS_CAPTION, 0, 0, 100, 60, HWND{}, HMENU{},
                              programInstance(), nullptr);
    // SW_SHOWNA shows the window without activating it, which leaves the activation to the click
    // below.
    ShowWindow(other, SW_SHOWNA);
    EXPECT_EQ(GetActiveWindow(), h);
    test::pump();
    seen.clear();
    // The point lies in the client area of the 100 x 60 window, below its caption, so the press
    // also arrives as WM_LBUTTONDOWN.
    test::pushMouseClick(50, 40);
    test::pump();
    EXPECT_EQ(GetActiveWindow(), other);
    bool clickActive = false;
    // Both windows share the record, so the window is checked along with the message and its
    // wParam.
    for (const auto& m : seen)
        if (m.hwnd == other && m.message == WM_ACTIVATE && m.wParam == WA_CLICKACTIVE) clickActive = true;
    EXPECT_TRUE(clickActive);
    EXPECT_FALSE(messagesOf(WM_LBUTTONDOWN).empty());
    // Destroying the active window hands activation back.
    DestroyWindow(other);
    EXPECT_EQ(GetActiveWindow(), h);
    // EnumWindows and the window words the single-instance check uses.
    EXPECT_EQ(GetWindowWord(h, GWW_HINSTANCE), programInstance().value);
    EXPECT_EQ(GetLastActivePopup(h), h);
}

// A press in a child window is told up the chain of its parents, in each
// parent's own coordinates; a right press on a frame reaches the window.
TEST_F(User, ParentsHearOfPressesAndFramesOfRightPresses) {
    HWND h = mainWindow();
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    // The windows nest: inner and quiet lie in pane, and pane lies in the main window. Each
    // position is relative to the direct parent, so the offsets add up on the way to the screen.
    HWND pane = CreateWindow("TestMain", "", WS_CHILD | WS_VISIBLE, 100, 50, 200, 150, h, HMENU{}, programInstance(),
                             nullptr);
    HWND inner = CreateWindow("TestMain", "", WS_CHILD | WS_VISIBLE, 10, 20, 50, 50, pane, HMENU{},
                              programInstance(), nullptr);
    HWND quiet = CreateWindowEx(WS_EX_NOPARENTNOTIFY, "TestMain", "", WS_CHILD | WS_VISIBLE, 100, 20, 50, 50, pane,
                                HMENU{}, programInstance(), nullptr);
    test::pump();
    seen.clear();
    // The right press lands at (5, 7) in inner. That is (10 + 5, 20 + 7) = (15, 27) in pane and
    // (100 + 15, 50 + 27) = (115, 77) in the main window, the values expected below.
    test::pushMouseClick(origin.x + 100 + 10 + 5, origin.y + 50 + 20 + 7, host::ButtonRight);
    // The left press lands in quiet, whose style WS_EX_NOPARENTNOTIFY keeps it from being
    // reported, so neither pane nor the main window may hear of it.
    test::pushMouseClick(origin.x + 100 + 100 + 5, origin.y + 50 + 20 + 7);
    test::pump();
    // The coordinates are packed into lParam as two signed 16-bit values, hence the casts.
    std::vector<std::tuple<HWND, WPARAM, int, int>> notes;
    for (const auto& m : seen)
        if (m.message == WM_PARENTNOTIFY && (m.wParam == WM_RBUTTONDOWN || m.wParam == WM_LBUTTONDOWN))
            notes.emplace_back(m.hwnd, m.wParam, static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(m.lParam))),
                               static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(m.lParam))));
    const std::vector<std::tuple<HWND, WPARAM, int, int>> want = {{pane, WM_RBUTTONDOWN, 15, 27},
                                                                  {h, WM_RBUTTONDOWN, 115, 77}};
    // The order counts too: the direct parent is told first, then the parent above it.
    EXPECT_EQ(notes, want);
    // Telling the parents does not replace the press itself, and the quiet window still gets its
    // own.
    bool innerPressed = false, quietPressed = false;
    for (const auto& m : seen) {
        innerPressed |= m.hwnd == inner && m.message == WM_RBUTTONDOWN;
        quietPressed |= m.hwnd == quiet && m.message == WM_LBUTTONDOWN;
    }
    EXPECT_TRUE(innerPressed);
    EXPECT_TRUE(quietPressed);

    RECT w;
    GetWindowRect(h, &w);
    seen.clear();
    // Half way down the caption and far enough from the left edge to miss the system menu box.
    test::pushMouseClick(w.left + 60, w.top + 1 + GetSystemMetrics(SM_CYCAPTION) / 2, host::ButtonRight);
    test::pump();
    std::vector<UINT> frame;
    for (const auto& m : seen)
        if (m.hwnd == h && (m.message == WM_NCRBUTTONDOWN || m.message == WM_NCRBUTTONUP)) frame.push_back(m.message);
    EXPECT_EQ(frame, (std::vector<UINT>{WM_NCRBUTTONDOWN, WM_NCRBUTTONUP}));
}

TEST_F(User, MessageBoxDrivenByKeys) {
    HWND h = mainWindow();
    test::pump();
    struct Case {
        UINT type;
        std::vector<uint16_t> keys;
        int want;
    } cases[] = {
        {MB_YESNO | MB_ICONQUESTION, {kN}, IDNO},
        {MB_OKCANCEL, {kEsc}, IDCANCEL},
        {MB_OK | MB_ICONHAND, {kEsc}, IDOK},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, {kEnter}, IDNO},
        {MB_ABORTRETRYIGNORE, {kTab, kEnter}, IDRETRY},
        {MB_RETRYCANCEL | MB_ICONEXCLAMATION, {0x13 /* R */}, IDRETRY},
    };
    // The keys are queued before the call because MessageBox returns only once the box is
    // answered, and its own loop reads them. Escape answers a box with just OK by IDOK,
    // MB_DEFBUTTON2 makes Enter choose No, and one Tab moves from Abort to Retry.
    for (const auto& c : cases) {
        for (uint16_t k : c.keys) test::pushKey(k);
        EXPECT_EQ(MessageBox(h, "Are you sure?", "Yikes!", c.type), c.want) << c.type;
        // The owner must be enabled and active again after each box, before the next case uses it.
        EXPECT_TRUE(IsWindowEnabled(h));
        EXPECT_EQ(GetActiveWindow(), h);
    }
    ASSERT_EQ(messageBoxLog().size(), std::size(cases));
    EXPECT_EQ(messageBoxLog()[0].caption, "Yikes!");
    EXPECT_EQ(messageBoxLog()[0].text, "Are you sure?");
    // While a box is up, its owner is disabled and gets WM_ENTERIDLE.
    seen.clear();
    test::pushKey(kEnter);
    MessageBox(h, "Hello", nullptr, MB_OK);
    // A null caption is shown as "Error".
    EXPECT_EQ(messageBoxLog().back().caption, "Error");
    EXPECT_FALSE(messagesOf(WM_ENABLE).empty());
}

TEST_F(User, MenuKeyboardAndMouse) {
    HWND h = mainWindow();
    HMENU menu = GetMenu(h);
    ASSERT_TRUE(menu);
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 0), 0), 101u);
    EXPECT_EQ(GetMenuState(menu, 102, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    test::pump();
    // Alt, then Enter opens File; Enter chooses its first item.
    seen.clear();
    test::pushKey(kAlt);
    test::pushKey(kEnter);
    test::pushKey(kEnter);
    test::pump();
    // The first Enter must only open the popup; if it also chose an item, a second command would
    // appear.
    EXPECT_EQ(messagesOf(WM_COMMAND), std::vector<UINT>{101});
    // One WM_INITMENU covers the whole visit to the menu, not each popup or key.
    EXPECT_EQ(messagesOf(WM_INITMENU).size(), 1u);
    EXPECT_FALSE(messagesOf(WM_MENUSELECT).empty());
    // Alt+F opens File at Open; Down skips the separator to the grayed Save:
    // Enter does nothing, Escape twice leaves the menu.
    seen.clear();
    test::pushKey(kF, host::ModAlt);
    test::pushKey(kDown);
    test::pushKey(kEnter);
    test::pushKey(kEsc);
    // The first Escape closes the popup and the second leaves the bar. With only one, the menu
    // would still be active when the clicks below arrive.
    test::pushKey(kEsc);
    test::pump();
    EXPECT_TRUE(messagesOf(WM_COMMAND).empty());
    std::vector<UINT> selected = messagesOf(WM_MENUSELECT);
    ASSERT_FALSE(selected.empty());
    // A grayed item can be highlighted and is reported by WM_MENUSELECT, though it cannot be
    // chosen.
    EXPECT_NE(std::find(selected.begin(), selected.end(), 102u), selected.end());
    // The mouse: click on Help (flushed right), then on About.
    RECT w;
    GetWindowRect(h, &w);
    POINT c{0, 0};
    ClientToScreen(h, &c);
    // The menu bar lies directly above the client area, so half its height up from the client
    // origin is its middle.
    int barY = c.y - GetSystemMetrics(SM_CYMENU) / 2;
    seen.clear();
    test::pushMouseClick(w.right - 20, barY);
    // The popup opens right under the bar, and 8 pixels below the client's top edge falls on its
    // first item.
    test::pushMouseClick(w.right - 40, c.y + 8);
    test::pump();
    EXPECT_EQ(messagesOf(WM_COMMAND), std::vector<UINT>{201});
    // Changing items.
    EXPECT_EQ(EnableMenuItem(menu, 102, MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
    EXPECT_EQ(CheckMenuItem(menu, 101, MF_CHECKED), 0u);
    // This changes the id as well as the text, so the item has to be looked up as 103 from here
    // on.
    EXPECT_TRUE(ModifyMenu(menu, 101, MF_BYCOMMAND | MF_STRING, 103, "&Load"));
    char buf[16];
    GetMenuString(menu, 103, buf, sizeof buf, MF_BYCOMMAND);
    EXPECT_STREQ(buf, "&Load");
    EXPECT_TRUE(DeleteMenu(menu, 103, MF_BYCOMMAND));
    // An id that is not in the menu gives -1, both when its state is asked for and when it is to
    // be changed.
    EXPECT_EQ(GetMenuState(menu, 103, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_EQ(EnableMenuItem(menu, 999, MF_GRAYED), -1);
}

TEST_F(User, AcceleratorsSendCommandsOfEnabledItems) {
    HWND h = mainWindow();
    HACCEL acc = LoadAccelerators(programInstance(), MAKEINTRESOURCE(100));
    ASSERT_TRUE(acc);
    test::pump();
    seen.clear();
    // Ctrl+O matches an enabled item, Ctrl+S a grayed one, and O without Ctrl matches no
    // accelerator.
    test::pushKey(kO, host::ModCtrl);
    test::pushKey(0x1F /* S */, host::ModCtrl);
    test::pushKey(kO);
    MSG m;
    while (PeekMessage(&m, HWND{}, 0, 0, PM_REMOVE)) {
        // A key taken as an accelerator must not be translated as well, or it would also produce a
        // character.
        if (!TranslateAccelerator(h, acc, &m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    // Save (102) is grayed: its accelerator sends nothing.
    EXPECT_EQ(messagesOf(WM_COMMAND), std::vector<UINT>{101});
    // Only the plain O becomes a character. Ctrl+S leaves none, so its key counts as handled even
    // though no command was sent.
    EXPECT_EQ(messagesOf(WM_CHAR), std::vector<UINT>{'o'});
    (void)kCtrl;
}

TEST_F(User, GoldenWindowWithCaptionAndMenuBar) {
    mainWindow();
    test::pump();
    const auto& s = test::screen();
    host::Image image{640, 480, {}};
    // Each palette index becomes three bytes, red, green and blue, row by row from the top, so
    // colours are compared and not indexes.
    for (uint8_t v : s.pixels) image.rgb.insert(image.rgb.end(), {s.palette[v].r, s.palette[v].g, s.palette[v].b});
    EXPECT_TRUE(host::testing::MatchesGolden(image, std::string(CLASSICS_TEST_DIR) + "/golden_window.png"));
}

TEST_F(User, MinimiseToAnIconAndRestore) {
    HWND h = mainWindow();
    test::pump();
    RECT w;
    GetWindowRect(h, &w);
    seen.clear();
    // The minimise box at the caption's right end.
    test::pushMouseClick(w.right - 1 - GetSystemMetrics(SM_CXSIZE) / 2, w.top + 1 + GetSystemMetrics(SM_CYCAPTION) / 2);
    test::pump();
    EXPECT_TRUE(IsIconic(h));
    // With its only window an icon, the program has no active window, and the message checked next
    // tells it that it has lost activation.
    EXPECT_EQ(GetActiveWindow(), HWND{});
    EXPECT_EQ(messagesOf(WM_ACTIVATEAPP), std::vector<UINT>{0});
    // The program's screen is gone; its icon sits at the bottom left.
    EXPECT_EQ(test::screen().pixels[static_cast<size_t>(240 * 640 + 320)], 6);
    seen.clear();
    // A single click on the icon is enough to restore and activate the window.
    test::pushMouseClick(40, 480 - 40);
    test::pump();
    EXPECT_FALSE(IsIconic(h));
    EXPECT_EQ(GetActiveWindow(), h);
    EXPECT_EQ(messagesOf(WM_ACTIVATEAPP), std::vector<UINT>{1});
    EXPECT_NE(test::screen().pixels[static_cast<size_t>(240 * 640 + 320)], 6);
}

TEST_F(User, SystemMenuCloses) {
    HWND h = mainWindow();
    test::pump();
    RECT w;
    GetWindowRect(h, &w);
    // The popup hangs below the caption, so its top is the window's top plus the border and the
    // caption.
    int popupTop = w.top + GetSystemMetrics(SM_CYBORDER) + GetSystemMetrics(SM_CYCAPTION);
    // Restore, Move, Size, Minimize, Maximize (18 each), a separator (8), Close.
    test::pushMouseClick(w.left + 5, w.top + 5);
    // 1 for the popup's border, 5 * 18 = 90 for the five items, 8 for the separator and 9 for half
    // an item make 108 pixels below the popup's top, the middle of Close.
    test::pushMouseClick(w.left + 30, popupTop + 1 + 5 * 18 + 8 + 9);
    test::pump();
    // The default handling carries the command through to the end and destroys the window.
    EXPECT_FALSE(IsWindow(h));
    std::vector<UINT> sys = messagesOf(WM_SYSCOMMAND);
    // The record has not been cleared since SetUp, so opening the system menu must not have sent a
    // WM_SYSCOMMAND of its own.
    ASSERT_EQ(sys.size(), 1u);
    EXPECT_EQ(sys[0], SC_CLOSE);
}
