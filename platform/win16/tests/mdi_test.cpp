// MDI: children made, activated, arranged, maximised and closed through the
// client window, the Window menu listing them, Ctrl+F6 and Ctrl+F4.
#include "platform/win16/tests/controls_fixture.h"

using namespace controls_test;

namespace {

HWND client;
HMENU windowMenu;
std::vector<std::pair<HWND, LPARAM>> activations;  // child told, and whether it became active

// The client is made while the frame handles WM_CREATE, so every later message can be passed to
// DefFrameProc with a live client handle. Until then `client` is null, as SetUp leaves it.
LRESULT frameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_CREATE) {
        CLIENTCREATESTRUCT ccs;
        ccs.hWindowMenu = windowMenu;
        // Children get ids counting up from here: the first made is 4100, the second 4101. The
        // Window menu's items carry the same ids as commands.
        ccs.idFirstChild = 4100;
        client = CreateWindow("MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, h, HMENU{1}, HINSTANCE{}, &ccs);
        return 0;
    }
    return DefFrameProc(h, client, m, w, l);
}

LRESULT childProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // The 16-bit form of the message is expected: wParam is TRUE for the child gaining activation
    // and FALSE for the one losing it. The message still goes on to DefMDIChildProc, which does
    // the default work.
    if (m == WM_MDIACTIVATE) activations.push_back({h, static_cast<LPARAM>(w)});
    return DefMDIChildProc(h, m, w, l);
}

