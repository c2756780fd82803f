// Menus: menu bars and pop-ups, loaded from menu templates or built by
// calls, drawn by the window manager and tracked with mouse and keyboard in
// a modal loop of their own; accelerator tables.
#include "platform/win16/backend.h"
#include "platform/win16/user.h"

namespace win16 {
namespace detail {
namespace {

// Menus are item lists in a handle table, built from templates or by calls, with submenus linked
// by handle. One Tracker carries a tracking session: an entry function fills it, runTracker feeds
// messages to the key, character and mouse handlers until `done` is set, and the chosen id is
// posted to the owner. Pop-ups are painted straight onto the screen, so openPopup saves the pixels
// beneath and closePopup must put them back. Owners run code during sent messages, hence the
// repeated handle lookups. Accelerator tables turn keys into WM_COMMAND without a Tracker.
constexpr int kItemPad = 8;       // blank on each side of a bar item's text
constexpr int kPopupItemH = 18;   // height of a pop-up item
constexpr int kSeparatorH = 8;
constexpr int kCheckRoom = 16;    // left margin of a pop-up for check marks
constexpr int kShadow = 2;        // pop-up drop shadow
constexpr UINT MSGF_MENU = 2;

// MF_POPUP in flags decides which field counts: `popup` for a submenu, `id` for a command.
struct MenuItem {
    UINT flags = 0;
    UINT id = 0;
    HMENU popup;
    // Kept with its & markers and the tab before the shortcut text; label takes them apart when
    // needed.
    std::string text;
};

struct Menu {
    bool popup = false;
    std::vector<MenuItem> items;
};

// A static inside the function is made on first use, so the table does not depend on the start-up
// order of other globals.
HandleTable<Menu>& menus() {
    static HandleTable<Menu> t(0x100);
    return t;
}
Menu* menuOf(HMENU h) {
    return menus().get(h.value);
}

HMENU newMenu(bool popup) {
    auto m = std::make_unique<Menu>();
    m->popup = popup;
    return HMENU{menus().add(std::move(m))};
}

// The item a position or command names; with a command, pop-ups are searched too.
MenuItem* findItem(HMENU h, UINT pos, UINT flags, HMENU* owner = nullptr, size_t* index = nullptr, int depth = 0) {
    Menu* m = menuOf(h);
    // Menus refer to each other by handle and could form a loop; the depth limit ends the search
    // then.
    if (!m || depth > 8) return nullptr;
    if (flags & MF_BYPOSITION) {
        if (pos >= m->items.size()) return nullptr;
        if (owner) *owner = h;
        if (index) *index = pos;
        // The pointer leads into the items vector, so an insertion or removal in that menu can
        // leave it dangling.
        return &m->items[pos];
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == pos) {
            // The item may sit in a nested pop-up, so callers that insert or erase need the menu
            // that holds it and not the one they asked about.
            if (owner) *owner = h;
            if (index) *index = i;
            return &it;
        }
        // A pop-up's contents are searched before the items after it, so of two equal ids the
        // first in reading order wins.
        if (it.flags & MF_POPUP)
            if (MenuItem* f = findItem(it.popup, pos, flags, owner, index, depth + 1)) return f;
    }
    return nullptr;
}

MenuItem makeItem(UINT flags, UINT idOrPopup, LPCSTR text) {
    MenuItem it;
    // The mask drops bits that concern the call and not the item, such as MF_BYPOSITION.
    it.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_MENUBREAK |
                        MF_MENUBARBREAK | MF_HELP | MF_BITMAP | MF_OWNERDRAW);
    // One argument serves as submenu handle or command id, and either way only its low 16 bits are
    // kept.
    if (flags & MF_POPUP) it.popup = HMENU{static_cast<WORD>(idOrPopup)};
    else it.id = idOrPopup & 0xFFFF;
    // For bitmap and owner-drawn items the text argument need not point to a string, so it is not
    // read.
    if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text) {
        it.text = text;
        // A leading \a asks for right alignment; it becomes MF_HELP, which barLayout and
        // drawItemText look for, and must not show in the text.
        if (!it.text.empty() && it.text[0] == '\a') {
            it.text.erase(0, 1);
            it.flags |= MF_HELP;
        }
    }
    return it;
}

// A menu template: items, pop-ups nested, each level ended by MF_END.
bool parseLevel(const uint8_t* data, size_t size, size_t& pos, HMENU into, int depth) {
    if (depth > 8) return false;
    for (;;) {
        if (pos + 2 > size) return false;
        // Little-endian words are put together from bytes, because a text of odd length can leave
        // the next item at an odd address.
        WORD flags = static_cast<WORD>(data[pos] | (data[pos + 1] << 8));
        pos += 2;
        WORD id = 0;
        // Only commands store an id; a pop-up's text follows its flags at once, and its own items
        // come after the text.
        if (!(flags & MF_POPUP)) {
            if (pos + 2 > size) return false;
            id = static_cast<WORD>(data[pos] | (data[pos + 1] << 8));
            pos += 2;
        }
        size_t end = pos;
        while (end < size && data[end]) ++end;
        // A text without its terminating zero inside the data fails the whole template.
        if (end >= size) return false;
        std::string text(reinterpret_cast<const char*>(data + pos), end - pos);
        pos = end + 1;
        MenuItem it;
        if (flags & MF_POPUP) {
            HMENU sub = newMenu(true);
            // The submenu is not attached to `into` yet, so it must be destroyed here on failure;
            // whatever is attached already goes with the parent.
            if (!sub || !parseLevel(data, size, pos, sub, depth + 1)) {
                destroyMenuTree(sub);
                return false;
            }
            // MF_END closes a level of the template and says nothing about the item, so it is
            // stripped first.
            it = makeItem((flags & ~MF_END) | MF_POPUP, sub.value, text.c_str());
        } else if (id == 0 && text.empty() && !(flags & ~MF_END)) {
            // Zero flags, zero id and an empty text are how a template writes a separator.
            it = makeItem(MF_SEPARATOR, 0, nullptr);
        } else {
            it = makeItem(flags & ~MF_END, id, text.c_str());
        }
        menuOf(into)->items.push_back(it);
        if (flags & MF_END) return true;
        // A level that passes 256 items without an end mark counts as damaged, which also bounds a
        // template whose real size is not known.
        if (menuOf(into)->items.size() > 256) return false;
    }
}

