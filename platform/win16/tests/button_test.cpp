// Buttons and statics in a dialog: how each kind looks (a golden picture),
// what clicks do to their checks, owner drawing, the colours a dialog
// procedure hands out, and static text and icons.
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/testing/golden.h"
#include "platform/win16/dialog.h"
#include "platform/win16/testing.h"
#include "platform/win16/tests/dialog_bytes.h"
#include "platform/win16/windows.h"

using namespace win16;

namespace {

// Creates a dialog from a template in memory, drives it with scripted mouse events and direct
// messages, and checks both its state and the pixels it paints. The Controls fixture builds the
// dialog anew for each test, and everyKindProc records the colour requests, draw requests and
// commands it receives in the global `seen`, which the tests read and clear. Pushed input takes
// effect only in test::pump, so a pump has to come between an event and the check of its result.
constexpr DWORD kDlgStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// Controls the tests look up need an id of their own; the rest of the statics and the group box
// share 0.
constexpr int kOwnerDrawn = 30, kYellowText = 40, kLabel = 41, kIcon = 42;

// Order matters here: WS_GROUP starts a group that runs to the next control with that style, so
// radio buttons 20 and 21 exclude each other while 22 stands alone. The icon is given no size
// because it takes one from its icon. Moving or adding a control also changes the golden picture.
std::vector<uint8_t> everyKindTemplate() {
    return test::dialogTemplate(
        kDlgStyle, "Every Control", 10, 10, 250, 160,
        {
            {"BUTTON", "Options", 0, BS_GROUPBOX, 6, 4, 110, 70},
            {"BUTTON", "&Checked", 10, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 12, 16, 90, 10},
            {"BUTTON", "Unchecked", 11, BS_CHECKBOX | WS_TABSTOP, 12, 28, 90, 10},
            {"BUTTON", "Third state", 12, BS_AUTO3STATE | WS_TABSTOP, 12, 40, 90, 10},
            {"BUTTON", "Left text", 13, BS_AUTOCHECKBOX | BS_LEFTTEXT | WS_TABSTOP, 12, 52, 90, 10},
            {"BUTTON", "Radio one", 20, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 124, 8, 80, 10},
            {"BUTTON", "Radio two", 21, BS_AUTORADIOBUTTON, 124, 20, 80, 10},
            {"BUTTON", "Other group", 22, BS_AUTORADIOBUTTON | WS_GROUP, 124, 32, 80, 10},
            {"STATIC", "Left text that wraps onto a second line", 0, SS_LEFT, 124, 46, 70, 18},
            {"STATIC", "Centre", 0, SS_CENTER, 124, 66, 70, 8},
            {"STATIC", "Right", 0, SS_RIGHT, 124, 76, 70, 8},
            {"STATIC", "No &prefix", 0, SS_NOPREFIX | SS_LEFTNOWORDWRAP, 6, 78, 70, 8},
            {"STATIC", "Yellow", kYellowText, SS_LEFT, 6, 90, 40, 8},
            {"STATIC", "Greyed", kLabel, SS_LEFT | WS_DISABLED, 50, 90, 40, 8},
            {"STATIC", "", 0, SS_BLACKFRAME, 208, 8, 18, 20},
            {"STATIC", "", 0, SS_GRAYRECT, 228, 8, 18, 20},
            {"STATIC", "", 0, SS_BLACKRECT, 208, 32, 38, 8},
            {"STATIC", "#32515", kIcon, SS_ICON, 214, 44, 0, 0},
            {"BUTTON", "", kOwnerDrawn, BS_OWNERDRAW, 96, 90, 30, 14},
            {"BUTTON", "Disabled", 3, BS_PUSHBUTTON | WS_DISABLED, 136, 90, 50, 14},
            {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 30, 130, 50, 14},
            {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 100, 130, 50, 14},
        });
}

// What the dialog procedure was asked since the record was last cleared.
struct Seen {
    // Copies, because the structure behind the message's pointer is only good while the message is
    // handled.
    std::vector<DRAWITEMSTRUCT> drawn;
    std::vector<UINT> ctlColors;
    // The control's id and its notification code, in the order they arrived.
    std::vector<std::pair<int, int>> commands;
    // Made once in SetUp and handed out at each request, so the procedure creates no new brush for
    // every paint.
    HBRUSH yellow;
};
Seen seen;

// TRUE means handled and FALSE leaves the default, except for WM_CTLCOLOR, where the result is
// itself the brush to use.
BOOL everyKindProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_INITDIALOG:
            CheckDlgButton(h, 10, 1);
            CheckDlgButton(h, 12, 2);
            CheckRadioButton(h, 20, 21, 20);
            return TRUE;
        case WM_CTLCOLOR: {
            // In this message the high word of `l` is the kind of control and the low word its
            // window handle.
            const UINT type = HIWORD(static_cast<uintptr_t>(l));
            seen.ctlColors.push_back(type);
            if (type == CTLCOLOR_STATIC && HWND{LOWORD(static_cast<uintptr_t>(l))} == GetDlgItem(h, kYellowText)) {
                SetBkColor(HDC{static_cast<WORD>(w)}, RGB(255, 255, 0));
                // The static draws its text transparently over a client area filled with this
                // brush, so the brush is what makes it yellow.
                return static_cast<BOOL>(seen.yellow.value);
            }
            return FALSE;
        }
        case WM_DRAWITEM: {
            auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(l);
            seen.drawn.push_back(*d);
            FillRect(d->hDC, &d->rcItem, GetStockObject(BLACK_BRUSH));
            // Insetting by 3 on each side leaves a black border around the fill, which is blue
            // while the button is pressed and red otherwise.
            RECT in = d->rcItem;
            InflateRect(&in, -3, -3);
            HBRUSH red = CreateSolidBrush(d->itemState & ODS_SELECTED ? RGB(0, 0, 255) : RGB(255, 0, 0));
            FillRect(d->hDC, &in, red);
            // A new brush is made for each drawing and must be deleted here; the stock brush above
            // must not be.
            DeleteObject(red);
            return TRUE;
        }
        case WM_COMMAND:
            // `w` is the control's id, and the high word of `l` the notification code.
            seen.commands.push_back({static_cast<int>(w), HIWORD(static_cast<uintptr_t>(l))});
            return TRUE;
        default: return FALSE;
    }
}