struct Mdi : ControlsTest {
    HWND frame;
    void SetUp() override {
        ControlsTest::SetUp();
        activations.clear();
        client = HWND{};
        // The menu must exist before the frame does, because frameProc hands it to the client
        // during CreateWindow.
        windowMenu = CreatePopupMenu();
        AppendMenu(windowMenu, MF_STRING, 200, "&Tile");
        HMENU bar = CreateMenu();
        AppendMenu(bar, MF_POPUP, windowMenu.value, "&Window");
        WNDCLASS wc;
        wc.lpfnWndProc = frameProc;
        wc.lpszClassName = "TestFrame";
        RegisterClass(&wc);
        wc.lpfnWndProc = childProc;
        wc.lpszClassName = "TestDoc";
        wc.hbrBackground = HBRUSH{COLOR_WINDOW + 1};
        RegisterClass(&wc);
        frame = CreateWindow("TestFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, HWND{}, bar,
                             HINSTANCE{}, nullptr);
        test::pump();
    }
    // With an explicit `x` the child is a 200 by 200 square at (x, x), so several children can be
    // stacked on one spot. Without it, place and size are left to the client.
    HWND child(const char* title, int x = CW_USEDEFAULT) {
        MDICREATESTRUCT mc;
        mc.szClass = "TestDoc";
        mc.szTitle = title;
        mc.x = mc.y = x;
        mc.cx = mc.cy = x == CW_USEDEFAULT ? CW_USEDEFAULT : 200;
        return HWND{static_cast<WORD>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mc)))};
    }
    // The low word of the answer is the active child; the high word is the maximised flag, which
    // is masked off here.
    HWND active() { return HWND{LOWORD(static_cast<uintptr_t>(SendMessage(client, WM_MDIGETACTIVE, 0, 0)))}; }
    // Reads by position, so a separator shows up as an empty string. A checked item gets a
    // trailing "*", as in "&3 Delta*".
    std::vector<std::string> menuItems() {
        std::vector<std::string> out;
        for (int i = 0; i < GetMenuItemCount(windowMenu); ++i) {
            char buf[64] = {};
            GetMenuString(windowMenu, static_cast<UINT>(i), buf, sizeof buf, MF_BYPOSITION);
            UINT state = GetMenuState(windowMenu, static_cast<UINT>(i), MF_BYPOSITION);
            out.push_back(std::string(buf) + ((state & MF_CHECKED) ? "*" : ""));
        }
        return out;
    }
    // A message loop turn as a program writes it.
    void loop() {
        MSG m;
        // The guard ends the loop after 200 messages, so a message that keeps coming back fails a
        // test instead of hanging it.
        for (int guard = 0; guard < 200 && PeekMessage(&m, HWND{}, 0, 0, PM_REMOVE); ++guard) {
            // The accelerator check comes first: a key it has used must not be dispatched again as
            // ordinary input.
            if (TranslateMDISysAccel(client, &m)) continue;
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
};

TEST_F(Mdi, ChildrenAreCreatedActivatedAndListed) {
    ASSERT_TRUE(client);
    RECT c, f;
    GetClientRect(client, &c);
    GetClientRect(frame, &f);
    EXPECT_EQ(std::make_pair(c.right, c.bottom), std::make_pair(f.right, f.bottom));  // the client fills the frame
    HWND a = child("Alpha"), b = child("Beta"), d = child("Delta");
    ASSERT_TRUE(a && b && d);
    EXPECT_EQ(active(), d);
    EXPECT_EQ(GetDlgCtrlID(b), 4101);
    EXPECT_EQ(menuItems(), (std::vector<std::string>{"&Tile", "", "&1 Alpha", "&2 Beta", "&3 Delta*"}));
    activations.clear();
    SendMessage(client, WM_MDIACTIVATE, a.value, 0);
    EXPECT_EQ(active(), a);
    // The order matters: the old child hears that it lost activation before the new one hears that
    // it gained it.
    EXPECT_EQ(activations, (std::vector<std::pair<HWND, LPARAM>>{{d, FALSE}, {a, TRUE}}));
    EXPECT_EQ(GetFocus(), a);
    // The Window menu's item activates its child.
    SendMessage(frame, WM_COMMAND, 4101, 0);
    EXPECT_EQ(active(), b);
    EXPECT_EQ(menuItems()[3], "&2 Beta*");
    // Another Window menu takes the list; the old one is left as it was.
    HMENU other = CreatePopupMenu();
    // The high word carries the new Window menu; the zero low word names no new frame menu.
    SendMessage(client, WM_MDISETMENU, 0, MAKELPARAM(0, other.value));
    EXPECT_EQ(menuItems(), std::vector<std::string>{"&Tile"});
    // `other` started empty, so its four items are the separator and three children.
    EXPECT_EQ(GetMenuItemCount(other), 4);
}

TEST_F(Mdi, CtrlF6GoesRoundAndCtrlF4Closes) {
    HWND a = child("Alpha"), b = child("Beta"), d = child("Delta");
    test::pushKey(0x40, host::ModCtrl);  // F6
    loop();
    // Delta, made last, was active, so the next child after it wraps round to Alpha.
    EXPECT_EQ(active(), a);
    test::pushKey(0x40, host::ModCtrl);
    loop();
    EXPECT_EQ(active(), b);
    test::pushKey(0x3E, host::ModCtrl);  // F4
    loop();
    EXPECT_FALSE(IsWindow(b));
    EXPECT_TRUE(active() == a || active() == d);
    // "&Tile", the separator and the two children left.
    EXPECT_EQ(menuItems().size(), 4u);
    SendMessage(client, WM_MDIDESTROY, a.value, 0);
    SendMessage(client, WM_MDIDESTROY, d.value, 0);
    EXPECT_EQ(active(), HWND{});
    // When the last child goes, the separator goes with it.
    EXPECT_EQ(menuItems(), std::vector<std::string>{"&Tile"});
}

TEST_F(Mdi, TileCascadeAndMaximize) {
    // All four start at the same place, so the overlap check below fails unless tiling really
    // moves them.
    std::vector<HWND> kids = {child("1", 5), child("2", 5), child("3", 5), child("4", 5)};
    SendMessage(client, WM_MDITILE, MDITILE_VERTICAL, 0);
    RECT area;
    GetClientRect(client, &area);
    long covered = 0;
    for (size_t i = 0; i < kids.size(); ++i) {
        RECT r, o;
        GetWindowRect(kids[i], &r);
        covered += static_cast<long>(r.right - r.left) * (r.bottom - r.top);
        for (size_t j = i + 1; j < kids.size(); ++j) {
            GetWindowRect(kids[j], &o);
            RECT both;
            EXPECT_FALSE(IntersectRect(&both, &r, &o)) << i << " " << j;
        }
    }
    // Together with the absence of overlap, this shows that the tiles fill over nine tenths of the
    // client area; the remainder allows for gaps.
    EXPECT_GT(covered, static_cast<long>(area.right) * area.bottom * 9 / 10);
    SendMessage(client, WM_MDICASCADE, 0, 0);
    RECT first, last;
    GetWindowRect(kids[0], &first);
    GetWindowRect(kids[3], &last);  // the active one, in front
    EXPECT_GT(last.left, first.left);
    EXPECT_GT(last.top, first.top);
    SendMessage(client, WM_MDIMAXIMIZE, kids[1].value, 0);
    EXPECT_EQ(active(), kids[1]);
    EXPECT_EQ(HIWORD(static_cast<uintptr_t>(SendMessage(client, WM_MDIGETACTIVE, 0, 0))), 1);
    RECT c;
    GetClientRect(kids[1], &c);
    // A maximised child's client area matches the whole MDI client area, so its caption and
    // borders must lie outside it.
    EXPECT_EQ(std::make_pair(c.right, c.bottom), std::make_pair(area.right, area.bottom));
    SendMessage(client, WM_MDIRESTORE, kids[1].value, 0);
    GetClientRect(kids[1], &c);
    EXPECT_LT(c.right, area.right);
}

}  // namespace