HMENU parseMenu(const uint8_t* data, size_t size) {
    if (!data || size < 4) return HMENU{};
    // The word at byte 2 gives the extra bytes between the 4-byte header and the first item: 0
    // starts the items at 4, 2 at 6.
    size_t pos = 4 + static_cast<size_t>(data[2] | (data[3] << 8));
    HMENU h = newMenu(false);
    if (!h || !parseLevel(data, size, pos, h, 0)) {
        // Items may have been added before the failure; dropping the tree gives the caller a
        // complete menu or none.
        destroyMenuTree(h);
        return HMENU{};
    }
    return h;
}

// Text of an item as drawn: the mnemonic marker gone, its letter noted.
std::string label(const std::string& text, char* mnemonic, std::string* accel) {
    // For "&Close\tAlt+F4" the result is "Close", the mnemonic 'C' and the accelerator text
    // "Alt+F4". The mnemonic is 0 when the text has no marker.
    std::string out;
    size_t tab = text.find('\t');
    std::string main = tab == std::string::npos ? text : text.substr(0, tab);
    if (accel) {
        *accel = tab == std::string::npos ? "" : text.substr(tab + 1);
        if (!accel->empty() && (*accel)[0] == '\a') accel->erase(0, 1);
    }
    if (mnemonic) *mnemonic = 0;
    for (size_t i = 0; i < main.size(); ++i) {
        // The & is skipped and the next character copied, so "&&" yields one ampersand and no
        // mnemonic. An & at the very end has nothing to mark and is kept.
        if (main[i] == '&' && i + 1 < main.size()) {
            ++i;
            // Only the first marker counts, and its letter is stored in upper case, the form in
            // which handleChar and menuKey compare.
            if (main[i] != '&' && mnemonic && !*mnemonic) *mnemonic = static_cast<char>(std::toupper(static_cast<unsigned char>(main[i])));
        }
        out += main[i];
    }
    return out;
}

// Layout of the bar items of a window's menu, in window coordinates.
std::vector<RECT> barLayout(const Window& w) {
    std::vector<RECT> out;
    Menu* m = menuOf(w.menu);
    if (!m) return out;
    RECT wr = windowScreenRect(w);
    RECT in = frameInsets(w);
    // The top inset includes the menu bar, so taking off the bar's height leads from the client
    // area back to the bar's upper edge.
    int top = in.top - menuBarHeight(w);
    int left = in.left, right = (wr.right - wr.left) - in.right;
    // This DC is only for measuring; it has the same font as drawItemText, so widths and drawn
    // text agree.
    HDC dc = CreateCompatibleDC(HDC{});
    SelectObject(dc, systemFont());
    int x = left;
    size_t helpFrom = m->items.size();
    for (size_t i = 0; i < m->items.size(); ++i)
        if (m->items[i].flags & MF_HELP) {
            helpFrom = i;
            break;
        }
    for (size_t i = 0; i < m->items.size(); ++i) {
        int tw = textWidth(dc, label(m->items[i].text, nullptr, nullptr)) + 2 * kItemPad;
        // The bottom row is left out for the black line that drawMenuBar draws under the bar.
        out.push_back(RECT{x, top, x + tw, top + menuBarHeight(w) - 1});
        x += tw;
    }
    // Items from the first right-flushed one on sit against the right edge.
    if (helpFrom < out.size()) {
        // The whole tail moves by one distance: if the last item ends at 250 and the bar at 400,
        // each moves by 150. Without spare room nothing moves.
        int shift = right - out.back().right;
        if (shift > 0)
            for (size_t i = helpFrom; i < out.size(); ++i) out[i] = rectOffset(out[i], shift, 0);
    }
    DeleteDC(dc);
    return out;
}

// Measured once in openPopup; drawing and mouse tests then share these rectangles, whose indexes
// match the menu's items.
struct PopupLayout {
    RECT rect;  // screen, without the shadow
    std::vector<RECT> items;  // screen
    int accelX = 0;
};

PopupLayout popupLayout(HMENU h, int x, int y) {
    PopupLayout p;
    // The menu must exist, as it is not tested here; openPopup checks it just before the call.
    Menu* m = menuOf(h);
    HDC dc = CreateCompatibleDC(HDC{});
    SelectObject(dc, systemFont());
    int textW = 0, accelW = 0, height = 0;
    for (const auto& it : m->items) {
        std::string accel;
        std::string l = label(it.text, nullptr, &accel);
        textW = std::max(textW, textWidth(dc, l));
        if (!accel.empty()) accelW = std::max(accelW, textWidth(dc, accel));
        height += (it.flags & MF_SEPARATOR) ? kSeparatorH : kPopupItemH;
    }
    DeleteDC(dc);
    // With texts of 50 and shortcuts of 40 pixels the width is 16 + 50 + 56 + 8 + 2 = 132. The
    // text then ends at x + 67 and the shortcuts start at x + 83, two pads further on.
    int width = kCheckRoom + textW + (accelW ? accelW + 2 * kItemPad : 0) + kItemPad + 2;
    width = std::max(width, 60);
    height += 2;
    // Moves the pop-up back onto the 640 by 480 screen, shadow included: 132 wide at x = 600, it
    // goes to 640 - 132 - 2 = 506. One too large for the screen starts at 0.
    if (x + width + kShadow > 640) x = std::max(0, 640 - width - kShadow);
    if (y + height + kShadow > 480) y = std::max(0, 480 - height - kShadow);
    p.rect = RECT{x, y, x + width, y + height};
    p.accelX = x + width - 1 - kItemPad - accelW;
    // Items start one pixel inside the rectangle, which leaves the edge to the black frame.
    int cy = y + 1;
    for (const auto& it : m->items) {
        int ih = (it.flags & MF_SEPARATOR) ? kSeparatorH : kPopupItemH;
        p.items.push_back(RECT{x + 1, cy, x + width - 1, cy + ih});
        cy += ih;
    }
    return p;
}

