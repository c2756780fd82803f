// Combo boxes: the list dropped by a click, by Alt+Down and by F4, choosing
// by mouse and keys, the edit field's notifications, owner-drawn items.
#include <map>

#include "platform/win16/tests/controls_fixture.h"

using namespace controls_test;

namespace {

struct Combo : ControlsTest {
    HWND combo;
    void build(DWORD style) {
        combo = make("COMBOBOX", style, 20, 20, 150, 120, 50);
        for (const char* s : {"red", "green", "blue", "cyan"}) send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        test::pump();
        notes().clear();
    }
    LRESULT send(UINT m, WPARAM w = 0, LPARAM l = 0) { return SendMessage(combo, m, w, l); }
    RECT field() {
        RECT r;
        GetWindowRect(combo, &r);
        return r;
    }
    // A point on an item of the dropped list, which lies just below the field.
    POINT itemPoint(int i) {
        int ih = static_cast<int>(send(CB_GETITEMHEIGHT));
        return POINT{field().left + 30, field().bottom + 1 + i * ih + ih / 2};
    }
    void click(POINT p) {
        test::pushMouseClick(p.x, p.y);
        test::pump();
    }
};

TEST_F(Combo, ClickDropsTheListAndAClickOnAnItemChoosesIt) {
    build(CBS_DROPDOWNLIST);
    EXPECT_LT(field().bottom - field().top, 40);  // only the field; the list drops below it
    click(POINT{field().right - 5, field().top + 5});
    EXPECT_TRUE(send(CB_GETDROPPEDSTATE));
    click(itemPoint(2));
    EXPECT_FALSE(send(CB_GETDROPPEDSTATE));
    EXPECT_EQ(send(CB_GETCURSEL), 2);
    EXPECT_EQ(text(combo), "blue");
    EXPECT_EQ(codesFrom(combo), (std::vector<WORD>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE, CBN_CLOSEUP}));
    EXPECT_EQ(GetCapture(), HWND{});
    // A click elsewhere closes the list and keeps the choice.
    click(POINT{field().left + 10, field().top + 5});
    EXPECT_TRUE(send(CB_GETDROPPEDSTATE));
    click(POINT{400, 400});
    EXPECT_FALSE(send(CB_GETDROPPEDSTATE));
    EXPECT_EQ(send(CB_GETCURSEL), 2);
}

TEST_F(Combo, KeysDropMoveAndClose) {
    build(CBS_DROPDOWNLIST);
    SetFocus(combo);
    key(kDown);  // closed: the next item is chosen at once
    EXPECT_EQ(send(CB_GETCURSEL), 0);
    key(kDown, host::ModAlt);
    EXPECT_TRUE(send(CB_GETDROPPEDSTATE));
    key(kDown);
    key(kDown);
    EXPECT_EQ(send(CB_GETCURSEL), 2);
    key(kEnter);
    EXPECT_FALSE(send(CB_GETDROPPEDSTATE));
    key(kF4);
    EXPECT_TRUE(send(CB_GETDROPPEDSTATE));
    key(kF4);
    EXPECT_FALSE(send(CB_GETDROPPEDSTATE));
    key(scanOfLetter('c'));  // the first letter
    EXPECT_EQ(send(CB_GETCURSEL), 3);
    EXPECT_EQ(countOf(combo, CBN_SELCHANGE), 4);
    EXPECT_EQ(countOf(combo, CBN_DROPDOWN), 2);
    EXPECT_EQ(countOf(combo, CBN_CLOSEUP), 2);
}

TEST_F(Combo, DropDownFieldEditsAndFollowsTheList) {
    build(CBS_DROPDOWN | CBS_AUTOHSCROLL);
    send(CB_SETCURSEL, 1);
    EXPECT_EQ(text(combo), "green");
    EXPECT_TRUE(codesFrom(combo).empty());  // set by the program: no notification
    SetFocus(combo);
    EXPECT_EQ(send(CB_GETEDITSEL), MAKELONG(0, 5));  // the focus selects the field's text
    send(CB_LIMITTEXT, 3);
    type("abcd");
    EXPECT_EQ(text(combo), "abc");
    EXPECT_EQ(countOf(combo, CBN_EDITCHANGE), 3);
    key(kDown, host::ModAlt);  // from the field
    EXPECT_TRUE(send(CB_GETDROPPEDSTATE));
    click(itemPoint(3));
    EXPECT_EQ(text(combo), "cyan");
    EXPECT_EQ(send(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("BLUE")), 2);
    EXPECT_EQ(send(CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("re")), 0);
    EXPECT_EQ(text(combo), "red");
}

TEST_F(Combo, SimpleComboShowsItsListBelowTheField) {
    build(CBS_SIMPLE);
    RECT r = field();
    EXPECT_EQ(r.bottom - r.top, 120);
    int ih = static_cast<int>(send(CB_GETITEMHEIGHT));
    int top = r.top + ih + 6 - 1;  // the list's border overlaps the field's
    click(POINT{r.left + 20, top + 1 + ih + ih / 2});
    EXPECT_EQ(send(CB_GETCURSEL), 1);
    EXPECT_EQ(text(combo), "green");
    EXPECT_EQ(countOf(combo, CBN_SELCHANGE), 1);
}

TEST_F(Combo, OwnerDrawnItemsAreMeasuredAndDrawnByTheParent) {
    drawn().clear();
    combo = make("COMBOBOX", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 20, 20, 150, 120, 51);
    for (DWORD d : {11u, 22u, 33u}) send(CB_ADDSTRING, 0, static_cast<LPARAM>(d));
    EXPECT_EQ(send(CB_GETITEMHEIGHT), 20);  // as the parent measured
    send(CB_SETCURSEL, 1);
    test::pump();
    ASSERT_FALSE(drawn().empty());
    const DRAWITEMSTRUCT& field = drawn().back();
    EXPECT_EQ(field.CtlType, ODT_COMBOBOX);
    EXPECT_EQ(field.CtlID, 51u);
    EXPECT_EQ(field.itemID, 1u);
    EXPECT_EQ(field.itemData, 22u);
    EXPECT_EQ(field.hwndItem, combo);
    drawn().clear();
    send(CB_SHOWDROPDOWN, TRUE);
    test::pump();
    // The dropped list's rows, each with its data, the chosen one selected.
    std::map<UINT, DRAWITEMSTRUCT> rows;
    for (const auto& d : drawn())
        if (d.rcItem.left == 0 && d.rcItem.bottom - d.rcItem.top == 20) rows[d.itemID] = d;
    ASSERT_EQ(rows.size(), 3u);
    for (UINT i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].itemData, 11u * (i + 1));
        EXPECT_EQ(rows[i].rcItem.top, static_cast<int>(i) * 20);
        EXPECT_EQ((rows[i].itemState & ODS_SELECTED) != 0, i == 1);
        EXPECT_EQ(rows[i].CtlType, ODT_COMBOBOX);
    }
    send(CB_SHOWDROPDOWN, FALSE);
}

}  // namespace
