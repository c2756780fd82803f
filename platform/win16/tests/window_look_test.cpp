// How windows look and stack: child borders drawn by the window manager,
// dialog controls in template order from the front, UpdateWindow painting at
// once, and double clicks on frames.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/win16/testing.h"
#include "platform/win16/tests/dialog_bytes.h"
#include "platform/win16/windows.h"

using namespace win16;

namespace {

constexpr DWORD kDlgStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME;

std::vector<MSG> seen;
LRESULT recordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    MSG msg;
    msg.hwnd = h;
    msg.message = m;
    msg.wParam = w;
    msg.lParam = l;
    seen.push_back(msg);
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

BOOL plainDialogProc(HWND, UINT m, WPARAM, LPARAM) {
    return m == WM_INITDIALOG ? TRUE : FALSE;
}

struct WindowLook : ::testing::Test {
    void SetUp() override {
        test::useVirtualBackend();
        seen.clear();
        WNDCLASS wc;
        wc.lpfnWndProc = recordingProc;
        wc.hInstance = programInstance();
        wc.hbrBackground = GetStockObject(WHITE_BRUSH);
        wc.lpszClassName = "LookTest";
        ASSERT_TRUE(RegisterClass(&wc));
    }
    void TearDown() override { resetForTest(); }

    bool black(int x, int y) {
        const auto& s = test::screen();
        const auto& c = s.palette[s.pixels[static_cast<size_t>(y * 640 + x)]];
        return c.r == 0 && c.g == 0 && c.b == 0;
    }
    // Dark pixels in a band of screen rows between two columns.
    int darkIn(int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (black(x, y)) ++n;
        return n;
    }
};

TEST_F(WindowLook, FramedChildrenLoseTheirFrameFromTheClientAndShowIt) {
    HWND parent = CreateWindow("LookTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, HWND{}, HMENU{},
                               programInstance(), nullptr);
    struct Case {
        DWORD style;
        int inset;
    };
    const Case cases[] = {
        {0, 0},
        {WS_BORDER, GetSystemMetrics(SM_CXBORDER)},
        {WS_DLGFRAME, GetSystemMetrics(SM_CXDLGFRAME)},
        {WS_THICKFRAME, GetSystemMetrics(SM_CXFRAME)},
    };
    int x = 20;
    for (const Case& c : cases) {
        HWND child = CreateWindow("LookTest", "", WS_CHILD | WS_VISIBLE | c.style, x, 40, 60, 30, parent,
                                  HMENU{1}, programInstance(), nullptr);
        RECT r;
        GetClientRect(child, &r);
        EXPECT_EQ(r.right, 60 - 2 * c.inset) << c.style;
        EXPECT_EQ(r.bottom, 30 - 2 * c.inset) << c.style;
        POINT origin{0, 0};
        ClientToScreen(child, &origin);
        EXPECT_EQ(origin.x, x + c.inset) << c.style;
        x += 100;
    }
    test::pump();
    // The one-pixel border is black all round, over the parent's white that
    // was painted first.
    const int left = 120, top = 40, right = 180, bottom = 70;
    for (int i = 0; i < 60; i += 7) {
        EXPECT_TRUE(black(left + i, top)) << i;
        EXPECT_TRUE(black(left + i, bottom - 1)) << i;
    }
    for (int i = 0; i < 30; i += 7) {
        EXPECT_TRUE(black(left, top + i)) << i;
        EXPECT_TRUE(black(right - 1, top + i)) << i;
    }
    EXPECT_FALSE(black(left + 1, top + 1));
    // No frame: nothing drawn round it.
    EXPECT_FALSE(black(20, 40));
}

TEST_F(WindowLook, DialogControlsStandInTemplateOrderAndOverlappingTextsAllShow) {
    // Three labels each as tall as two lines, one line apart: a label's own
    // background reaches over the next one's line only.
    auto bytes = test::dialogTemplate(kDlgStyle, "Lines", 10, 10, 200, 80,
                                      {
                                          {"STATIC", "IIIIIIIIIIIIIIIIIIII", 11, SS_LEFT, 10, 10, 150, 15},
                                          {"STATIC", "IIIIIIIIIIIIIIIIIIII", 12, SS_LEFT, 10, 18, 150, 15},
                                          {"STATIC", "IIIIIIIIIIIIIIIIIIII", 13, SS_LEFT, 10, 26, 150, 15},
                                          {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 50, 40, 14},
                                          {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 60, 50, 40, 14},
                                      });
    HWND dlg = CreateDialogIndirectParam(programInstance(), bytes.data(), bytes.size(), HWND{}, plainDialogProc, 0);
    ASSERT_TRUE(dlg);
    test::pump();
    // Tab follows the same order as the painting.
    EXPECT_EQ(GetNextDlgTabItem(dlg, GetDlgItem(dlg, IDOK), FALSE), GetDlgItem(dlg, IDCANCEL));
    for (int id : {11, 12, 13}) {
        RECT r;
        GetWindowRect(GetDlgItem(dlg, id), &r);
        // The line's own height (the top half of the label's box).
        int lineBottom = r.top + (r.bottom - r.top) / 2;
        EXPECT_GT(darkIn(r.left, r.top, r.right, lineBottom), 20) << id;
    }
}

TEST_F(WindowLook, LabelsSizedForTheSmallSansFaceHoldTheirText) {
    // Label widths as such dialogs were laid out: each just wider than its
    // text in that face.
    struct Case {
        const char* text;
        int16_t cx;
    };
    const Case cases[] = {{"Password:", 33}, {"New Password:", 51}, {"Old Password:", 48}, {"Hint:", 17}};
    std::vector<test::TemplateItem> items;
    WORD id = 100;
    int16_t y = 10;
    for (const Case& c : cases) {
        items.push_back({"STATIC", c.text, id++, SS_LEFT, 10, y, c.cx, 8});
        y += 12;
    }
    auto bytes = test::dialogTemplate(kDlgStyle, "Labels", 10, 10, 160, 80, items);
    HWND dlg = CreateDialogIndirectParam(programInstance(), bytes.data(), bytes.size(), HWND{}, plainDialogProc, 0);
    ASSERT_TRUE(dlg);
    // The base units stay those of the face: 6 by 13 at 8 points.
    RECT unit{0, 0, 4, 8};
    MapDialogRect(dlg, &unit);
    EXPECT_EQ(unit.right, 6);
    EXPECT_EQ(unit.bottom, 13);
    id = 100;
    for (const Case& c : cases) {
        HWND label = GetDlgItem(dlg, id++);
        RECT r;
        GetClientRect(label, &r);
        HDC dc = GetDC(label);
        SelectObject(dc, HFONT{static_cast<WORD>(SendMessage(label, WM_GETFONT, 0, 0))});
        SIZE size;
        GetTextExtentPoint(dc, c.text, static_cast<int>(std::strlen(c.text)), &size);
        ReleaseDC(label, dc);
        EXPECT_LE(size.cx, r.right) << c.text;
    }
}

TEST_F(WindowLook, UpdateWindowPaintsTheWindowAndItsChildrenAtOnce) {
    HWND parent = CreateWindow("LookTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, HWND{}, HMENU{},
                               programInstance(), nullptr);
    HWND child = CreateWindow("LookTest", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, parent, HMENU{1},
                              programInstance(), nullptr);
    test::pump();
    seen.clear();
    InvalidateRect(parent, nullptr, TRUE);
    ASSERT_TRUE(UpdateWindow(parent));
    std::vector<HWND> painted;
    for (const MSG& m : seen)
        if (m.message == WM_PAINT) painted.push_back(m.hwnd);
    EXPECT_EQ(painted, (std::vector<HWND>{parent, child}));
    // Nothing left to paint: a second call sends nothing.
    seen.clear();
    UpdateWindow(parent);
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(UpdateWindow(HWND{0x7777}));
}

TEST_F(WindowLook, DoubleClicksOnTheFrameArriveWithoutTheClassAskingForThem) {
    HWND w = CreateWindow("LookTest", "Title", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 100, 100, 300, 200,
                          HWND{}, HMENU{}, programInstance(), nullptr);
    test::pump();
    RECT r;
    GetWindowRect(w, &r);
    int capY = r.top + GetSystemMetrics(SM_CYCAPTION) / 2 + 2;
    seen.clear();
    test::pushMouseClick(200, capY);
    test::pushMouseClick(200, capY);
    // In the client area the class (without CS_DBLCLKS) gets two plain clicks.
    test::pushMouseClick(200, 200);
    test::pushMouseClick(200, 200);
    test::pump();
    int ncDouble = 0, clientDown = 0, clientDouble = 0;
    for (const MSG& m : seen) {
        if (m.message == WM_NCLBUTTONDBLCLK && m.wParam == HTCAPTION) ++ncDouble;
        if (m.message == WM_LBUTTONDOWN) ++clientDown;
        if (m.message == WM_LBUTTONDBLCLK) ++clientDouble;
    }
    EXPECT_EQ(ncDouble, 1);
    EXPECT_EQ(clientDown, 2);
    EXPECT_EQ(clientDouble, 0);
}

}  // namespace