// Serves the bar and pop-ups alike. It fills the background itself, so drawing an item again in
// its new state covers the old one.
void drawItemText(HDC dc, const MenuItem& it, RECT r, bool selected, int leftPad, int accelX) {
    HBRUSH bg = CreateSolidBrush(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    FillRect(dc, &r, bg);
    DeleteObject(bg);
    bool gray = it.flags & MF_GRAYED;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(gray ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    SelectObject(dc, systemFont());
    std::string accel;
    std::string main = it.text;
    size_t tab = main.find('\t');
    if (tab != std::string::npos) {
        // Only the shortcut text is wanted here. `main` keeps its & markers, because DrawText
        // turns them into the underlined mnemonic.
        label(main, nullptr, &accel);
        main = main.substr(0, tab);
    }
    // An item marked right-flushed sits against the right edge, its pad kept.
    bool right = (it.flags & MF_HELP) != 0;
    RECT tr{r.left + leftPad, r.top, right ? r.right - kItemPad : r.right, r.bottom};
    DrawText(dc, main.c_str(), -1, &tr, (right ? DT_RIGHT : DT_LEFT) | DT_VCENTER | DT_SINGLELINE);
    if (!accel.empty()) {
        RECT ar{accelX, r.top, r.right, r.bottom};
        // DT_NOPREFIX makes an & in the shortcut text appear as written.
        DrawText(dc, accel.c_str(), -1, &ar, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (it.flags & MF_CHECKED) {
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        HGDIOBJ old = SelectObject(dc, pen);
        int cx = r.left + 4, cy = (r.top + r.bottom) / 2;
        // The tick is drawn twice, one pixel apart, to make it thicker.
        for (int k = 0; k < 2; ++k) {
            MoveTo(dc, cx, cy + k);
            LineTo(dc, cx + 3, cy + 3 + k);
            LineTo(dc, cx + 9, cy - 3 + k);
        }
        // A pen must not be deleted while it is selected into a DC, so the old one goes back
        // first.
        SelectObject(dc, old);
        DeleteObject(pen);
    }
}

// One tracking session, kept on the stack of the function that starts it. `bar` stays null for a
// pop-up opened on its own, and `popup` and `layout` count only while popupOpen is set.
struct Tracker {
    HWND owner;
    HMENU bar;
    std::vector<RECT> barRects;  // screen
    // Here and in popupSel, -1 stands for no selection.
    int barSel = -1;
    HMENU popup;
    bool popupOpen = false;
    PopupLayout layout;
    int popupSel = -1;
    // The pixels under the open pop-up and its shadow, one byte each, in rows as wide as
    // savedRect.
    std::vector<uint8_t> saved;
    RECT savedRect{};
    // Stays 0 when nothing was chosen, so an item with id 0 can never produce a command.
    UINT chosen = 0;
    bool done = false;
    bool standalone = false;  // TrackPopupMenu
    // The system menu opened by a click on the caption box: a second click
    // there soon after is a double click, which closes the window.
    RECT closeBox{};
    DWORD openedMs = 0;
};


void drawBarItem(Tracker& t, int i, bool selected) {
    Window* w = win(t.owner);
    Menu* m = menuOf(t.bar);
    // An index of -1 is allowed, so selectBar can pass its old selection without a test.
    if (!w || !m || i < 0 || i >= static_cast<int>(m->items.size())) return;
    // The screen DC matches barRects, which are in screen coordinates.
    HDC dc = GetDC(HWND{});
    RECT r = t.barRects[static_cast<size_t>(i)];
    drawItemText(dc, m->items[static_cast<size_t>(i)], r, selected, kItemPad, 0);
    ReleaseDC(HWND{}, dc);
}

void drawPopup(Tracker& t) {
    Menu* m = menuOf(t.popup);
    if (!m) return;
    HDC dc = GetDC(HWND{});
    RECT r = t.layout.rect;
    FrameRect(dc, &r, GetStockObject(BLACK_BRUSH));
    // The shadow is an L set off by kShadow. For a pop-up from (10, 20) to (110, 80) the right
    // strip covers x 110 to 112 and y 22 to 82, the lower one x 12 to 110 and y 80 to 82.
    RECT sh1{r.right, r.top + kShadow, r.right + kShadow, r.bottom + kShadow};
    RECT sh2{r.left + kShadow, r.bottom, r.right, r.bottom + kShadow};
    FillRect(dc, &sh1, GetStockObject(GRAY_BRUSH));
    FillRect(dc, &sh2, GetStockObject(GRAY_BRUSH));
    for (size_t i = 0; i < m->items.size(); ++i) {
        RECT ir = t.layout.items[i];
        if (m->items[i].flags & MF_SEPARATOR) {
            HBRUSH bg = CreateSolidBrush(GetSysColor(COLOR_MENU));
            FillRect(dc, &ir, bg);
            DeleteObject(bg);
            RECT line{ir.left, (ir.top + ir.bottom) / 2, ir.right, (ir.top + ir.bottom) / 2 + 1};
            FillRect(dc, &line, GetStockObject(BLACK_BRUSH));
        } else {
            drawItemText(dc, m->items[i], ir, static_cast<int>(i) == t.popupSel, kCheckRoom, t.layout.accelX);
        }
    }
    ReleaseDC(HWND{}, dc);
}

void selectNotify(Tracker& t, HMENU menu, int index, bool mouse) {
    Menu* m = menuOf(menu);
    if (!m || index < 0 || index >= static_cast<int>(m->items.size())) return;
    const MenuItem& it = m->items[static_cast<size_t>(index)];
    // A pop-up has no id, so the owner gets its handle instead; MF_POPUP in the flags tells the
    // two apart.
    WPARAM w = (it.flags & MF_POPUP) ? it.popup.value : it.id;
    WORD flags = static_cast<WORD>((it.flags & (MF_POPUP | MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR)) |
                                   MF_HILITE | (mouse ? static_cast<UINT>(MF_MOUSESELECT) : 0u));
    sendMessage(t.owner, WM_MENUSELECT, w, MAKELPARAM(flags, menu.value));
}

void closePopup(Tracker& t) {
    // Calling this with nothing open is harmless, so callers need not check.
    if (!t.popupOpen) return;
    host::Screen& s = screenPixels();
    int w = t.savedRect.right - t.savedRect.left;
    // savedRect was clipped to the screen when it was saved. Rows are 640 bytes long, so the pixel
    // at (10, 2) is byte 2 * 640 + 10 = 1290.
    for (int y = t.savedRect.top; y < t.savedRect.bottom; ++y)
        std::memcpy(s.pixels.data() + static_cast<size_t>(y) * 640 + t.savedRect.left,
                    t.saved.data() + static_cast<size_t>(y - t.savedRect.top) * static_cast<size_t>(w),
                    static_cast<size_t>(w));
    t.popupOpen = false;
    t.popupSel = -1;
}

void openPopup(Tracker& t, HMENU popup, int x, int y, int index) {
    // There is one pixel buffer, so the old pop-up must be gone before the new one saves;
    // otherwise its image would be saved as background.
    closePopup(t);
    Menu* m = menuOf(popup);
    if (!m) return;
    // The owner may change the pop-up's items in this message, so measuring has to wait until it
    // returns.
    sendMessage(t.owner, WM_INITMENUPOPUP, popup.value, MAKELPARAM(static_cast<WORD>(index), 0));
    // Looked up again because the handler may have destroyed or emptied the menu.
    if (!menuOf(popup) || menuOf(popup)->items.empty()) return;
    t.popup = popup;
    t.layout = popupLayout(popup, x, y);
    RECT r = t.layout.rect;
    // The saved area includes the shadow, which lies outside the layout rectangle.
    t.savedRect = rectAnd(RECT{r.left, r.top, r.right + kShadow, r.bottom + kShadow}, RECT{0, 0, 640, 480});
    host::Screen& s = screenPixels();
    int w = t.savedRect.right - t.savedRect.left;
    t.saved.resize(static_cast<size_t>(w) * static_cast<size_t>(t.savedRect.bottom - t.savedRect.top));
    for (int yy = t.savedRect.top; yy < t.savedRect.bottom; ++yy)
        std::memcpy(t.saved.data() + static_cast<size_t>(yy - t.savedRect.top) * static_cast<size_t>(w),
                    s.pixels.data() + static_cast<size_t>(yy) * 640 + t.savedRect.left, static_cast<size_t>(w));
    t.popupOpen = true;
    t.popupSel = -1;
    drawPopup(t);
}

void selectBar(Tracker& t, int i, bool open, bool mouse) {
    Menu* m = menuOf(t.bar);
    if (!m || m->items.empty()) return;
    // Moving the highlight and opening are separate steps, so a call with the item already
    // selected can still open its pop-up.
    if (i != t.barSel) {
        closePopup(t);
        drawBarItem(t, t.barSel, false);
        t.barSel = i;
        drawBarItem(t, i, true);
        selectNotify(t, t.bar, i, mouse);
    }
    const MenuItem& it = m->items[static_cast<size_t>(i)];
    if (open && !t.popupOpen && (it.flags & MF_POPUP)) {
        RECT r = t.barRects[static_cast<size_t>(i)];
        // The row at r.bottom is the black line under the bar, so the pop-up starts one below it.
        openPopup(t, it.popup, r.left, r.bottom + 1, i);
    }
}

// An index of -1 removes the highlight, and the owner is not notified of that.
void selectPopupItem(Tracker& t, int k, bool mouse) {
    if (k == t.popupSel) return;
    t.popupSel = k;
    drawPopup(t);
    if (k >= 0) selectNotify(t, t.popup, k, mouse);
}

// Grayed items count as selectable: the highlight may rest on them, and choose is what refuses
// them.
bool selectable(const MenuItem& it) {
    return !(it.flags & MF_SEPARATOR);
}

// Only an enabled command ends the session; anything else leaves the menu open.
void choose(Tracker& t, const MenuItem& it) {
    if (it.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)) return;
    if (it.flags & MF_POPUP) return;
    t.chosen = it.id;
    t.done = true;
}

int itemAt(const std::vector<RECT>& rects, POINT p) {
    // PtInRect leaves out the right and bottom edges, so a point on the border of two neighbours
    // belongs to just one.
    for (size_t i = 0; i < rects.size(); ++i)
        if (PtInRect(&rects[i], p)) return static_cast<int>(i);
    return -1;
}

void stepPopup(Tracker& t, int dir) {
    Menu* m = menuOf(t.popup);
    if (!m || m->items.empty()) return;
    int n = static_cast<int>(m->items.size());
    int k = t.popupSel;
    // At most n steps, so a menu made only of separators cannot loop forever.
    for (int step = 0; step < n; ++step) {
        // Without a selection, down starts at the first item and up at the last. Otherwise the
        // index wraps: of five items, up from 0 gives (0 - 1 + 5) % 5 = 4.
        k = k < 0 ? (dir > 0 ? 0 : n - 1) : (k + dir + n) % n;
        if (selectable(m->items[static_cast<size_t>(k)])) break;
    }
    selectPopupItem(t, k, false);
}

void handleKey(Tracker& t, int vk) {
    Menu* bar = menuOf(t.bar);
    switch (vk) {
        case VK_LEFT:
        case VK_RIGHT:
            if (bar && !bar->items.empty()) {
                int n = static_cast<int>(bar->items.size());
                // Noted beforehand, because selectBar closes the pop-up when the selection moves;
                // the neighbour is opened only if one was open.
                bool wasOpen = t.popupOpen;
                selectBar(t, (t.barSel + (vk == VK_RIGHT ? 1 : -1) + n) % n, wasOpen, false);
                if (wasOpen && t.popupOpen) stepPopup(t, 1);
            }
            break;
        case VK_DOWN:
        case VK_UP:
            // On a closed bar item the key first opens the pop-up, which starts without a
            // selection, and then steps: Down lands on the first item, Up on the last.
            if (!t.popupOpen && bar && t.barSel >= 0) selectBar(t, t.barSel, true, false);
            if (t.popupOpen) stepPopup(t, vk == VK_DOWN ? 1 : -1);
            break;
        case VK_RETURN:
            if (t.popupOpen && t.popupSel >= 0) {
                choose(t, menuOf(t.popup)->items[static_cast<size_t>(t.popupSel)]);
            } else if (!t.popupOpen && bar && t.barSel >= 0) {
                const MenuItem& it = bar->items[static_cast<size_t>(t.barSel)];
                if (it.flags & MF_POPUP) {
                    selectBar(t, t.barSel, true, false);
                    stepPopup(t, 1);
                } else {
                    choose(t, it);
                }
            }
            break;
        case VK_ESCAPE:
            // Escape goes back one level: the pop-up closes while the bar item stays selected, and
            // a second Escape ends the session. A standalone pop-up has no level above it.
            if (t.popupOpen && !t.standalone) closePopup(t);
            else t.done = true;
            break;
        case VK_MENU:
        case VK_F10: t.done = true; break;
        default: break;
    }
}

void handleChar(Tracker& t, char c) {
    // Return and Escape also arrive as characters after handleKey has dealt with them; without
    // this test they would end in the beep.
    if (static_cast<unsigned char>(c) < 0x20) return;
    char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Only the level in view is searched, the open pop-up or else the bar.
    Menu* m = menuOf(t.popupOpen ? t.popup : t.bar);
    if (!m) return;
    for (size_t i = 0; i < m->items.size(); ++i) {
        char mn;
        label(m->items[i].text, &mn, nullptr);
        if (!mn || mn != up) continue;
        if (t.popupOpen) {
            selectPopupItem(t, static_cast<int>(i), false);
            choose(t, m->items[i]);
        } else {
            const MenuItem& it = m->items[i];
            selectBar(t, static_cast<int>(i), true, false);
            // An open pop-up shows that the bar item had one; otherwise the item is itself a
            // command.
            if (t.popupOpen) stepPopup(t, 1);
            else choose(t, it);
        }
        return;
    }
    MessageBeep(0);
}

void handleMouse(Tracker& t, UINT msg, POINT p) {
    bool down = msg == WM_LBUTTONDOWN || msg == WM_NCLBUTTONDOWN || msg == WM_RBUTTONDOWN;
    bool up = msg == WM_LBUTTONUP || msg == WM_NCLBUTTONUP || msg == WM_RBUTTONUP;
    // Outside an open pop-up this stays -1, so the old layout of a closed one is not tested.
    int inPopup = t.popupOpen ? itemAt(t.layout.items, p) : -1;
    int inBar = menuOf(t.bar) ? itemAt(t.barRects, p) : -1;
    if (inPopup >= 0) {
        Menu* m = menuOf(t.popup);
        selectPopupItem(t, selectable(m->items[static_cast<size_t>(inPopup)]) ? inPopup : -1, true);
        // The choice falls on release, so one can press on the bar, drag into the pop-up and let
        // go on an item.
        if (up) choose(t, m->items[static_cast<size_t>(inPopup)]);
        return;
    }
    // The pop-up's own edge is neither an item nor outside, so a click there changes nothing.
    if (t.popupOpen && PtInRect(&t.layout.rect, p)) return;
    if (inBar >= 0) {
        // Moving onto another bar item switches to its pop-up without a press; over the selected
        // item only a press does something.
        if (down || inBar != t.barSel) selectBar(t, inBar, true, true);
        return;
    }
    if (t.popupOpen) selectPopupItem(t, -1, true);
    // Outside, only a press ends the session. A release does not, so a plain click on the bar
    // leaves the menu open.
    if (down) t.done = true;
}

UINT runTracker(Tracker& t) {
    // With the capture on the owner, mouse messages keep coming when the pointer leaves its
    // window.
    HWND oldCapture = SetCapture(t.owner);
    ++modalDepth;
    bool idleSent = false;
    while (!t.done) {
        MSG m;
        if (!PeekMessage(&m, HWND{}, 0, 0, PM_REMOVE)) {
            // Reported once per quiet stretch; the next message arms it again.
            if (!idleSent) enterIdleOwner(t.owner, MSGF_MENU, t.owner);
            idleSent = true;
            if (!win(t.owner)) break;
            continue;
        }
        idleSent = false;
        if (m.message == WM_QUIT) {
            // The quit message has been taken from the queue and is posted again, so that the
            // outer loop sees it and ends too.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (!win(t.owner)) break;
        // closeBox is set only by trackSystemMenu; in other sessions it is empty and contains no
        // point.
        if ((m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONDBLCLK) && PtInRect(&t.closeBox, m.pt) &&
            m.time - t.openedMs <= 500) {
            t.chosen = SC_CLOSE;
            t.done = true;
            break;
        }
        switch (m.message) {
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN: handleKey(t, static_cast<int>(m.wParam)); break;
            case WM_CHAR:
            case WM_SYSCHAR: handleChar(t, static_cast<char>(m.wParam)); break;
            case WM_KEYUP:
            case WM_SYSKEYUP: break;
            case WM_MOUSEMOVE:
            case WM_NCMOUSEMOVE:
            case WM_LBUTTONDOWN:
            case WM_LBUTTONUP:
            case WM_NCLBUTTONDOWN:
            case WM_NCLBUTTONUP:
            case WM_RBUTTONDOWN:
            case WM_RBUTTONUP:
            // A double click counts as a second press, or a quick second click would be lost.
            case WM_LBUTTONDBLCLK: handleMouse(t, m.message == WM_LBUTTONDBLCLK ? WM_LBUTTONDOWN : m.message, m.pt); break;
            default:
                // Everything else, such as painting and timers, goes to its window as usual, so
                // the program keeps working behind the menu.
                TranslateMessage(&m);
                DispatchMessage(&m);
                break;
        }
        // Keys reach TranslateMessage so that WM_CHAR follows WM_KEYDOWN.
        if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) TranslateMessage(&m);
    }
    closePopup(t);
    if (t.barSel >= 0) drawBarItem(t, t.barSel, false);
    --modalDepth;
    // The capture is handed back only while the owner still has it, as a handler may have given it
    // to another window.
    if (GetCapture() == t.owner) SetCapture(oldCapture);
    // Flags of 0xFFFF with a null menu are the Windows sign that the menu has closed.
    if (win(t.owner)) sendMessage(t.owner, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
    return t.chosen;
}

void startBarTracking(HWND h, int item, bool open, bool keyboard) {
    Window* w = win(h);
    if (!w || !menuOf(w->menu) || menuOf(w->menu)->items.empty()) return;
    Tracker t;
    t.owner = h;
    t.bar = w->menu;
    RECT wr = windowScreenRect(*w);
    // barLayout works in window coordinates, while the mouse points of messages are in screen
    // coordinates.
    for (RECT r : barLayout(*w)) t.barRects.push_back(rectOffset(r, wr.left, wr.top));
    sendMessage(h, WM_INITMENU, w->menu.value, 0);
    // The WM_INITMENU handler may have destroyed the window or the menu.
    if (!win(h) || !menuOf(t.bar)) return;
    item = std::clamp(item, 0, static_cast<int>(menuOf(t.bar)->items.size()) - 1);
    selectBar(t, item, open, !keyboard);
    if (keyboard && t.popupOpen) stepPopup(t, 1);
    UINT id = runTracker(t);
    // Posted and not sent, so the command runs after the tracking has been cleaned up and the
    // caller has returned.
    if (id && win(h)) PostMessage(h, WM_COMMAND, id, 0);
}

}  // namespace

// The system menu of a window's caption box; its choice comes as WM_SYSCOMMAND.
void trackSystemMenu(HWND h) {
    Window* w = win(h);
    if (!w) return;
    // Built anew for each use from the window's present style and destroyed after tracking, so
    // there is no state to keep in step.
    HMENU m = CreatePopupMenu();
    bool iconic = (w->style & WS_MINIMIZE) != 0;
    AppendMenu(m, iconic ? MF_ENABLED : MF_GRAYED, SC_RESTORE, "&Restore");
    AppendMenu(m, MF_GRAYED, SC_MOVE, "&Move");
    AppendMenu(m, MF_GRAYED, SC_SIZE, "&Size");
    AppendMenu(m, (w->style & WS_MINIMIZEBOX) && !iconic ? MF_ENABLED : MF_GRAYED, SC_MINIMIZE, "Mi&nimize");
    AppendMenu(m, MF_GRAYED, SC_MAXIMIZE, "Ma&ximize");
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m, MF_ENABLED, SC_CLOSE, "&Close\tAlt+F4");
    RECT r = windowScreenRect(*w);
    RECT in = frameInsets(*w);
    Tracker t;
    t.owner = h;
    t.standalone = true;
    int size = GetSystemMetrics(SM_CXSIZE);
    int capTop = r.top + in.top - menuBarHeight(*w) - captionHeight(*w);
    t.closeBox = RECT{r.left + in.left, capTop, r.left + in.left + size, capTop + captionHeight(*w)};
    // The time of the click that opened the menu, on the same clock as the message times
    // runTracker compares it with.
    t.openedMs = GetMessageTime();
    sendMessage(h, WM_INITMENU, m.value, 0);
    openPopup(t, m, r.left + in.left, r.top + in.top - menuBarHeight(*w), 0);
    UINT id = runTracker(t);
    destroyMenuTree(m);
    // The ids are SC_ codes, so they go out as WM_SYSCOMMAND and cannot be confused with the
    // program's own commands.
    if (id && win(h)) PostMessage(h, WM_SYSCOMMAND, id, 0);
}

void drawMenuBar(Window& w) {
    Menu* m = menuOf(w.menu);
    if (!m || !menuBarHeight(w) || !isVisibleTree(w)) return;
    // A window DC starts at the window's outer corner, the same origin as the barLayout
    // rectangles.
    HDC dc = GetWindowDC(w.handle);
    RECT wr = windowScreenRect(w);
    RECT in = frameInsets(w);
    int top = in.top - menuBarHeight(w);
    RECT bar{in.left, top, (wr.right - wr.left) - in.right, top + menuBarHeight(w) - 1};
    HBRUSH bg = CreateSolidBrush(GetSysColor(COLOR_MENU));
    FillRect(dc, &bar, bg);
    DeleteObject(bg);
    RECT line{bar.left, bar.bottom, bar.right, bar.bottom + 1};
    FillRect(dc, &line, GetStockObject(BLACK_BRUSH));
    auto rects = barLayout(w);
    for (size_t i = 0; i < m->items.size(); ++i) {
        // Clipping only decides whether an item is drawn; an item partly past the bar still gets
        // its full rectangle.
        RECT r = rectAnd(rects[i], bar);
        if (!rectEmpty(r)) drawItemText(dc, m->items[i], rects[i], false, kItemPad, 0);
    }
    ReleaseDC(w.handle, dc);
}

bool menuBarClick(HWND h, POINT screen) {
    Window* w = win(h);
    if (!w || !menuOf(w->menu)) return false;
    RECT wr = windowScreenRect(*w);
    auto rects = barLayout(*w);
    POINT local{screen.x - wr.left, screen.y - wr.top};
    int i = itemAt(rects, local);
    if (i < 0) return false;
    // Returns only when the tracking is over, so the caller's Window pointers may be out of date
    // by then.
    startBarTracking(h, i, true, false);
    return true;
}

bool menuKey(HWND h, int, char ch) {
    Window* w = win(h);
    Menu* m = w ? menuOf(w->menu) : nullptr;
    if (!m) return false;
    char up = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (size_t i = 0; i < m->items.size(); ++i) {
        char mn;
        label(m->items[i].text, &mn, nullptr);
        if (mn && mn == up) {
            // The first item with this mnemonic wins; starting by keyboard also highlights the
            // first entry of its pop-up.
            startBarTracking(h, static_cast<int>(i), true, true);
            return true;
        }
    }
    return false;
}

void trackMenuBar(HWND h, int item, bool byKeyboard) {
    // A mouse start opens the pop-up at once; a keyboard start only highlights the bar item until
    // a further key opens it.
    startBarTracking(h, item, !byKeyboard, byKeyboard);
}

void destroyMenuTree(HMENU h) {
    Menu* m = menuOf(h);
    if (!m) return;
    // The submenu handles are copied and the menu is removed before the recursion: `m` is no
    // longer valid after that, and a menu that contains itself is already gone when its handle
    // comes up again.
    std::vector<HMENU> subs;
    for (const auto& it : m->items)
        if (it.flags & MF_POPUP) subs.push_back(it.popup);
    menus().remove(h.value);
    for (HMENU s : subs) destroyMenuTree(s);
}

void resetMenus() {
    menus().clear();
}

}  // namespace detail

using namespace detail;

HMENU LoadMenu(HINSTANCE inst, LPCSTR name) {
    if (!name) return HMENU{};
    const ResourceEntry* e = findResourceEntry(inst, ResId{RT_MENU, {}}, resIdOf(name));
    return e ? parseMenu(e->bytes.data(), e->bytes.size()) : HMENU{};
}

HMENU LoadMenuIndirect(const void* bytes) {
    // The caller's template has no stated size; it is read up to its end marks.
    return parseMenu(static_cast<const uint8_t*>(bytes), 0x10000);
}

HMENU CreateMenu() {
    return newMenu(false);
}
HMENU CreatePopupMenu() {
    return newMenu(true);
}
BOOL DestroyMenu(HMENU h) {
    if (!menuOf(h)) return FALSE;
    destroyMenuTree(h);
    return TRUE;
}

HMENU GetMenu(HWND h) {
    Window* w = win(h);
    // A child window has no menu bar, so it always answers null.
    return w && !(w->style & WS_CHILD) ? w->menu : HMENU{};
}

BOOL SetMenu(HWND h, HMENU m) {
    Window* w = win(h);
    if (!w || (w->style & WS_CHILD)) return FALSE;
    // The former menu is only detached; it still exists and can be set again or destroyed by the
    // caller.
    w->menu = m;
    w->frameDirty = true;
    invalidateWindow(*w, nullptr, true, true);
    return TRUE;
}

HMENU GetSubMenu(HMENU h, int pos) {
    Menu* m = menuOf(h);
    if (!m || pos < 0 || pos >= static_cast<int>(m->items.size())) return HMENU{};
    const MenuItem& it = m->items[static_cast<size_t>(pos)];
    return (it.flags & MF_POPUP) ? it.popup : HMENU{};
}

HMENU GetSystemMenu(HWND, BOOL) {
    return HMENU{};
}

int GetMenuItemCount(HMENU h) {
    Menu* m = menuOf(h);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU h, int pos) {
    Menu* m = menuOf(h);
    if (!m || pos < 0 || pos >= static_cast<int>(m->items.size())) return static_cast<UINT>(-1);
    const MenuItem& it = m->items[static_cast<size_t>(pos)];
    // A pop-up gives the same -1 as a bad position, since it has no command id.
    return (it.flags & MF_POPUP) ? static_cast<UINT>(-1) : it.id;
}

UINT GetMenuState(HMENU h, UINT id, UINT flags) {
    MenuItem* it = findItem(h, id, flags);
    // This value has all bits set, so callers must compare with it before they test single flags.
    if (!it) return static_cast<UINT>(-1);
    UINT f = it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP | MF_MENUBREAK |
                          MF_MENUBARBREAK | MF_HELP);
    // For a pop-up the item count goes above the flag byte: five items add 0x500. This happens
    // only by position, as findItem does not match pop-ups by command.
    if (it->flags & MF_POPUP) f |= static_cast<UINT>(GetMenuItemCount(it->popup)) << 8;
    return f;
}

