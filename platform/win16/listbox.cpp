// The "LISTBOX" class, and "COMBOLBOX", the list a combo box drops down:
// a column of items (strings, or data for owner-drawn lists without
// strings), one selected, sorted on request, chosen by mouse or keys, with
// a vertical scroll bar and notifications to the parent.
#include "platform/win16/commdlg.h"
#include "platform/win16/controls_internal.h"

namespace win16 {
namespace detail {
namespace {

// Keeps the highest index at 32766, which fits the signed 16-bit value that indexArg makes of a
// message argument.
constexpr int kMaxItems = 0x7FFF;
constexpr int kTextIndent = 2;

struct Item {
    std::string text;
    DWORD data = 0;
};

// State of one list. sel is -1 or a valid index, caret is a valid index or 0 in an empty list, and
// top stays between 0 and the count less the full rows. Code that changes items must restore all
// three.
struct ListBox {
    std::vector<Item> items;
    int sel = -1, top = 0, caret = 0;
    int itemHeight = 16;
    bool tracking = false;
    bool bar = false;  // made with WS_VSCROLL
    HWND notify;       // gets the notifications: the parent, or the combo box
    OwnerDraw draw;    // who draws the items of an owner-drawn list
};

ListBox* listOf(HWND h) {
    return controlOf<ListBox>(h);
}

bool ownerDrawn(const Window& w) {
    return (w.style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
}
// Decides what an item's LPARAM means throughout: a string pointer, or, for an owner-drawn list
// without LBS_HASSTRINGS, the 32-bit data itself.
bool hasStrings(const Window& w) {
    return !ownerDrawn(w) || (w.style & LBS_HASSTRINGS);
}
int count(const ListBox& l) {
    return static_cast<int>(l.items.size());
}
// A row cut off at the bottom does not count: 100 pixels at height 16 give 6. The minimum of 1
// keeps scrolling and paging working in a very low window.
int fullRows(HWND h, const ListBox& l) {
    RECT r;
    GetClientRect(h, &r);
    return std::max(1, (r.bottom - r.top) / l.itemHeight);
}
// An index argument: a 16-bit value as the programs pass it (-1 for none).
int indexArg(WPARAM wp) {
    return static_cast<int16_t>(static_cast<WORD>(wp));
}

// Only the sign of the result matters. Where one string is the start of the other, the shorter
// sorts first.
int compareNoCase(const std::string& a, const std::string& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        int x = std::tolower(static_cast<unsigned char>(a[i])), y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) return x - y;
    }
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

void updateScrollBar(HWND h, const ListBox& l) {
    if (!l.bar) return;
    // The highest value l.top may take: 20 items with 6 full rows give 14, and 0 means everything
    // fits.
    int top = std::max(0, count(l) - fullRows(h, l));
    Window* w = win(h);
    if (w->style & LBS_DISABLENOSCROLL) {
        setOwnScrollBar(h, SB_VERT, 0, top, l.top);
        return;
    }
    // The bar shows only while there is something to scroll.
    SetScrollRange(h, SB_VERT, 0, top, FALSE);
    if (top > 0) SetScrollPos(h, SB_VERT, l.top, TRUE);
}

// Does nothing when the clamped position is the current one, so scrolling against either end
// causes no repaint. Callers may therefore pass positions out of range.
void setTop(HWND h, ListBox& l, int top) {
    top = std::clamp(top, 0, std::max(0, count(l) - fullRows(h, l)));
    if (top == l.top) return;
    l.top = top;
    updateScrollBar(h, l);
    repaint(h);
}

// Scrolls no further than needed. With 6 rows and top 0, index 9 gives top 4, which shows items 4
// to 9.
void ensureVisible(HWND h, ListBox& l, int index) {
    if (index < 0) return;
    int rows = fullRows(h, l);
    if (index < l.top) setTop(h, l, index);
    else if (index >= l.top + rows) setTop(h, l, index - rows + 1);
}

// To be called after the item count, the row height or the window size changes. Unlike setTop it
// refreshes the bar even if top stays the same, as the range may have moved.
void listChanged(HWND h, ListBox& l) {
    l.top = std::clamp(l.top, 0, std::max(0, count(l) - fullRows(h, l)));
    updateScrollBar(h, l);
    repaint(h);
}

// Returns the index the item ended up at, LB_ERRSPACE when the list is full, or LB_ERR for a
// position past the end. A negative position appends; sorting overrides the position given.
int insertItem(HWND h, ListBox& l, int at, LPARAM lp, bool sorted) {
    Window* w = win(h);
    if (count(l) >= kMaxItems) return LB_ERRSPACE;
    Item item;
    if (hasStrings(*w)) item.text = lp ? reinterpret_cast<LPCSTR>(lp) : "";
    else item.data = static_cast<DWORD>(lp);
    if (sorted && hasStrings(*w)) {
        // upper_bound puts an equal string after those already there: "b" added to A, B, C goes to
        // index 2. The search counts on the items being in order already.
        at = static_cast<int>(std::upper_bound(l.items.begin(), l.items.end(), item, [](const Item& a, const Item& b) {
                                   return compareNoCase(a.text, b.text) < 0;
                               }) - l.items.begin());
    }
    if (at < 0) at = count(l);
    if (at > count(l)) return LB_ERR;
    l.items.insert(l.items.begin() + at, std::move(item));
    // Keeps the selection on the same item when the new one goes in at or before it; -1 is never
    // moved, since at is not negative here.
    if (l.sel >= at) ++l.sel;
    // The count already includes the new item, so the first item of an empty list leaves the caret
    // at 0 instead of pushing it past the end.
    if (l.caret >= at && count(l) > 1) ++l.caret;
    listChanged(h, l);
    return at;
}

// Searches in a circle and tries the item `after` last: with 5 items and after = 3 the order is 4,
// 0, 1, 2, 3. An `after` outside the list starts at item 0.
int findItem(const Window& w, const ListBox& l, int after, LPARAM lp, bool exact) {
    int n = count(l);
    if (n == 0) return LB_ERR;
    std::string want = lp && hasStrings(w) ? reinterpret_cast<LPCSTR>(lp) : "";
    int start = after < 0 || after >= n ? 0 : after + 1;
    for (int k = 0; k < n; ++k) {
        const Item& it = l.items[static_cast<size_t>((start + k) % n)];
        // Lists without strings compare the data value, exact or not. Otherwise case is ignored,
        // and an inexact search compares only the first want.size() characters, so an empty string
        // matches the first item tried.
        bool match = !hasStrings(w) ? it.data == static_cast<DWORD>(lp)
                     : exact        ? equalNoCase(it.text, want)
                                    : equalNoCase(it.text.substr(0, want.size()), want);
        if (match) return (start + k) % n;
    }
    return LB_ERR;
}

void notify(HWND h, const ListBox& l, WORD code) {
    Window* w = win(h);
    if (w && (w->style & LBS_NOTIFY)) notifyCommand(l.notify, h, code);
}

// Selects an item as the user does: in view, and the parent told.
void choose(HWND h, int index) {
    ListBox* l = listOf(h);
    if (!l || index < 0 || index >= count(*l)) return;
    // Caret and view move even when the item is already selected, but the parent hears only of a
    // real change.
    l->caret = index;
    ensureVisible(h, *l, index);
    if (index == l->sel) return;
    l->sel = index;
    repaint(h);
    // Comes last, with nothing read from l afterwards: the parent's handler may destroy the list,
    // which is why the mouse handlers fetch it again after choose.
    notify(h, *l, LBN_SELCHANGE);
}

RECT itemRect(HWND h, const ListBox& l, int index) {
    RECT r;
    GetClientRect(h, &r);
    // Negative for items scrolled off the top. With top 3 and height 16, item 5 spans y 32 to 48.
    int y = (index - l.top) * l.itemHeight;
    return RECT{r.left, y, r.right, y + l.itemHeight};
}

void paintList(HWND h, HDC dc) {
    Window* w = win(h);
    ListBox* l = listOf(h);
    if (!w || !l) return;
    HBRUSH bg = controlColor(h, dc, CTLCOLOR_LISTBOX);
    RECT client;
    GetClientRect(h, &client);
    FillRect(dc, &client, bg);
    HGDIOBJ oldFont = SelectObject(dc, controlFont(h));
    SetBkMode(dc, TRANSPARENT);
    // Read after controlColor, so a text colour set on the DC there is kept for unselected items.
    COLORREF ink = (w->style & WS_DISABLED) ? GetSysColor(COLOR_GRAYTEXT) : GetTextColor(dc);
    bool focused = GetFocus() == h;
    for (int i = l->top; i < count(*l); ++i) {
        RECT r = itemRect(h, *l, i);
        // Stops at the first row wholly below the window, so a partly visible last row is still
        // drawn.
        if (r.top >= client.bottom) break;
        const Item& it = l->items[static_cast<size_t>(i)];
        bool selected = i == l->sel;
        bool hasFocus = focused && i == l->caret;
        if (ownerDrawn(*w)) {
            // The owner is told of selection and focus and draws both itself; the highlight and
            // focus rectangle below are for plain lists.
            ownerDrawItem(l->draw, dc, i, r, it.data, selected, hasFocus);
            continue;
        }
        if (selected) FillRect(dc, &r, HBRUSH{COLOR_HIGHLIGHT + 1});
        SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : ink);
        TextOut(dc, r.left + kTextIndent, r.top, it.text.data(), static_cast<int>(it.text.size()));
        if (hasFocus) DrawFocusRect(dc, &r);
    }
    SetTextColor(dc, ink);
    SelectObject(dc, oldFont);
}

// Always gives an index, clamped to the list; callers must rule out an empty list, for which it
// returns 0. A point above the window gives the row before top, one below it the row after the
// last full one, so dragging outside scrolls an item at a time.
int itemAt(HWND h, const ListBox& l, POINT p) {
    RECT r;
    GetClientRect(h, &r);
    int row = p.y < 0 ? -1 : p.y / l.itemHeight;
    if (p.y >= r.bottom) row = fullRows(h, l);
    return std::clamp(l.top + row, 0, std::max(0, count(l) - 1));
}

void onKey(HWND h, ListBox& l, int vk) {
    int n = count(l);
    if (n == 0) return;
    int cur = l.sel >= 0 ? l.sel : l.caret;
    // Paging keeps one row of overlap: 6 full rows move by 5.
    int page = std::max(1, fullRows(h, l) - 1);
    int to = cur;
    switch (vk) {
        case VK_UP: to = cur - 1; break;
        // With nothing selected, Down picks the caret item itself instead of skipping it.
        case VK_DOWN: to = l.sel < 0 ? cur : cur + 1; break;
        case VK_PRIOR: to = cur - page; break;
        case VK_NEXT: to = cur + page; break;
        case VK_HOME: to = 0; break;
        case VK_END: to = n - 1; break;
        default: return;
    }
    choose(h, std::clamp(to, 0, n - 1));
}

LRESULT listMessage(HWND h, Window& w, ListBox& l, UINT msg, WPARAM wp, LPARAM lp) {
    // Taken before the message is handled, so after an insertion or deletion n is still the old
    // count.
    int n = count(l);
    int i = indexArg(wp);
    bool valid = i >= 0 && i < n;
    switch (msg) {
        case LB_ADDSTRING: return insertItem(h, l, -1, lp, (w.style & LBS_SORT) != 0);
        // Goes in at the given index even in a sorted list; -1 appends.
        case LB_INSERTSTRING: return insertItem(h, l, i, lp, false);
        case LB_DELETESTRING:
            if (!valid) return LB_ERR;
            l.items.erase(l.items.begin() + i);
            // Deleting the selected item leaves none selected, and the parent is not notified.
            if (l.sel == i) l.sel = -1;
            else if (l.sel > i) --l.sel;
            // n - 2 is the last index once the item is gone. With 5 items and the caret on 4,
            // deleting item 4 puts the caret on 3.
            l.caret = std::clamp(l.caret > i ? l.caret - 1 : l.caret, 0, std::max(0, n - 2));
            listChanged(h, l);
            return n - 1;
        case LB_RESETCONTENT:
            l.items.clear();
            l.sel = -1;
            l.top = l.caret = 0;
            listChanged(h, l);
            return 0;
        case LB_GETCOUNT: return n;
        case LB_GETCURSEL: return l.sel;
        case LB_SETCURSEL:
            if (!valid) {
                // Index -1 clears the selection, yet the answer is LB_ERR, as for a bad index. The
                // caret stays where it was.
                if (i == -1 && l.sel != -1) l.sel = -1, repaint(h);
                return LB_ERR;
            }
            // Sets the selection directly, not through choose, so a change made by the program
            // sends no LBN_SELCHANGE. LB_SELECTSTRING comes this way too.
            l.sel = l.caret = i;
            ensureVisible(h, l, i);
            repaint(h);
            return i;
        case LB_GETSEL: return valid ? (i == l.sel ? 1 : 0) : LB_ERR;
        case LB_GETTEXT: {
            if (!valid || !lp) return LB_ERR;
            const Item& it = l.items[static_cast<size_t>(i)];
            if (!hasStrings(w)) {
                // Without strings the caller receives the 4 bytes of item data, matching the 4
                // that LB_GETTEXTLEN reports.
                std::memcpy(reinterpret_cast<void*>(lp), &it.data, sizeof it.data);
                return sizeof it.data;
            }
            // The caller's buffer holds the whole item, as LB_GETTEXTLEN told it.
            std::memcpy(reinterpret_cast<char*>(lp), it.text.c_str(), it.text.size() + 1);
            return static_cast<LRESULT>(it.text.size());
        }
        case LB_GETTEXTLEN:
            if (!valid) return LB_ERR;
            return hasStrings(w) ? static_cast<LRESULT>(l.items[static_cast<size_t>(i)].text.size()) : 4;
        case LB_FINDSTRING: return findItem(w, l, i, lp, false);
        case LB_FINDSTRINGEXACT: return findItem(w, l, i, lp, true);
        case LB_SELECTSTRING: {
            int found = findItem(w, l, i, lp, false);
            if (found >= 0) listMessage(h, w, l, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
            return found;
        }
        case LB_GETTOPINDEX: return l.top;
        case LB_SETTOPINDEX:
            if (!valid) return LB_ERR;
            setTop(h, l, i);
            return LB_OKAY;
        case LB_GETITEMDATA: return valid ? static_cast<LRESULT>(l.items[static_cast<size_t>(i)].data) : LRESULT{LB_ERR};
        case LB_SETITEMDATA:
            if (!valid) return LB_ERR;
            l.items[static_cast<size_t>(i)].data = static_cast<DWORD>(lp);
            return LB_OKAY;
        case LB_GETITEMRECT:
            if (!valid || !lp) return LB_ERR;
            *reinterpret_cast<RECT*>(lp) = itemRect(h, l, i);
            return LB_OKAY;
        case LB_GETITEMHEIGHT: return l.itemHeight;
        case LB_SETITEMHEIGHT:
            // Zero must be refused because the height is a divisor in fullRows and itemAt.
            if (LOWORD(static_cast<uintptr_t>(lp)) == 0 || LOWORD(static_cast<uintptr_t>(lp)) > 255) return LB_ERR;
            l.itemHeight = LOWORD(static_cast<uintptr_t>(lp));
            listChanged(h, l);
            return LB_OKAY;
        case LB_GETCARETINDEX: return l.caret;
        case LB_SETCARETINDEX:
            if (!valid) return LB_ERR;
            l.caret = i;
            ensureVisible(h, l, i);
            repaint(h);
            return LB_OKAY;
        case LB_DIR: return listDirectory(h, static_cast<UINT>(wp), reinterpret_cast<LPCSTR>(lp), LB_ADDSTRING);
        default: return LB_ERR;  // several selections are not kept
    }
}

void measure(HWND h, Window& w, ListBox& l) {
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, controlFont(h));
    // The line height depends on the font selected into the DC, hence the selection first and its
    // undoing before the release.
    l.itemHeight = lineHeightOf(dc);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    // Item 0 is measured for the whole list, so LBS_OWNERDRAWVARIABLE lists get one common height
    // as well. At least 1 keeps the divisions by it valid.
    if (ownerDrawn(w)) l.itemHeight = std::max(1, measureOwnerItem(l.draw, 0, l.itemHeight));
}

LRESULT listBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = win(h);
    if (!w) return 0;
    if (msg == WM_CREATE) {
        ListBox& l = makeControl<ListBox>(*w);
        l.bar = (w->style & WS_VSCROLL) != 0;
        l.notify = w->parent;
        l.draw = OwnerDraw{w->parent, h, kOdtListBox, w->id};
        // A combo box's list (dropped down, or below a simple one's field) speaks for the combo box.
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lp);
        // Stays null for a list box that belongs to no combo box.
        HWND combo;
        if (w->cls && w->cls->name == "COMBOLBOX" && cs && cs->lpCreateParams)
            combo = HWND{static_cast<WORD>(reinterpret_cast<uintptr_t>(cs->lpCreateParams))};
        else if (Window* p = win(w->parent); p && p->cls && p->cls->name == "COMBOBOX")
            combo = w->parent;
        // Notifications go to the combo box, while draw requests go to the combo box's parent
        // under the combo box's own handle and id.
        if (Window* c = win(combo)) {
            l.notify = combo;
            l.draw = OwnerDraw{c->parent, combo, kOdtComboBox, c->id};
        }
        // Needs l.draw settled, since an owner-drawn list asks its owner through it; the scroll
        // bar then needs the measured height.
        measure(h, *w, l);
        updateScrollBar(h, l);
        return 0;
    }
    ListBox* l = listOf(h);
    // No state exists until WM_CREATE has made it, so earlier messages take the default path.
    if (!l) return DefWindowProc(h, msg, wp, lp);
    if (msg >= LB_ADDSTRING && msg <= LB_FINDSTRINGEXACT) return listMessage(h, *w, *l, msg, wp, lp);
    switch (msg) {
        // Claims the erasing as done, since paintList fills the whole client area itself.
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            paintList(h, dc);
            EndPaint(h, &ps);
            return 0;
        }
        case WM_SIZE: listChanged(h, *l); return 0;
        case WM_SETFONT:
            w->font = HFONT{static_cast<WORD>(wp)};
            // A new font changes the row height, and with it the rows that fit and the scroll
            // range.
            measure(h, *w, *l);
            listChanged(h, *l);
            return 0;
        case WM_GETFONT: return w->font.value;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            repaint(h);
            notify(h, *l, msg == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
            return 0;
        case WM_ENABLE: repaint(h); return 0;
        case WM_LBUTTONDOWN:
            // A popup list, such as one dropped down, leaves the focus where it is. SetFocus can
            // run the parent's code through LBN_SETFOCUS, so the list is looked up again below.
            if (GetFocus() != h && !(w->style & WS_POPUP)) SetFocus(h);
            if (!(l = listOf(h)) || l->items.empty()) return 0;
            choose(h, itemAt(h, *l, pointOf(lp)));
            if ((l = listOf(h))) {
                l->tracking = true;
                // Capture keeps the mouse moves coming while the button is held outside the
                // window, which lets a drag scroll the list.
                SetCapture(h);
            }
            return 0;
        case WM_MOUSEMOVE:
            if (l->tracking && !l->items.empty()) choose(h, itemAt(h, *l, pointOf(lp)));
            return 0;
        case WM_LBUTTONUP:
            if (l->tracking) {
                l->tracking = false;
                if (GetCapture() == h) ReleaseCapture();
            }
            return 0;
        case WM_LBUTTONDBLCLK:
            if (l->items.empty()) return 0;
            choose(h, itemAt(h, *l, pointOf(lp)));
            if ((l = listOf(h))) notify(h, *l, LBN_DBLCLK);
            return 0;
        case WM_KEYDOWN: onKey(h, *l, static_cast<int>(wp)); return 0;
        case WM_CHAR: {
            // A letter selects the next item that starts with it.
            char c = static_cast<char>(wp);
            if (static_cast<unsigned char>(c) <= ' ' || !hasStrings(*w)) return 0;
            // findItem starts one past this index. With no selection, caret - 1 makes the caret
            // item the first one tried; with one, repeated typing steps on to the next match and
            // wraps round.
            int from = l->sel >= 0 ? l->sel : l->caret - 1;
            int found = findItem(*w, *l, from, reinterpret_cast<LPARAM>(std::string(1, c).c_str()), false);
            if (found >= 0) choose(h, found);
            return 0;
        }
        case WM_VSCROLL: {
            int rows = fullRows(h, *l);
            switch (wp) {
                case SB_LINEUP: setTop(h, *l, l->top - 1); break;
                case SB_LINEDOWN: setTop(h, *l, l->top + 1); break;
                case SB_PAGEUP: setTop(h, *l, l->top - std::max(1, rows - 1)); break;
                case SB_PAGEDOWN: setTop(h, *l, l->top + std::max(1, rows - 1)); break;
                case SB_TOP: setTop(h, *l, 0); break;
                // The count is past the highest allowed top; setTop brings it back to the last
                // full page.
                case SB_BOTTOM: setTop(h, *l, count(*l)); break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION: setTop(h, *l, static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lp)))); break;
                default: break;
            }
            return 0;
        }
        // Asks a dialog to pass on the arrow keys and characters, which it would otherwise use for
        // moving between controls and for mnemonics.
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        default: return DefWindowProc(h, msg, wp, lp);
    }
}

}  // namespace

