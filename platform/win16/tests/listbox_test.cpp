// List boxes: the item messages and their errors, sorting, choosing by
// mouse and keys with notifications, and the scroll bar.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/win16/tests/controls_fixture.h"

using namespace controls_test;

namespace {

// Drives list box windows with messages, mouse clicks and keys, and checks the replies, the
// selection and what the parent is told. The build method makes the box, adds the items, pumps the
// waiting messages and clears the notes, so later checks see only what the test itself causes.
// Mouse clicks are queued and take effect when test::pump runs. The state is then read back with
// list box messages, while notes and drawn hold what reached the parent.
struct ListBox : ControlsTest {
    HWND list;
    void build(DWORD style, std::initializer_list<const char*> items, int height = 100) {
        list = make("LISTBOX", WS_BORDER | style, 20, 20, 150, height, 30);
        for (const char* s : items) add(s);
        test::pump();
        notes().clear();
    }
    LRESULT send(UINT m, WPARAM w = 0, LPARAM l = 0) { return SendMessage(list, m, w, l); }
    LRESULT add(const char* s) { return send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s)); }
    std::string item(int i) {
        char buf[256] = {};
        send(LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
        return buf;
    }
    std::vector<std::string> items() {
        std::vector<std::string> out;
        for (int i = 0; i < send(LB_GETCOUNT); ++i) out.push_back(item(i));
        return out;
    }
    int itemHeight() { return static_cast<int>(send(LB_GETITEMHEIGHT)); }
    // Screen point of an item's row.
    POINT rowPoint(int row) {
        RECT r;
        GetWindowRect(list, &r);
        // The 1 steps over the top border, and half a row more lands in the middle of the row.
        // Rows count from the top of the view, so a row equals an item index only while the box is
        // not scrolled.
        return POINT{r.left + 20, r.top + 1 + row * itemHeight() + itemHeight() / 2};
    }
};

TEST_F(ListBox, SortedAddsFindAndSelectStrings) {
    build(LBS_SORT | LBS_NOTIFY, {"pear", "Apple", "fig", "apricot", "Banana"});
    // Sorting ignores case; by character code "Banana" would come before "apricot".
    EXPECT_EQ(items(), (std::vector<std::string>{"Apple", "apricot", "Banana", "fig", "pear"}));
    struct Case {
        UINT msg;
        int start;
        const char* text;
        int want;
    } cases[] = {
        {LB_FINDSTRING, -1, "AP", 0},          // prefix, any case
        {LB_FINDSTRING, 0, "ap", 1},           // after the start
        {LB_FINDSTRING, 1, "ap", 0},           // wraps round
        {LB_FINDSTRING, -1, "kiwi", LB_ERR},
        {LB_FINDSTRINGEXACT, -1, "FIG", 3},
        {LB_FINDSTRINGEXACT, -1, "fi", LB_ERR},
    };
    for (const Case& c : cases)
        EXPECT_EQ(send(c.msg, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(c.text)), c.want) << c.text;
    EXPECT_EQ(send(LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("ban")), 2);
    EXPECT_EQ(send(LB_GETCURSEL), 2);
    EXPECT_TRUE(notes().empty());  // set by the program: no notification
}

TEST_F(ListBox, InsertDeleteAndTheSelectionFollowing) {
    build(0, {"a", "b", "c"});
    send(LB_SETCURSEL, 1);
    EXPECT_EQ(send(LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("first")), 0);
    // The selection stays with its item: inserting in front of "b" moves it from 1 to 2.
    EXPECT_EQ(send(LB_GETCURSEL), 2);
    // Index -1 appends, while 9, beyond the end of the list, is an error.
    EXPECT_EQ(send(LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("last")), 4);
    EXPECT_EQ(send(LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("x")), LB_ERR);
    // The reply is the number of items left, 5 - 1 = 4.
    EXPECT_EQ(send(LB_DELETESTRING, 0), 4);
    EXPECT_EQ(send(LB_GETCURSEL), 1);
    EXPECT_EQ(send(LB_DELETESTRING, 1), 3);
    // Deleting the selected item leaves nothing selected; the selection does not pass to a
    // neighbour.
    EXPECT_EQ(send(LB_GETCURSEL), LB_ERR);
    // Three items remain, so the index 3 used below is the first one past the end.
    EXPECT_EQ(items(), (std::vector<std::string>{"a", "c", "last"}));
    // Indexes out of range are errors, never reads past the items.
    for (UINT m : {LB_DELETESTRING, LB_GETTEXTLEN, LB_GETITEMDATA, LB_SETCURSEL, LB_GETSEL, LB_SETTOPINDEX})
        EXPECT_EQ(send(m, 3), LB_ERR) << m;
    EXPECT_EQ(send(LB_SETITEMDATA, 2, 0x12345678), LB_OKAY);
    EXPECT_EQ(send(LB_GETITEMDATA, 2), 0x12345678);
    EXPECT_EQ(send(LB_GETTEXTLEN, 2), 4);
    send(LB_RESETCONTENT);
    EXPECT_EQ(send(LB_GETCOUNT), 0);
    EXPECT_EQ(send(LB_GETCURSEL), LB_ERR);
}