int GetMenuString(HMENU h, UINT id, LPSTR buffer, int size, UINT flags) {
    MenuItem* it = findItem(h, id, flags);
    if (!it) return 0;
    return copyOut(it->text, buffer, size);
}

BOOL InsertMenu(HMENU h, UINT pos, UINT flags, UINT idOrPopup, LPCSTR text) {
    if (flags & MF_BYPOSITION) {
        Menu* m = menuOf(h);
        if (!m) return FALSE;
        // A position past the end means append, so -1 as an unsigned value works too.
        size_t at = pos >= m->items.size() ? m->items.size() : pos;
        m->items.insert(m->items.begin() + static_cast<long>(at), makeItem(flags, idOrPopup, text));
        return TRUE;
    }
    HMENU owner;
    size_t index;
    // An unknown command is no error: the new item goes to the end of `h`. A known one gets it in
    // front, in whichever pop-up holds that command.
    if (!findItem(h, pos, flags, &owner, &index)) return AppendMenu(h, flags, idOrPopup, text);
    Menu* m = menuOf(owner);
    m->items.insert(m->items.begin() + static_cast<long>(index), makeItem(flags, idOrPopup, text));
    return TRUE;
}

BOOL AppendMenu(HMENU h, UINT flags, UINT idOrPopup, LPCSTR text) {
    Menu* m = menuOf(h);
    if (!m || m->items.size() >= 256) return FALSE;
    m->items.push_back(makeItem(flags, idOrPopup, text));
    return TRUE;
}