// Unlike itemAt it does not clamp: a point outside the client area, or below the last item, gives
// -1.
int listItemAt(HWND list, POINT client) {
    ListBox* l = listOf(list);
    if (!l || l->items.empty()) return -1;
    RECT r;
    GetClientRect(list, &r);
    if (!PtInRect(&r, client)) return -1;
    int i = l->top + client.y / l->itemHeight;
    return i < count(*l) ? i : -1;
}

// Counts as a choice by the user, so a changed selection is notified.
void chooseListItem(HWND list, int index) {
    choose(list, index);
}

// Fills a list through addMessage, so it can serve other controls whose add message takes a
// string. Returns the index reported for the last entry added, which in a sorted list need not be
// the highest, or LB_ERR if none was.
int listDirectory(HWND h, UINT attributes, LPCSTR pattern, UINT addMessage) {
    // The names come from the layer's file roots only, as the file dialogs see them.
    filedlg::Overlay overlay;
    std::vector<std::string> parts;
    if (!overlay.parse({}, pattern && *pattern ? pattern : "*.*", true, parts)) return LB_ERR;
    std::string wanted = "*.*";
    // A last part with a wildcard is the file pattern and the rest the directory: DATA, *.TXT
    // lists *.TXT in DATA. Without one, a path that names a directory lists everything in it.
    if (!parts.empty() && parts.back().find_first_of("*?") != std::string::npos) {
        wanted = parts.back();
        parts.pop_back();
    }
    // Otherwise the last part is taken as a single file name, and what precedes it must be a
    // directory.
    if (!overlay.isDir(parts)) {
        if (parts.empty()) return LB_ERR;
        wanted = parts.back();  // a plain file name
        parts.pop_back();
        if (!overlay.isDir(parts)) return LB_ERR;
    }
    auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    LRESULT last = LB_ERR;
    auto add = [&](const std::string& s) {
        LRESULT r = sendMessage(h, addMessage, 0, reinterpret_cast<LPARAM>(s.c_str()));
        // A refused entry, for instance when the list is full, is passed over and does not spoil
        // the result.
        if (r >= 0) last = r;
    };
    if (!(attributes & DDL_EXCLUSIVE))
        for (const std::string& f : overlay.files(parts, {upper(wanted)})) add(lower(f));
    if (attributes & DDL_DIRECTORY) {
        // The root has no parent directory to offer.
        if (!parts.empty()) add("[..]");
        for (const std::string& d : overlay.subdirs(parts)) add("[" + lower(d) + "]");
    }
    if (attributes & DDL_DRIVES) add("[-c-]");
    return static_cast<int>(last);
}

void registerListBoxClass() {
    WNDCLASS wc;
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = listBoxProc;
    wc.lpszClassName = "LISTBOX";
    wc.hCursor = LoadCursor(HINSTANCE{}, IDC_ARROW);
    RegisterClass(&wc);
    // The same structure serves both classes: window procedure and cursor carry over, and only
    // style and name differ. listBoxProc tells the two apart by the class name.
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpszClassName = "COMBOLBOX";
    RegisterClass(&wc);
}

}  // namespace detail
}  // namespace win16