TEST_F(ListBox, ClicksAndDoubleClicksNotify) {
    build(LBS_NOTIFY, {"zero", "one", "two"});
    POINT p = rowPoint(1);
    test::pushMouseClick(p.x, p.y);
    test::pump();
    EXPECT_EQ(send(LB_GETCURSEL), 1);
    EXPECT_EQ(GetFocus(), list);
    test::pushMouseClick(p.x, p.y);  // the second click of a double click
    test::pump();
    // The notes were not cleared between the clicks, so this is the whole sequence. The second
    // click leaves the selection where it was and adds only LBN_DBLCLK.
    EXPECT_EQ(codesFrom(list), (std::vector<WORD>{LBN_SETFOCUS, LBN_SELCHANGE, LBN_DBLCLK}));
    ASSERT_FALSE(notes().empty());
    // For these notifications wParam is the control id that build passed, 30.
    EXPECT_EQ(notes()[0].wParam, 30u);
}

TEST_F(ListBox, KeysMoveTheSelection) {
    build(LBS_NOTIFY, {"alpha", "beta", "gamma", "delta", "bravo"});
    SetFocus(list);
    notes().clear();
    // Each step starts where the last one ended. With nothing selected, the first Down picks item
    // 0. A letter goes to the next item that begins with it: from 0 to beta at 1, then bravo at 4,
    // then round to 1 again.
    struct Step {
        uint16_t scan;
        int want;
    } steps[] = {{kDown, 0}, {kDown, 1}, {kEnd, 4}, {kUp, 3}, {kHome, 0},
                 {scanOfLetter('b'), 1}, {scanOfLetter('b'), 4}, {scanOfLetter('b'), 1}, {kPgDn, 4}};
    for (const Step& s : steps) {
        key(s.scan);
        EXPECT_EQ(send(LB_GETCURSEL), s.want) << s.scan;
    }
    // All nine steps land on a different item from the one before, so each must notify once.
    EXPECT_EQ(countOf(list, LBN_SELCHANGE), 9);
}

TEST_F(ListBox, NoNotificationsWithoutTheStyle) {
    build(0, {"a", "b"});
    POINT p = rowPoint(1);
    test::pushMouseClick(p.x, p.y);
    test::pump();
    EXPECT_EQ(send(LB_GETCURSEL), 1);
    EXPECT_TRUE(codesFrom(list).empty());
}

TEST_F(ListBox, ScrollBarComesWithMoreItemsThanRows) {
    // The borders take one pixel on each side, leaving a client area 148 wide and 160 high.
    build(WS_VSCROLL | LBS_NOTIFY, {"1", "2"}, 10 * 16 + 2);
    RECT c;
    GetClientRect(list, &c);
    EXPECT_EQ(c.right, 148);  // nothing to scroll: no bar
    for (int i = 3; i <= 30; ++i) add(std::to_string(i).c_str());
    GetClientRect(list, &c);
    EXPECT_EQ(c.right, 148 - 16);
    int rows = c.bottom / itemHeight();
    int lo = 0, hi = 0;
    GetScrollRange(list, SB_VERT, &lo, &hi);
    // The range ends at the last possible top item, not at the last item; with 10 rows, for
    // example, that is 30 - 10 = 20.
    EXPECT_EQ(hi, 30 - rows);
    send(LB_SETCURSEL, 29);
    // Selecting the last item scrolls just far enough to show it in the bottom row.
    EXPECT_EQ(send(LB_GETTOPINDEX), 30 - rows);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 30 - rows);
    // The bar's up arrow scrolls one row.
    RECT w;
    GetWindowRect(list, &w);
    // The point is measured from the window's top right corner and falls inside the arrow, as the
    // bar is 16 wide.
    test::pushMouseClick(w.right - 8, w.top + 5);
    test::pump();
    EXPECT_EQ(send(LB_GETTOPINDEX), 30 - rows - 1);
    send(LB_RESETCONTENT);
    GetClientRect(list, &c);
    EXPECT_EQ(c.right, 148);
}