BOOL ModifyMenu(HMENU h, UINT pos, UINT flags, UINT idOrPopup, LPCSTR text) {
    // The item is replaced as a whole, so a check mark or gray state is lost unless the new flags
    // repeat it.
    MenuItem* it = findItem(h, pos, flags);
    if (!it) return FALSE;
    *it = makeItem(flags, idOrPopup, text);
    return TRUE;
}

BOOL RemoveMenu(HMENU h, UINT pos, UINT flags) {
    HMENU owner;
    size_t index;
    if (!findItem(h, pos, flags, &owner, &index)) return FALSE;
    Menu* m = menuOf(owner);
    // The item goes, but a submenu behind it lives on under its handle; DeleteMenu is the call
    // that destroys it as well.
    m->items.erase(m->items.begin() + static_cast<long>(index));
    return TRUE;
}

BOOL DeleteMenu(HMENU h, UINT pos, UINT flags) {
    HMENU owner;
    size_t index;
    MenuItem* it = findItem(h, pos, flags, &owner, &index);
    if (!it) return FALSE;
    // Copied before the erase, after which `it` no longer points to the deleted item.
    HMENU sub = (it->flags & MF_POPUP) ? it->popup : HMENU{};
    Menu* m = menuOf(owner);
    m->items.erase(m->items.begin() + static_cast<long>(index));
    if (sub) destroyMenuTree(sub);
    return TRUE;
}

