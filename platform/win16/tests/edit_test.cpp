// Edit controls: typing and editing by keys, selection, the text limit,
// password display, undo, the clipboard, multi-line wrap and scrolling.
#include <cstring>

#include "platform/win16/tests/controls_fixture.h"

using namespace controls_test;

namespace {

// Drives an EDIT control with synthetic keys, mouse events and messages, then checks its text, its
// selection and the notifications its parent recorded. The helpers work on the shared `edit`
// handle, so a test sets it first, through single() or by assigning the result of make(). Pushed
// mouse events take effect when the test pumps, while SendMessage results can be read at once.
// Expected notification counts start from the point where single() empties the record.
struct Edit : ControlsTest {
    HWND edit;
    // Leaves the control focused with an empty record: the notes are cleared last, so the
    // EN_SETFOCUS from SetFocus is not counted by the tests.
    void single(DWORD style = ES_AUTOHSCROLL) {
        edit = make("EDIT", WS_BORDER | style, 10, 10, 200, 24, 7);
        SetFocus(edit);
        test::pump();
        notes().clear();
    }
    LRESULT send(UINT m, WPARAM w = 0, LPARAM l = 0) { return SendMessage(edit, m, w, l); }
    // EM_GETSEL packs the start into the low word and the end into the high word, lower position
    // first, so the pair does not tell which end the caret is at.
    std::pair<int, int> sel() {
        auto r = static_cast<uintptr_t>(send(EM_GETSEL));
        return {LOWORD(r), HIWORD(r)};
    }
    // Returns "<busy>" when the clipboard cannot be opened and an empty string when there is no
    // text to lock. The text is copied before GlobalUnlock, since the pointer counts only while
    // the block is locked.
    static std::string clipboardText() {
        std::string s;
        if (!OpenClipboard(HWND{})) return "<busy>";
        HANDLE g = GetClipboardData(CF_TEXT);
        if (auto* p = static_cast<const char*>(GlobalLock(g))) {
            s = p;
            GlobalUnlock(g);
        }
        CloseClipboard();
        return s;
    }
};

TEST_F(Edit, TypingArrowsShiftSelectionBackspaceAndDelete) {
    single();
    type("abcdef");
    EXPECT_EQ(text(edit), "abcdef");
    key(kLeft);
    key(kLeft);
    key(kBack);
    EXPECT_EQ(text(edit), "abcef");
    EXPECT_EQ(sel(), std::make_pair(3, 3));
    key(kHome, host::ModShift);
    EXPECT_EQ(sel(), std::make_pair(0, 3));
    // Typing replaces the selected "abc" in one step, so it adds a single EN_CHANGE.
    type("x");
    EXPECT_EQ(text(edit), "xef");
    key(kHome);
    key(kDelete);
    EXPECT_EQ(text(edit), "ef");
    key(kEnd);
    key(kLeft, host::ModShift);
    key(kLeft, host::ModShift);
    EXPECT_EQ(sel(), std::make_pair(0, 2));
    key(kRight);  // collapses to the selection's end
    EXPECT_EQ(sel(), std::make_pair(2, 2));
    // Every change told the parent: EN_UPDATE then EN_CHANGE, id and window packed as Windows 3.1 does.
    ASSERT_FALSE(notes().empty());
    EXPECT_EQ(notes()[0].wParam, 7u);
    // Six typed letters, Backspace, the "x" over the selection and Delete make 9; moving the caret
    // or the selection adds none.
    EXPECT_EQ(countOf(edit, EN_CHANGE), 9);
    EXPECT_EQ(countOf(edit, EN_UPDATE), 9);
}

TEST_F(Edit, SetSelectionForms) {
    single();
    SetWindowText(edit, "hello");
    struct Case {
        WORD start, end;
        std::pair<int, int> want;
    } cases[] = {
        {0, 0xFFFF, {0, 5}},   // all
        {1, 3, {1, 3}},
        {4, 2, {2, 4}},        // reversed
        {2, 99, {2, 5}},       // past the end
        {0xFFFF, 0, {5, 5}},   // no selection: the caret stays at the end it had
    };
    // The cases run in order on one control, and the last depends on the one before it: {2, 99}
    // leaves the end at 5, which is where the start of 0xFFFF collapses the selection.
    for (const Case& c : cases) {
        send(EM_SETSEL, 0, MAKELPARAM(c.start, c.end));
        EXPECT_EQ(sel(), c.want) << c.start << "," << c.end;
    }
    send(EM_SETSEL, 0, MAKELPARAM(1, 4));
    // Characters 1 to 3, "ell", give way to "ipp".
    send(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("ipp"));
    EXPECT_EQ(text(edit), "hippo");
}

TEST_F(Edit, LimitStopsTypingAndTellsTheParent) {
    single();
    send(EM_LIMITTEXT, 5);
    type("abcdefg");
    EXPECT_EQ(text(edit), "abcde");
    // "f" and "g" are each refused with a notification of their own.
    EXPECT_EQ(countOf(edit, EN_MAXTEXT), 2);
    EXPECT_EQ(countOf(edit, EN_CHANGE), 5);
    // A replacement that fits the room a selection leaves goes in.
    send(EM_SETSEL, 0, MAKELPARAM(0, 2));
    // Five characters less the two selected leave room for two, so "XYZ" is cut to "XY".
    send(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("XYZ"));
    EXPECT_EQ(text(edit), "XYcde");
}

TEST_F(Edit, SingleLineWithoutAutoScrollHoldsOnlyWhatFits) {
    // Style 0 drops ES_AUTOHSCROLL, so the field's width limits the text. The bounds are loose
    // because the exact count depends on the font.
    single(0);
    type(std::string(60, 'w'));
    int len = GetWindowTextLength(edit);
    EXPECT_GT(len, 5);
    EXPECT_LT(len, 60);
    EXPECT_GE(countOf(edit, EN_MAXTEXT), 1);
}

TEST_F(Edit, PasswordShowsStarsAndIsNotCopied) {
    // The reference field: same size and left edge, no password style, holding three literal
    // stars.
    make("EDIT", WS_BORDER, 10, 100, 200, 24, 8, "***");
    single(ES_PASSWORD | ES_AUTOHSCROLL);
    type("abc");
    EXPECT_EQ(text(edit), "abc");
    // Taking the focus away keeps the caret out of the pixels compared below.
    SetFocus(parent);
    test::pump();
    // The field draws exactly as one holding the stars.
    EXPECT_EQ(block(10, 10, 200, 24), block(10, 100, 200, 24));
    send(EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    send(WM_COPY);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(send(EM_GETPASSWORDCHAR), '*');
}

TEST_F(Edit, UndoTakesBackATypedRunAndRedoes) {
    single();
    type("one");
    key(kSpace);
    type("two");
    EXPECT_TRUE(send(EM_CANUNDO));
    send(WM_UNDO);
    EXPECT_EQ(text(edit), "");
    // A second undo reverses the first, so the whole run returns.
    send(WM_UNDO);
    EXPECT_EQ(text(edit), "one two");
    send(EM_SETSEL, 0, MAKELPARAM(0, 4));
    key(kDelete);
    EXPECT_EQ(text(edit), "two");
    key(kBack, host::ModAlt);  // Alt+Backspace undoes too
    EXPECT_EQ(text(edit), "one two");
    // Undoing the deletion also selects the restored "one " again.
    EXPECT_EQ(sel(), std::make_pair(0, 4));
}

TEST_F(Edit, CutCopyPasteThroughTheClipboard) {
    single();
    SetWindowText(edit, "abcd");
    send(EM_SETSEL, 0, MAKELPARAM(1, 3));
    send(WM_CUT);
    EXPECT_EQ(text(edit), "ad");
    EXPECT_EQ(clipboardText(), "bc");
    send(EM_SETSEL, 0, MAKELPARAM(2, 2));
    key(scanOfLetter('v'), host::ModCtrl);
    EXPECT_EQ(text(edit), "adbc");
    send(EM_SETSEL, 0, MAKELPARAM(0, 1));
    key(0x152, host::ModCtrl);  // Ctrl+Insert copies
    EXPECT_EQ(clipboardText(), "a");
    send(EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    // WM_CLEAR deletes without copying, so the clipboard still holds the earlier "a".
    send(WM_CLEAR);
    EXPECT_EQ(text(edit), "");
    EXPECT_EQ(clipboardText(), "a");
}

TEST_F(Edit, PasteReadsNoFurtherThanTheBlockAndAnyLineBreak) {
    single();
    struct Case {
        std::vector<char> bytes;
        std::string want;
    } cases[] = {
        {{'w', 'x', 'y', 'z'}, "wxyz"},               // not terminated
        {{'a', 'b', '\r', '\n', 'c', 0}, "ab"},       // one line only
    };
    for (const Case& c : cases) {
        SetWindowText(edit, "");
        // The block is requested at exactly the size of the bytes, so the first case has no NUL to
        // stop at.
        HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(c.bytes.size()));
        std::memcpy(GlobalLock(g), c.bytes.data(), c.bytes.size());
        GlobalUnlock(g);
        ASSERT_TRUE(OpenClipboard(parent));
        EmptyClipboard();
        // The clipboard takes over the block, so the test does not free it. It must be closed
        // before WM_PASTE, because the control opens it itself.
        SetClipboardData(CF_TEXT, g);
        CloseClipboard();
        send(WM_PASTE);
        EXPECT_EQ(text(edit), c.want);
    }
}

TEST_F(Edit, ReadOnlyAndCaseStyles) {
    struct Case {
        DWORD style;
        std::string want;
    } cases[] = {{ES_READONLY, "keep"}, {ES_UPPERCASE, "keepAB"}, {ES_LOWERCASE, "keepab"}};
    // Shift+A and then a plain "b" give mixed-case input, "Ab", so each case style has a letter to
    // convert. The "keep" set by SetWindowText stays lower case even with ES_UPPERCASE.
    for (const Case& c : cases) {
        single(ES_AUTOHSCROLL | c.style);
        SetWindowText(edit, "keep");
        send(EM_SETSEL, 0, MAKELPARAM(4, 4));
        key(scanOfLetter('a'), host::ModShift);
        type("b");
        EXPECT_EQ(text(edit), c.want) << c.style;
        DestroyWindow(edit);
    }
}

TEST_F(Edit, DialogCodes) {
    single();
    EXPECT_EQ(send(WM_GETDLGCODE), LRESULT{DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS});
    HWND multi = make("EDIT", ES_MULTILINE | ES_WANTRETURN, 10, 100, 200, 100, 9);
    MSG enter;
    enter.message = WM_KEYDOWN;
    enter.wParam = VK_RETURN;
    MSG tab = enter;
    tab.wParam = VK_TAB;
    // lParam carries the message being asked about: ES_WANTRETURN makes the control claim Enter,
    // while Tab is left to the dialog.
    EXPECT_TRUE(SendMessage(multi, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(&enter)) & DLGC_WANTMESSAGE);
    EXPECT_FALSE(SendMessage(multi, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(&tab)) & DLGC_WANTMESSAGE);
}

TEST_F(Edit, MultiLineWrapsLinesAndScrolls) {
    edit = make("EDIT", WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 10, 10, 150, 70, 20);
    SetFocus(edit);
    std::string words;
    for (int i = 0; i < 30; ++i) words += "word ";
    SetWindowText(edit, words.c_str());
    test::pump();
    int lines = static_cast<int>(send(EM_GETLINECOUNT));
    EXPECT_GT(lines, 5);
    // Lines break after a space: each starts with a word.
    for (int i = 1; i < lines; ++i) {
        // EM_LINEINDEX turns a line into its first character's index, and EM_LINEFROMCHAR must
        // turn it back.
        auto at = static_cast<size_t>(send(EM_LINEINDEX, static_cast<WPARAM>(i)));
        EXPECT_EQ(words.substr(at, 4), "word") << i;
        EXPECT_EQ(send(EM_LINEFROMCHAR, at), i);
    }
    EXPECT_EQ(send(EM_LINEINDEX, static_cast<WPARAM>(lines)), -1);
    // The caret at the end brings the last line into view, and the bar follows.
    send(EM_SETSEL, 0, MAKELPARAM(0xFFFF - 1, 0xFFFF - 1));
    int first = static_cast<int>(send(EM_GETFIRSTVISIBLELINE));
    EXPECT_GT(first, 0);
    EXPECT_EQ(GetScrollPos(edit, SB_VERT), first);
    // The vertical count is a signed low word; negative values scroll towards the top.
    send(EM_LINESCROLL, 0, MAKELPARAM(static_cast<WORD>(-2), 0));
    EXPECT_EQ(send(EM_GETFIRSTVISIBLELINE), first - 2);
    // Enter starts a new line; Up goes back to the line above.
    key(kEnter);
    EXPECT_EQ(send(EM_GETLINECOUNT), lines + 1);
    EXPECT_EQ(words + "\r\n", text(edit));
    key(kUp);
    // An index of -1 asks for the caret's line. After Enter the last line is number `lines`,
    // counting from 0, so Up lands on `lines - 1`.
    EXPECT_EQ(send(EM_LINEFROMCHAR, static_cast<WPARAM>(-1)), lines - 1);
    // A click on the bar's down arrow scrolls one line.
    send(EM_LINESCROLL, 0, MAKELPARAM(static_cast<WORD>(-100), 0));
    // Scrolling back by 100 stops at the first line.
    EXPECT_EQ(send(EM_GETFIRSTVISIBLELINE), 0);
    RECT r;
    GetWindowRect(edit, &r);
    test::pushMouseClick(r.right - 8, r.bottom - 6);
    test::pump();
    EXPECT_EQ(send(EM_GETFIRSTVISIBLELINE), 1);
}

TEST_F(Edit, GetLineCopiesIntoTheSizeTheBufferGives) {
    edit = make("EDIT", ES_MULTILINE, 10, 10, 300, 100, 20);
    SetWindowText(edit, "first\r\nsecond line");
    char buf[8] = {};
    WORD room = 4;
    // EM_GETLINE reads the buffer's capacity from its first word, which the copied text then
    // overwrites.
    std::memcpy(buf, &room, sizeof room);
    EXPECT_EQ(send(EM_GETLINE, 1, reinterpret_cast<LPARAM>(buf)), 4);
    EXPECT_EQ(std::string(buf, 4), "seco");
    // This zero comes from the initialiser: four characters fill the stated room and nothing is
    // written past it.
    EXPECT_EQ(buf[4], 0);
    // EM_LINELENGTH takes a character index, not a line number; character 3 lies in "first", which
    // is 5 long.
    EXPECT_EQ(send(EM_LINELENGTH, 3), 5);
    EXPECT_EQ(send(EM_GETLINE, 7, reinterpret_cast<LPARAM>(buf)), 0);
}

TEST_F(Edit, MouseClickPlacesTheCaretAndDragSelects) {
    single();
    SetWindowText(edit, "abcdefgh");
    RECT r;
    GetWindowRect(edit, &r);
    test::pushMouseClick(r.left + 2, r.top + 10);
    test::pump();
    EXPECT_EQ(sel(), std::make_pair(0, 0));
    host::Event e;
    e.type = host::EventType::MouseDown;
    e.button = host::ButtonLeft;
    e.x = r.left + 2;
    e.y = r.top + 10;
    // Press, move and release reuse one event, so the button and the height stay the same
    // throughout the drag. It ends well past the "h", which selects all 8 characters.
    test::pushEvent(e);
    e.type = host::EventType::MouseMove;
    e.x = r.right - 5;
    test::pushEvent(e);
    e.type = host::EventType::MouseUp;
    test::pushEvent(e);
    test::pump();
    EXPECT_EQ(sel(), std::make_pair(0, 8));
    // The mouse capture must be gone once the button is up.
    EXPECT_EQ(GetCapture(), HWND{});
}

TEST_F(Edit, FocusNotificationsAndTheCaret) {
    single();
    HWND other = make("EDIT", WS_BORDER, 10, 100, 200, 24, 8);
    SetFocus(other);
    SetFocus(edit);
    EXPECT_EQ(codesFrom(edit), (std::vector<WORD>{EN_KILLFOCUS, EN_SETFOCUS}));
    SetWindowText(edit, "abc");
    send(EM_SETSEL, 0, MAKELPARAM(3, 3));
    POINT caret;
    GetCaretPos(&caret);
    SIZE s;
    HDC dc = GetDC(edit);
    GetTextExtentPoint(dc, "abc", 3, &s);
    ReleaseDC(edit, dc);
    // The caret stands one pixel beyond the width of "abc". That width is measured with the window
    // DC's own font, so the check needs the control to draw with the same one.
    EXPECT_EQ(caret.x, 1 + s.cx);
}

}  // namespace