// A fresh dialog for each test, already painted once when the test body starts.
struct Controls : ::testing::Test {
    std::vector<uint8_t> bytes = everyKindTemplate();
    HWND dlg;

    void SetUp() override {
        test::useVirtualBackend();
        // Cleared before the dialog exists, since the procedure starts recording as soon as
        // messages reach it. The brush must also be ready before the first colour request, and it
        // is created after the back end switch because that resets the layer.
        seen = Seen{};
        seen.yellow = CreateSolidBrush(RGB(255, 255, 0));
        dlg = CreateDialogIndirectParam(programInstance(), bytes.data(), bytes.size(), HWND{}, everyKindProc, 0);
        ASSERT_TRUE(dlg);
        // Paints the dialog, which fills `seen.drawn` and `seen.ctlColors` for tests that look at
        // them without any input.
        test::pump();
    }
    void TearDown() override { resetForTest(); }

    // In screen coordinates, the same ones that pushed mouse events and pixelAt use.
    POINT centreOf(int id) {
        RECT r;
        GetWindowRect(GetDlgItem(dlg, id), &r);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void click(int id) {
        POINT p = centreOf(id);
        test::pushMouseClick(p.x, p.y);
        test::pump();
    }
    // The screen is 640 pixels wide with one palette index per byte, so point (10, 2) is byte
    // 1290. The result is an index, not a colour.
    uint8_t pixelAt(POINT p) { return test::screen().pixels[static_cast<size_t>(p.y * 640 + p.x)]; }
};

TEST_F(Controls, GoldenDialogWithEveryKindOfButtonAndStatic) {
    const auto& s = test::screen();
    host::Image image{640, 480, {}};
    // Indices are turned into colours first, so the picture does not depend on where a colour sits
    // in the palette.
    for (uint8_t v : s.pixels) image.rgb.insert(image.rgb.end(), {s.palette[v].r, s.palette[v].g, s.palette[v].b});
    EXPECT_TRUE(host::testing::MatchesGolden(image, std::string(CLASSICS_TEST_DIR) + "/golden_dialog.png"));
}

TEST_F(Controls, OwnerDrawnButtonIsDrawnByItsParent) {
    // This request comes from the first paint in SetUp; no input has been sent yet.
    ASSERT_FALSE(seen.drawn.empty());
    const DRAWITEMSTRUCT& d = seen.drawn.back();
    EXPECT_EQ(d.CtlType, ODT_BUTTON);
    EXPECT_EQ(d.CtlID, static_cast<UINT>(kOwnerDrawn));
    EXPECT_EQ(d.itemAction, ODA_DRAWENTIRE);
    EXPECT_EQ(d.hwndItem, GetDlgItem(dlg, kOwnerDrawn));
    RECT client;
    GetClientRect(GetDlgItem(dlg, kOwnerDrawn), &client);
    EXPECT_EQ(d.rcItem.right, client.right);
    EXPECT_EQ(d.rcItem.bottom, client.bottom);
    // Pressed, it is drawn selected; released over it, it is clicked.
    POINT p = centreOf(kOwnerDrawn);
    // Emptied so that the last entry can only come from the press that follows.
    seen.drawn.clear();
    host::Event e;
    e.type = host::EventType::MouseDown;
    e.x = p.x, e.y = p.y;
    e.button = host::ButtonLeft;
    test::pushEvent(e);
    // Press and release are pumped apart so that the pressed state can be seen before the release
    // ends it.
    test::pump();
    ASSERT_FALSE(seen.drawn.empty());
    EXPECT_TRUE(seen.drawn.back().itemState & ODS_SELECTED);
    EXPECT_EQ(seen.drawn.back().itemAction, ODA_SELECT);
    // The event is reused and keeps its position, so the release falls on the button.
    e.type = host::EventType::MouseUp;
    test::pushEvent(e);
    test::pump();
    EXPECT_FALSE(seen.drawn.back().itemState & ODS_SELECTED);
    EXPECT_EQ(seen.commands.back(), std::make_pair(kOwnerDrawn, static_cast<int>(BN_CLICKED)));
}

TEST_F(Controls, ClicksChangeTheChecksOfTheAutoForms) {
    struct Case {
        int id;
        UINT before, after;
    };
    // The rows build on each other and must stay in this order: box 10 starts checked from
    // WM_INITDIALOG, the first click clears it and the second sets it again.
    const Case cases[] = {
        {10, 1, 0},  // auto check box: off
        {10, 0, 1},  // and on again
        {11, 0, 0},  // a plain check box leaves its check to the program
        {12, 2, 0},  // the three-state box cycles 2, 0, 1
        {12, 0, 1},
        {21, 0, 1},  // a radio button of the group
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsDlgButtonChecked(dlg, c.id), c.before) << c.id;
        seen.commands.clear();
        click(c.id);
        EXPECT_EQ(IsDlgButtonChecked(dlg, c.id), c.after) << c.id;
        // Asserted, not just expected, because the next line reads the first entry.
        ASSERT_EQ(seen.commands.size(), 1u) << c.id;
        EXPECT_EQ(seen.commands[0], std::make_pair(c.id, static_cast<int>(BN_CLICKED)));
    }
    // Choosing "Radio two" put out "Radio one" but not the radio of the next group.
    CheckDlgButton(dlg, 22, 1);
    // Button 22 was checked just before, so a click that cleared radios beyond its own group would
    // show up below.
    click(20);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 20), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 21), 0u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 22), 1u);
    // A disabled button and a group box do nothing; a press dragged off is no click.
    seen.commands.clear();
    click(3);
    POINT p = centreOf(10);
    host::Event e;
    e.type = host::EventType::MouseDown;
    e.x = p.x, e.y = p.y;
    e.button = host::ButtonLeft;
    test::pushEvent(e);
    e.type = host::EventType::MouseMove;
    // Far enough right to leave the check box; the release reuses this position, and all three
    // events are handled by the single pump.
    e.x = p.x + 300;
    test::pushEvent(e);
    e.type = host::EventType::MouseUp;
    test::pushEvent(e);
    test::pump();
    EXPECT_TRUE(seen.commands.empty());
    EXPECT_EQ(IsDlgButtonChecked(dlg, 10), 1u);
    // A double click: a check box takes it as a second click, a radio button tells of it.
    for (int id : {11, 21}) {
        seen.commands.clear();
        POINT q = centreOf(id);
        test::pushMouseClick(q.x, q.y);
        test::pushMouseClick(q.x, q.y);
        test::pump();
        // Both clicks are due at the same virtual time and place, so the second counts as a double
        // click.
        const int second = id == 11 ? BN_CLICKED : BN_DOUBLECLICKED;
        EXPECT_EQ(seen.commands, (std::vector<std::pair<int, int>>{{id, BN_CLICKED}, {id, second}})) << id;
    }
    // Only the three-state boxes take the third state; push buttons have none.
    CheckDlgButton(dlg, 10, 2);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 10), 1u);
    CheckDlgButton(dlg, IDOK, 1);
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDOK), 0u);
    // The clicks above left this box at 1; the mask removes the state bits that are not about the
    // check.
    EXPECT_EQ(SendDlgItemMessage(dlg, 12, BM_GETSTATE, 0, 0) & BST_CHECKMASK, 1);
}