BOOL EnableMenuItem(HMENU h, UINT id, UINT flags) {
    MenuItem* it = findItem(h, id, flags);
    if (!it) return -1;
    UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
    // MF_ENABLED is zero, so passing it clears both bits. The former bits are the result, with -1
    // for a missing item.
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(old);
}

DWORD CheckMenuItem(HMENU h, UINT id, UINT flags) {
    MenuItem* it = findItem(h, id, flags);
    if (!it) return static_cast<DWORD>(-1);
    DWORD old = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

void DrawMenuBar(HWND h) {
    Window* w = win(h);
    if (w) drawMenuBar(*w);
}

BOOL TrackPopupMenu(HMENU h, UINT, int x, int y, int, HWND owner, const RECT*) {
    if (!menuOf(h) || !win(owner)) return FALSE;
    Tracker t;
    t.owner = owner;
    t.standalone = true;
    sendMessage(owner, WM_INITMENU, h.value, 0);
    openPopup(t, h, x, y, 0);
    // The call blocks until the pop-up closes; its result does not show whether something was
    // chosen, since the choice comes as a posted WM_COMMAND.
    UINT id = runTracker(t);
    if (id && win(owner)) PostMessage(owner, WM_COMMAND, id, 0);
    return TRUE;
}

// --- Accelerators --------------------------------------------------------------

namespace {
struct AccelTable {
    std::vector<ACCEL> entries;
};
HandleTable<AccelTable>& accels() {
    static HandleTable<AccelTable> t(0x10);
    return t;
}
}  // namespace

namespace detail {
void resetAccels() {
    accels().clear();
}
}  // namespace detail

HACCEL LoadAccelerators(HINSTANCE inst, LPCSTR name) {
    if (!name) return HACCEL{};
    const ResourceEntry* e = findResourceEntry(inst, ResId{RT_ACCELERATOR, {}}, resIdOf(name));
    if (!e) return HACCEL{};
    // Entries of 5 bytes: flags, key, command; the last has flag 0x80.
    auto t = std::make_unique<AccelTable>();
    // A table without the end flag stops at the last complete entry.
    for (size_t pos = 0; pos + 5 <= e->bytes.size(); pos += 5) {
        // The bytes 89 73 00 2A 00 (hex) mean: last entry, virtual key with Ctrl (0x09), key 0x73,
        // which is F4, and command 42.
        const uint8_t* p = e->bytes.data() + pos;
        ACCEL a;
        a.fVirt = static_cast<BYTE>(p[0] & 0x7F);
        a.key = static_cast<WORD>(p[1] | (p[2] << 8));
        a.cmd = static_cast<WORD>(p[3] | (p[4] << 8));
        t->entries.push_back(a);
        if (p[0] & 0x80) break;
    }
    return HACCEL{accels().add(std::move(t))};
}

int TranslateAccelerator(HWND h, HACCEL table, const MSG* msg) {
    AccelTable* t = accels().get(table.value);
    Window* w = win(h);
    if (!t || !msg || !w) return 0;
    bool key = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    bool chr = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!key && !chr) return 0;
    bool shift = GetKeyState(VK_SHIFT) & 0x8000, ctrl = GetKeyState(VK_CONTROL) & 0x8000,
         alt = GetKeyState(VK_MENU) & 0x8000;
    for (const ACCEL& a : t->entries) {
        if (a.fVirt & FVIRTKEY) {
            if (!key || a.key != msg->wParam) continue;
            // Modifiers must match exactly in both directions, so an entry for Ctrl+S does not
            // fire on Ctrl+Shift+S.
            if (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != ctrl ||
                ((a.fVirt & FALT) != 0) != alt)
                continue;
        } else {
            if (!chr || a.key != msg->wParam) continue;
            // Shift and Ctrl are already part of the character code, so only Alt is compared.
            if (((a.fVirt & FALT) != 0) != alt) continue;
        }
        // A command of a grayed or disabled menu item is not sent.
        HMENU menu = GetMenu(h);
        if (menu) {
            // Gives the window the chance to update its gray states before they are read.
            sendMessage(h, WM_INITMENU, menu.value, 0);
            UINT state = GetMenuState(menu, a.cmd, MF_BYCOMMAND);
            // The key still counts as used, so it does not reach the window as ordinary input. A
            // command that is in no menu is sent.
            if (state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED))) return 1;
        }
        // The WM_INITMENU handler may have destroyed the window. The high word 1 marks an
        // accelerator; menu choices post 0 there.
        if (win(h)) sendMessage(h, WM_COMMAND, a.cmd, MAKELPARAM(0, 1));
        return 1;
    }
    return 0;
}

}  // namespace win16