TEST_F(ListBox, OwnerDrawnItemsGoToTheParent) {
    build(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, {"one", "two"});
    EXPECT_EQ(itemHeight(), 20);  // as the parent measured
    EXPECT_EQ(item(1), "two");     // the strings are kept all the same
    send(LB_SETITEMDATA, 1, 77);
    send(LB_SETCURSEL, 1);
    // Earlier drawing is forgotten here, so the next pump records one pass with one entry per
    // item, in row order.
    drawn().clear();
    test::pump();
    ASSERT_EQ(drawn().size(), 2u);
    const DRAWITEMSTRUCT& d = drawn()[1];
    EXPECT_EQ(d.CtlType, ODT_LISTBOX);
    EXPECT_EQ(d.CtlID, 30u);
    EXPECT_EQ(d.itemID, 1u);
    EXPECT_EQ(d.itemData, 77u);
    EXPECT_EQ(d.hwndItem, list);
    EXPECT_TRUE(d.itemState & ODS_SELECTED);
    // The second row begins one measured height down, at 20.
    EXPECT_EQ(d.rcItem.top, 20);
    EXPECT_FALSE(drawn()[0].itemState & ODS_SELECTED);
}

TEST_F(ListBox, SetFontChangesTheRows) {
    build(0, {"a", "b"});
    int before = itemHeight();
    HFONT big = CreateFont(32, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH, "Arial");
    send(WM_SETFONT, big.value, TRUE);
    EXPECT_EQ(send(WM_GETFONT), big.value);
    EXPECT_GT(itemHeight(), before);
    DeleteObject(big);
}

TEST_F(ListBox, DirListsTheFilesOfTheProgramsRoots) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("lbdir_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "user" / "SAVES");
    fs::create_directories(root / "data");
    // The files are split over the two roots, so a listing has to merge both.
    for (const char* f : {"user/GAME1.SAV", "data/GAME2.SAV", "data/README.TXT", "user/SAVES/OLD.SAV"})
        std::ofstream(root / f) << "x";
    setFileRoots((root / "data").string(), (root / "user").string());
    build(LBS_SORT, {});
    // The reply is the index of the last name, 1 for two files, and not their count.
    EXPECT_EQ(send(LB_DIR, DDL_READWRITE, reinterpret_cast<LPARAM>("*.sav")), 1);
    EXPECT_EQ(items(), (std::vector<std::string>{"game1.sav", "game2.sav"}));
    send(LB_RESETCONTENT);
    // DDL_EXCLUSIVE leaves out ordinary files, so only the drive and the directory appear, in
    // brackets.
    send(LB_DIR, DDL_DIRECTORY | DDL_EXCLUSIVE | DDL_DRIVES, reinterpret_cast<LPARAM>("*.*"));
    EXPECT_EQ(items(), (std::vector<std::string>{"[-c-]", "[saves]"}));
    send(LB_RESETCONTENT);
    // A directory in the pattern chooses where to look but is not part of the names listed.
    send(LB_DIR, 0, reinterpret_cast<LPARAM>("saves\\*.*"));
    EXPECT_EQ(items(), std::vector<std::string>{"old.sav"});
    // Nothing outside the roots can be listed.
    for (const char* bad : {"..\\..\\*.*", "d:\\*.*", "\\..\\*.*"})
        EXPECT_EQ(send(LB_DIR, 0, reinterpret_cast<LPARAM>(bad)), LB_ERR) << bad;
    fs::remove_all(root);
}

}  // namespace
