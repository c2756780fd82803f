// The "COMBOBOX" class: a selection field over a list. CBS_SIMPLE shows an
// edit field with the list always below it; CBS_DROPDOWN an edit field and a
// button that drops the list down; CBS_DROPDOWNLIST a field showing the
// chosen item, the list dropping down on a click or on Alt+Down or F4.
// Made of an edit control and a list box.
#include "platform/win16/controls_internal.h"

namespace win16 {
namespace detail {
namespace {

constexpr UINT kEditId = 1001, kListId = 1000;

struct Combo {
    HWND edit, list;
    bool dropped = false;
    bool openedByClick = false;  // the press that opened the list is still held
    bool settingEdit = false;    // the field's text is being set from the list
    int fieldHeight = 0, droppedHeight = 0;
    OwnerDraw draw;
};

Combo* comboOf(HWND h) {
    return controlOf<Combo>(h);
}
DWORD kindOf(const Window& w) {
    return w.style & 3;
}
int buttonWidth() {
    return GetSystemMetrics(SM_CXVSCROLL);
}
LRESULT toList(const Combo& c, UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
    return sendMessage(c.list, msg, wp, lp);
}

std::string itemText(const Combo& c, int i) {
    LRESULT len = toList(c, LB_GETTEXTLEN, static_cast<WPARAM>(i));
    if (len < 0) return {};
    std::string s(static_cast<size_t>(len) + 4, '\0');  // room for an item's data too
    toList(c, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
    s.resize(strnlen(s.c_str(), s.size()));
    return s;
}

RECT buttonRect(HWND h) {
    RECT r;
    GetClientRect(h, &r);
    return RECT{r.right - buttonWidth(), 0, r.right, r.bottom};
}

// The field shows the list's selection.
void selectionToField(HWND h) {
    Window* w = win(h);
    Combo* c = comboOf(h);
    if (!w || !c) return;
    if (c->edit) {
        int sel = static_cast<int>(toList(*c, LB_GETCURSEL));
        c->settingEdit = true;
        SetWindowText(c->edit, sel >= 0 ? itemText(*c, sel).c_str() : "");
        sendMessage(c->edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
        if ((c = comboOf(h))) c->settingEdit = false;
    } else {
        repaint(h);
    }
}

void closeList(HWND h) {
    Combo* c = comboOf(h);
    if (!c || !c->dropped) return;
    c->dropped = false;
    c->openedByClick = false;
    ShowWindow(c->list, SW_HIDE);
    if (GetCapture() == h) ReleaseCapture();
    repaint(h);
    notifyParent(h, CBN_CLOSEUP);
}

void dropList(HWND h) {
    Window* w = win(h);
    Combo* c = comboOf(h);
    if (!w || !c || c->dropped || kindOf(*w) == CBS_SIMPLE) return;
    notifyParent(h, CBN_DROPDOWN);
    if (!(c = comboOf(h)) || !(w = win(h))) return;
    RECT r = windowScreenRect(*w);
    int y = r.bottom;
    if (y + c->droppedHeight > 480) y = std::max(0, r.top - c->droppedHeight);
    c->dropped = true;
    int sel = static_cast<int>(toList(*c, LB_GETCURSEL));
    if (sel >= 0) toList(*c, LB_SETTOPINDEX, static_cast<WPARAM>(sel));
    SetWindowPos(c->list, HWND_TOP, r.left, y, r.right - r.left, c->droppedHeight, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // The combo box keeps the mouse while the list is down.
    SetCapture(h);
    repaint(h);
}

void toggleList(HWND h) {
    Combo* c = comboOf(h);
    if (!c) return;
    if (c->dropped) closeList(h);
    else dropList(h);
}

void paintField(HWND h, HDC dc) {
    Window* w = win(h);
    Combo* c = comboOf(h);
    if (!w || !c) return;
    RECT client;
    GetClientRect(h, &client);
    HBRUSH black = GetStockObject(BLACK_BRUSH);
    if (kindOf(*w) == CBS_SIMPLE) return;
    RECT button = buttonRect(h);
    FrameRect(dc, &button, black);
    RECT face{button.left + 1, button.top + 1, button.right - 1, button.bottom - 1};
    if (!rectEmpty(face)) draw3dBox(dc, face, c->dropped);
    // The button's arrow: a head pointing down over a bar.
    HBRUSH ink{static_cast<WORD>(((w->style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_WINDOWFRAME) + 1)};
    int cx = (face.left + face.right) / 2, cy = (face.top + face.bottom) / 2 - 2;
    for (int i = 0; i < 4; ++i) {
        RECT row{cx - 3 + i, cy + i, cx + 4 - i, cy + i + 1};
        FillRect(dc, &row, ink);
    }
    RECT bar{cx - 3, cy + 5, cx + 4, cy + 6};
    FillRect(dc, &bar, ink);
    if (kindOf(*w) != CBS_DROPDOWNLIST) return;
    RECT field{0, 0, button.left + 1, client.bottom};
    HBRUSH bg = controlColor(h, dc, CTLCOLOR_EDIT);
    RECT inner{1, 1, field.right - 1, field.bottom - 1};
    FillRect(dc, &inner, bg);
    FrameRect(dc, &field, black);
    RECT item{inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1};
    int sel = static_cast<int>(toList(*c, LB_GETCURSEL));
    bool focused = GetFocus() == h;
    if (w->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
        DWORD data = sel >= 0 ? static_cast<DWORD>(toList(*c, LB_GETITEMDATA, static_cast<WPARAM>(sel))) : 0;
        ownerDrawItem(c->draw, dc, sel, item, data, focused, focused);
        return;
    }
    HGDIOBJ oldFont = SelectObject(dc, controlFont(h));
    SetBkMode(dc, TRANSPARENT);
    if (focused) {
        FillRect(dc, &item, HBRUSH{COLOR_HIGHLIGHT + 1});
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else if (w->style & WS_DISABLED) {
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    }
    if (sel >= 0) {
        std::string text = itemText(*c, sel);
        RECT tr{item.left + 1, item.top, item.right, item.bottom};
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (focused) DrawFocusRect(dc, &item);
    SelectObject(dc, oldFont);
}

// Mouse messages while the list is down: the combo box holds the mouse.
void droppedMouse(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Combo* c = comboOf(h);
    if (!c) return;
    POINT screen = pointOf(lp);
    ClientToScreen(h, &screen);
    POINT inList = screen;
    ScreenToClient(c->list, &inList);
    int item = listItemAt(c->list, inList);
    RECT listRect, own;
    GetWindowRect(c->list, &listRect);
    GetWindowRect(h, &own);
    bool overList = PtInRect(&listRect, screen) != 0;
    switch (msg) {
        case WM_MOUSEMOVE:
            if ((wp & MK_LBUTTON) && item >= 0) chooseListItem(c->list, item);
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (overList && item < 0) {
                // The list's own scroll bar.
                if (int hit = hitTest(c->list, screen); hit == HTVSCROLL) trackWindowScrollBar(c->list, hit, screen);
            } else if (item >= 0) {
                chooseListItem(c->list, item);
            } else {
                closeList(h);
            }
            break;
        case WM_LBUTTONUP:
            if (item >= 0) {
                chooseListItem(c->list, item);
                closeList(h);
            } else if (!c->openedByClick && !overList && !PtInRect(&own, screen)) {
                closeList(h);
            }
            if ((c = comboOf(h))) c->openedByClick = false;
            break;
        default: break;
    }
}

bool onKey(HWND h, Combo& c, const Window& w, int vk) {
    switch (vk) {
        case VK_F4: toggleList(h); return true;
        case VK_RETURN:
        case VK_ESCAPE:
            if (!c.dropped) return false;
            closeList(h);
            return true;
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END:
            if (kindOf(w) == CBS_SIMPLE || (c.edit && !c.dropped && (vk == VK_HOME || vk == VK_END))) return false;
            sendMessage(c.list, WM_KEYDOWN, static_cast<WPARAM>(vk), 0);
            return true;
        default: return false;
    }
}

// The scroll bar of the box's style belongs to its list.
DWORD listStyle(const Window& w, DWORD bars) {
    DWORD s = LBS_NOTIFY | WS_BORDER | (bars & WS_VSCROLL);
    s |= w.style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE);  // the same bits in both
    if (w.style & CBS_SORT) s |= LBS_SORT;
    if (w.style & CBS_HASSTRINGS) s |= LBS_HASSTRINGS;
    return s;
}

void create(HWND h, Window& w, const CREATESTRUCT& cs) {
    Combo& c = makeControl<Combo>(w);
    // The box draws no scroll bar of its own in its frame.
    DWORD bars = w.style & (WS_VSCROLL | WS_HSCROLL);
    w.style &= ~bars;
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, controlFont(h));
    int line = lineHeightOf(dc);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    c.draw = OwnerDraw{w.parent, h, kOdtComboBox, w.id};
    if (w.style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) line = measureOwnerItem(c.draw, -1, line);
    c.fieldHeight = line + 6;
    int width = cs.cx;
    DWORD kind = kindOf(w);
    c.droppedHeight = std::max(cs.cy - c.fieldHeight, line + 2);
    if (kind != CBS_DROPDOWNLIST) {
        int ew = kind == CBS_SIMPLE ? width : width - buttonWidth() + 1;
        DWORD es = WS_CHILD | WS_VISIBLE | WS_BORDER | ((w.style & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0);
        c.edit = CreateWindow("EDIT", "", es, 0, 0, ew, c.fieldHeight, h, HMENU{static_cast<WORD>(kEditId)}, w.instance,
                              nullptr);
    }
    if (kind == CBS_SIMPLE) {
        c.list = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | listStyle(w, bars), 0, c.fieldHeight - 1, width,
                              std::max(0, cs.cy - c.fieldHeight + 1), h, HMENU{static_cast<WORD>(kListId)}, w.instance,
                              nullptr);
    } else {
        c.list = CreateWindow("COMBOLBOX", "", WS_POPUP | listStyle(w, bars), 0, 0, width, c.droppedHeight, h, HMENU{},
                              w.instance, reinterpret_cast<LPVOID>(static_cast<uintptr_t>(h.value)));
        // The box itself is as high as its field; the list drops below it.
        MoveWindow(h, w.rect.left, w.rect.top, width, c.fieldHeight, FALSE);
    }
}

LRESULT comboMessage(HWND h, Window& w, Combo& c, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case CB_ADDSTRING: return toList(c, LB_ADDSTRING, wp, lp);
        case CB_INSERTSTRING: return toList(c, LB_INSERTSTRING, wp, lp);
        case CB_DELETESTRING: {
            LRESULT r = toList(c, LB_DELETESTRING, wp, lp);
            if (!c.edit) repaint(h);
            return r;
        }
        case CB_RESETCONTENT:
            toList(c, LB_RESETCONTENT);
            if (c.edit) {
                c.settingEdit = true;
                SetWindowText(c.edit, "");
                if (Combo* again = comboOf(h)) again->settingEdit = false;
            }
            repaint(h);
            return CB_OKAY;
        case CB_GETCOUNT: return toList(c, LB_GETCOUNT);
        case CB_GETCURSEL: return toList(c, LB_GETCURSEL);
        case CB_SETCURSEL: {
            LRESULT r = toList(c, LB_SETCURSEL, wp);
            selectionToField(h);
            return r;
        }
        case CB_SELECTSTRING: {
            LRESULT r = toList(c, LB_SELECTSTRING, wp, lp);
            if (r >= 0) selectionToField(h);
            return r;
        }
        case CB_GETLBTEXT: return toList(c, LB_GETTEXT, wp, lp);
        case CB_GETLBTEXTLEN: return toList(c, LB_GETTEXTLEN, wp);
        case CB_FINDSTRING: return toList(c, LB_FINDSTRING, wp, lp);
        case CB_FINDSTRINGEXACT: return toList(c, LB_FINDSTRINGEXACT, wp, lp);
        case CB_GETITEMDATA: return toList(c, LB_GETITEMDATA, wp);
        case CB_SETITEMDATA: return toList(c, LB_SETITEMDATA, wp, lp);
        case CB_GETITEMHEIGHT: return toList(c, LB_GETITEMHEIGHT, wp);
        case CB_SETITEMHEIGHT: return toList(c, LB_SETITEMHEIGHT, wp, lp);
        case CB_SHOWDROPDOWN:
            if (wp) dropList(h);
            else closeList(h);
            return TRUE;
        case CB_GETDROPPEDSTATE: return c.dropped ? TRUE : FALSE;
        case CB_GETDROPPEDCONTROLRECT: {
            if (!lp) return CB_ERR;
            RECT r = windowScreenRect(w);
            *reinterpret_cast<RECT*>(lp) = RECT{r.left, r.top, r.right, r.bottom + c.droppedHeight};
            return CB_OKAY;
        }
        case CB_LIMITTEXT:
            if (!c.edit) return CB_ERR;
            sendMessage(c.edit, EM_LIMITTEXT, wp, 0);
            return TRUE;
        case CB_GETEDITSEL: return c.edit ? sendMessage(c.edit, EM_GETSEL, 0, 0) : LRESULT{CB_ERR};
        case CB_SETEDITSEL: return c.edit ? sendMessage(c.edit, EM_SETSEL, 0, lp) : LRESULT{CB_ERR};
        case CB_DIR: return listDirectory(c.list, static_cast<UINT>(wp), reinterpret_cast<LPCSTR>(lp), LB_ADDSTRING);
        default: return CB_ERR;
    }
}

LRESULT comboProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = win(h);
    if (!w) return 0;
    if (msg == WM_CREATE) {
        create(h, *w, *reinterpret_cast<const CREATESTRUCT*>(lp));
        Combo* c = comboOf(h);
        return c && c->list ? 0 : -1;
    }
    Combo* c = comboOf(h);
    if (!c) return DefWindowProc(h, msg, wp, lp);
    if (msg >= CB_GETEDITSEL && msg <= CB_FINDSTRINGEXACT) return comboMessage(h, *w, *c, msg, wp, lp);
    switch (msg) {
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            paintField(h, dc);
            EndPaint(h, &ps);
            return 0;
        }
        case WM_DESTROY:
            if (GetCapture() == h) ReleaseCapture();
            // A dropped list is a window of its own (its owner may have taken it already).
            if (Window* l = win(c->list); l && !(l->style & WS_CHILD)) DestroyWindow(c->list);
            return 0;
        case WM_SETFONT:
            w->font = HFONT{static_cast<WORD>(wp)};
            if (c->edit) sendMessage(c->edit, WM_SETFONT, wp, lp);
            sendMessage(c->list, WM_SETFONT, wp, lp);
            if (lp) repaint(h);
            return 0;
        case WM_GETFONT: return w->font.value;
        case WM_SETTEXT:
            if (c->edit) return sendMessage(c->edit, WM_SETTEXT, wp, lp);
            return CB_ERR;
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH: {
            if (c->edit) return sendMessage(c->edit, msg, wp, lp);
            int sel = static_cast<int>(toList(*c, LB_GETCURSEL));
            std::string text = sel >= 0 ? itemText(*c, sel) : std::string();
            if (msg == WM_GETTEXTLENGTH) return static_cast<LRESULT>(text.size());
            return copyOut(text, reinterpret_cast<LPSTR>(lp), static_cast<int>(wp));
        }
        case WM_CTLCOLOR: return sendMessage(w->parent, msg, wp, lp);  // the field's colours come from our parent
        case WM_SETFOCUS:
            if (c->edit) {
                SetFocus(c->edit);
                sendMessage(c->edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
                return 0;
            }
            repaint(h);
            notifyParent(h, CBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS: {
            HWND to{static_cast<WORD>(wp)};
            if (to && isDescendant(h, to)) return 0;
            bool hasEdit = c->edit.value != 0;
            closeList(h);
            repaint(h);
            if (!hasEdit) notifyParent(h, CBN_KILLFOCUS);
            return 0;
        }
        case WM_ENABLE:
            if (c->edit) EnableWindow(c->edit, wp != 0);
            repaint(h);
            return 0;
        case WM_COMMAND: {
            HWND from{LOWORD(static_cast<uintptr_t>(lp))};
            WORD code = HIWORD(static_cast<uintptr_t>(lp));
            if (from == c->list) {
                if (code == LBN_SELCHANGE) {
                    selectionToField(h);
                    notifyParent(h, CBN_SELCHANGE);
                } else if (code == LBN_DBLCLK) {
                    notifyParent(h, CBN_DBLCLK);
                }
            } else if (from == c->edit && !c->settingEdit) {
                switch (code) {
                    case EN_CHANGE: notifyParent(h, CBN_EDITCHANGE); break;
                    case EN_UPDATE: notifyParent(h, CBN_EDITUPDATE); break;
                    case EN_SETFOCUS: notifyParent(h, CBN_SETFOCUS); break;
                    case EN_KILLFOCUS:
                        if (!isDescendant(h, GetFocus())) {
                            closeList(h);
                            notifyParent(h, CBN_KILLFOCUS);
                        }
                        break;
                    default: break;
                }
            }
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
            if (c->dropped) {
                droppedMouse(h, msg, wp, lp);
                return 0;
            }
            if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
                POINT p = pointOf(lp);
                RECT button = buttonRect(h);
                if (kindOf(*w) == CBS_SIMPLE || (c->edit && !PtInRect(&button, p))) return 0;
                if (GetFocus() != h && !isDescendant(h, GetFocus())) SetFocus(h);
                if (!(c = comboOf(h))) return 0;
                dropList(h);
                if ((c = comboOf(h))) c->openedByClick = true;
            }
            return 0;
        case WM_KEYDOWN:
            if (!onKey(h, *c, *w, static_cast<int>(wp))) return DefWindowProc(h, msg, wp, lp);
            return 0;
        case WM_SYSKEYDOWN:
            if ((wp == VK_DOWN || wp == VK_UP) && kindOf(*w) != CBS_SIMPLE) {
                toggleList(h);
                return 0;
            }
            return DefWindowProc(h, msg, wp, lp);
        case WM_CHAR:
            if (!c->edit) sendMessage(c->list, WM_CHAR, wp, lp);
            return 0;
        case WM_GETDLGCODE: {
            // While the list is down, Enter and Esc close it instead of the dialog.
            LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
            return comboWantsKey(h, reinterpret_cast<const MSG*>(lp)) ? code | DLGC_WANTMESSAGE : code;
        }
        default: return DefWindowProc(h, msg, wp, lp);
    }
}

}  // namespace

bool comboWantsKey(HWND combo, const MSG* m) {
    Combo* c = comboOf(combo);
    return c && c->dropped && m && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE || m->wParam == '\r' || m->wParam == 0x1B);
}

void registerComboBoxClass() {
    WNDCLASS wc;
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = comboProc;
    wc.lpszClassName = "COMBOBOX";
    wc.hCursor = LoadCursor(HINSTANCE{}, IDC_ARROW);
    RegisterClass(&wc);
}

}  // namespace detail
}  // namespace win16