TEST_F(Controls, DialogProcedureColoursItsStaticsAndDialog) {
    // Each kind must have asked for its colour at least once, which the first paint already brings
    // about.
    for (UINT type : {CTLCOLOR_DLG, CTLCOLOR_STATIC, CTLCOLOR_BTN})
        EXPECT_NE(std::find(seen.ctlColors.begin(), seen.ctlColors.end(), type), seen.ctlColors.end()) << type;
    // The yellow static is yellow behind its text; the dialog stays white.
    RECT r;
    GetWindowRect(GetDlgItem(dlg, kYellowText), &r);
    const auto& pal = test::screen().palette;
    // The right and bottom edges are exclusive, so this is the last pixel inside, in a corner
    // clear of the text.
    const uint8_t corner = pixelAt(POINT{r.right - 1, r.bottom - 1});
    EXPECT_EQ(pal[corner].r, 255);
    EXPECT_EQ(pal[corner].g, 255);
    EXPECT_EQ(pal[corner].b, 0);
    const uint8_t outside = pixelAt(POINT{r.right + 1, r.bottom + 2});
    // Yellow and white differ only in blue, so this one component tells them apart.
    EXPECT_EQ(pal[outside].b, 255);
}

TEST_F(Controls, StaticTextRedrawsAndIconsLoad) {
    HWND label = GetDlgItem(dlg, kLabel);
    RECT r;
    GetWindowRect(label, &r);
    // Counts the pixels in the label's rectangle whose red is not full. The white background gives
    // 0, while grey and black text both count.
    auto inkIn = [&] {
        int ink = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) ink += test::screen().palette[pixelAt(POINT{x, y})].r != 255;
        return ink;
    };
    const int before = inkIn();
    EXPECT_GT(before, 0);
    SetWindowText(label, "");
    test::pump();
    // No ink may remain: the static fills its background before drawing, which wipes out the old
    // text.
    EXPECT_EQ(inkIn(), 0);
    SetWindowText(label, "Back");
    test::pump();
    EXPECT_GT(inkIn(), 0);
    // The icon named by number came from the system's set, and sized the control.
    HWND icon = GetDlgItem(dlg, kIcon);
    EXPECT_NE(SendMessage(icon, STM_GETICON, 0, 0), 0);
    RECT ir;
    GetClientRect(icon, &ir);
    // The template gave the icon no size, so these 32 pixels come from the control resizing itself
    // when it was created.
    EXPECT_EQ(ir.right, 32);
    EXPECT_EQ(ir.bottom, 32);
    // A name that names nothing shows nothing and does no harm.
    SetWindowText(icon, "#");
    // Needs no pump: the icon is looked up while the text is being set, and only the repaint
    // waits.
    EXPECT_EQ(SendMessage(icon, STM_GETICON, 0, 0), 0);
    SetWindowText(icon, "NOSUCHICON");
    test::pump();
    EXPECT_EQ(SendMessage(icon, STM_GETICON, 0, 0), 0);
    // Fonts: every control got the dialog's font.
    const LRESULT font = SendMessage(dlg, WM_GETFONT, 0, 0);
    EXPECT_NE(font, 0);
    EXPECT_EQ(SendDlgItemMessage(dlg, kLabel, WM_GETFONT, 0, 0), font);
    EXPECT_EQ(SendDlgItemMessage(dlg, IDOK, WM_GETFONT, 0, 0), font);
}

}  // namespace

TEST_F(Controls, TheFocusedPushButtonLooksLikeTheDefault) {
    // The low four bits hold the button's type; the mask drops window styles such as WS_TABSTOP
    // that would upset the comparison.
    auto style = [&](int id) { return GetWindowLong(GetDlgItem(dlg, id), GWL_STYLE) & 0x0F; };
    EXPECT_EQ(style(IDOK), static_cast<LONG>(BS_DEFPUSHBUTTON));
    // Pressing Cancel gives it the focus, and with it the default's frame.
    SetFocus(GetDlgItem(dlg, IDCANCEL));
    // Checked without a pump, because the style has to change during SetFocus itself and not at
    // the next paint.
    EXPECT_EQ(style(IDCANCEL), static_cast<LONG>(BS_DEFPUSHBUTTON));
    EXPECT_EQ(style(IDOK), static_cast<LONG>(BS_PUSHBUTTON));
    // A click on a check box hands the frame back to OK.
    click(10);
    EXPECT_EQ(style(IDCANCEL), static_cast<LONG>(BS_PUSHBUTTON));
    EXPECT_EQ(style(IDOK), static_cast<LONG>(BS_DEFPUSHBUTTON));
}
