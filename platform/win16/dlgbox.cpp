// The dialog manager: dialogs made from templates, their default window
// procedure, keyboard navigation among the controls, and the modal loop.
#include <cctype>

#include "platform/win16/dialog.h"
#include "platform/win16/user.h"

namespace win16 {
namespace detail {
namespace {

constexpr char kDialogClass[] = "#32770";
// Edit controls select their whole text when the keyboard brings the focus.
constexpr UINT kEditSetSel = WM_USER + 1;

// The state kept for each dialog window. createFromTemplate fills it, DefDlgProc works on it as
// messages arrive, and EndDialog leaves the outcome in it for runModal to collect.
struct Dialog {
    HWND hwnd;
    DLGPROC proc = nullptr;
    HFONT font;
    // True when dialogFont created the font for this dialog, which then has to be deleted; the
    // system font must not be.
    bool ownFont = false;
    DialogBaseUnits units;
    bool modal = false;
    bool sysModal = false;
    bool noIdle = false;  // DS_NOIDLEMSG: the owner hears no WM_ENTERIDLE
    // EndDialog only sets this flag and the result; the modal loop polls it to know when to stop.
    bool ended = false;
    int result = 0;
    WORD defId = 0;  // 0: none named
    // The control that had the focus when the dialog was last deactivated. It may since have been
    // destroyed, hidden or disabled, so restoreFocus checks it before use.
    HWND focusSave;
};

// Keyed by window handle. The entries are shared pointers so that runModal can still read the
// result after WM_NCDESTROY has erased the entry.
std::map<WORD, std::shared_ptr<Dialog>>& dialogs() {
    static std::map<WORD, std::shared_ptr<Dialog>> d;
    return d;
}
// The dialog whose window is being created: its first message binds it.
std::shared_ptr<Dialog> creating;

// Messages reach the window procedure before CreateWindowEx returns, when the map has no entry
// yet, so the first unknown handle seen during creation is taken as the new dialog. The test on
// creating->hwnd lets this happen once. The pointer returned is borrowed and dies when the entry
// is erased, so look it up again after calling code that may destroy the dialog.
Dialog* dialogOf(HWND h) {
    auto& all = dialogs();
    auto it = all.find(h.value);
    if (it != all.end()) return it->second.get();
    if (creating && !creating->hwnd) {
        creating->hwnd = h;
        all[h.value] = creating;
        return creating.get();
    }
    return nullptr;
}

// The controls of a dialog in template order (the window list is front
// first, and each new control goes behind those before it).
std::vector<HWND> controlsOf(HWND dlg) {
    // The caller gets a copy, so it can send messages that add or remove controls while it loops;
    // handles in the copy may go stale on the way.
    Window* w = win(dlg);
    if (!w) return {};
    return w->children;
}

// Passing the message along lets a control decide for that one key whether it wants it. A window
// that no longer exists answers 0, which claims nothing.
UINT dlgCode(HWND h, const MSG* m = nullptr) {
    return win(h) ? static_cast<UINT>(sendMessage(h, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(m))) : 0;
}

// Only the window's own style bits count, not those of its ancestors, so controls qualify while
// the dialog itself is still hidden during creation.
bool usable(HWND h) {
    Window* w = win(h);
    return w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

// The dialog's control that holds `h` (h itself, or its ancestor below the dialog).
HWND controlOf(HWND dlg, HWND h) {
    Window* w = win(h);
    while (w && w->parent && w->parent != dlg) w = win(w->parent);
    return w && w->parent == dlg ? w->handle : HWND{};
}

bool isPushButton(HWND h) {
    return (dlgCode(h) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// Asked by message rather than read from Dialog::defId, so the dialog procedure can answer for
// itself. Without DC_HASDEFID in the high word the answer is 0, meaning no default.
WORD defaultId(HWND dlg) {
    LRESULT r = sendMessage(dlg, DM_GETDEFID, 0, 0);
    return HIWORD(static_cast<uintptr_t>(r)) == DC_HASDEFID ? LOWORD(static_cast<uintptr_t>(r)) : WORD{0};
}

// The push button that has the focus looks like the default one; when the
// focus leaves the push buttons the dialog's default button has it again.
void showDefault(HWND dlg, HWND focus) {
    // A focused push button wins over the named default. Below, only buttons whose current look is
    // wrong are sent BM_SETSTYLE, so calling this again changes nothing.
    HWND def = isPushButton(focus) ? focus : GetDlgItem(dlg, defaultId(dlg));
    for (HWND c : controlsOf(dlg)) {
        UINT code = dlgCode(c);
        if (c == def && (code & DLGC_UNDEFPUSHBUTTON)) sendMessage(c, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        if (c != def && (code & DLGC_DEFPUSHBUTTON)) sendMessage(c, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    }
}

// Moves the focus to a control as the keyboard does.
void focusControl(HWND dlg, HWND c) {
    if (!c || !win(c)) return;
    showDefault(dlg, c);
    SetFocus(c);
    // Handlers run by SetFocus may move the focus elsewhere, so the selection is made only if the
    // control still has it. The range 0 to 0xFFFF covers the whole text.
    if (GetFocus() == c && (dlgCode(c) & DLGC_HASSETSEL)) sendMessage(c, kEditSetSel, 0, MAKELPARAM(0, 0xFFFF));
}

HWND firstTabItem(HWND dlg) {
    for (HWND c : controlsOf(dlg))
        if (usable(c) && (win(c)->style & WS_TABSTOP)) return c;
    return HWND{};
}

void restoreFocus(Dialog& d) {
    HWND c = d.focusSave && isDescendant(d.hwnd, d.focusSave) && usable(d.focusSave) ? d.focusSave
                                                                                      : firstTabItem(d.hwnd);
    // With no control to take it the dialog keeps the focus, so its keys still work.
    if (!c) c = d.hwnd;
    // A dialog that falls back to itself while handling WM_SETFOCUS already has the focus; the
    // test keeps it from asking for it again.
    if (c != GetFocus()) SetFocus(c);
}

// The control a mnemonic letter names: a button takes it itself, a static
// passes it to the next control that can take the focus.
HWND mnemonicTarget(HWND dlg, char ch, bool& isButton) {
    auto kids = controlsOf(dlg);
    const int up = std::toupper(static_cast<unsigned char>(ch));
    for (size_t i = 0; i < kids.size(); ++i) {
        Window* w = win(kids[i]);
        if (!w || !usable(kids[i])) continue;
        UINT code = dlgCode(kids[i]);
        // Other controls, such as edits and lists, may hold '&' in their text as plain data, so
        // they are not searched.
        if (!(code & (DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_STATIC))) continue;
        if ((code & DLGC_STATIC) && (w->style & SS_NOPREFIX)) continue;
        const std::string& t = w->text;
        size_t amp = 0;
        bool hit = false;
        // A doubled "&&" is a literal ampersand and is stepped over, and the first single one
        // decides. In "Save && E&xit" the search skips the pair and compares X; a later '&' would
        // not be looked at.
        while ((amp = t.find('&', amp)) != std::string::npos && amp + 1 < t.size()) {
            if (t[amp + 1] == '&') {
                amp += 2;
                continue;
            }
            hit = std::toupper(static_cast<unsigned char>(t[amp + 1])) == up;
            break;
        }
        if (!hit) continue;
        if (!(code & DLGC_STATIC)) {
            isButton = true;
            return kids[i];
        }
        // A label has no use for the focus, so the next usable control that is not static gets it.
        // If none follows, the search ends here, even if a later control has the same letter.
        for (size_t j = i + 1; j < kids.size(); ++j)
            if (usable(kids[j]) && !(dlgCode(kids[j]) & DLGC_STATIC)) {
                isButton = false;
                return kids[j];
            }
        return HWND{};
    }
    return HWND{};
}

void command(HWND dlg, int id) {
    HWND c = GetDlgItem(dlg, id);
    // A disabled button is not pressed by its key either.
    if (c && !IsWindowEnabled(c)) {
        MessageBeep(0);
        return;
    }
    // A missing control still sends the command, with a handle of 0, so Enter and Escape work in
    // dialogs without an OK or Cancel button.
    sendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(c.value, BN_CLICKED));
}

// Builds a modal or modeless dialog in a fixed order: parse, register the class, prepare the
// Dialog, compute the frame, create the window hidden, create the controls, send WM_INITDIALOG,
// then set the focus and show. Each message sent on the way can run program code that destroys the
// dialog, so the handle is tested again after such steps. The result is a null handle if the
// dialog could not be made or did not survive.
HWND createFromTemplate(HINSTANCE inst, const void* bytes, size_t size, HWND owner, DLGPROC proc, LPARAM param,
                        bool modal) {
    DialogTemplate t;
    if (!parseDialogTemplate(static_cast<const uint8_t*>(bytes), size, t)) return HWND{};
    static bool registered = false;
    // The static flag alone is not enough: if the class can no longer be found it is registered
    // again.
    if (!registered || !GetClassInfo(HINSTANCE{}, kDialogClass, nullptr)) {
        WNDCLASS wc;
        wc.style = CS_SAVEBITS | CS_DBLCLKS;
        wc.lpfnWndProc = DefDlgProc;
        wc.cbWndExtra = DLGWINDOWEXTRA;
        wc.hCursor = LoadCursor(HINSTANCE{}, IDC_ARROW);
        wc.lpszClassName = kDialogClass;
        RegisterClass(&wc);
        registered = true;
    }
    auto d = std::make_shared<Dialog>();
    d->proc = proc;
    d->modal = modal;
    d->sysModal = modal && (t.style & DS_SYSMODAL);
    d->noIdle = (t.style & DS_NOIDLEMSG) != 0;
    d->ownFont = (t.style & DS_SETFONT) && t.pointSize;
    // A size of 0 makes dialogFont return the system font, so the font and the ownFont flag always
    // agree here.
    d->font = dialogFont(d->ownFont ? t.pointSize : 0, t.faceName);
    d->units = fontBaseUnits(d->font);

    // The window starts hidden so that it appears complete, after its controls exist and
    // WM_INITDIALOG has run; the template's own bit is consulted again at the end.
    const DWORD style = t.style & ~WS_VISIBLE;
    const DWORD exStyle = (t.style & DS_MODALFRAME) ? DWORD{WS_EX_DLGMODALFRAME} : DWORD{0};
    HMENU menu;
    // A child window takes a control id in place of a menu, so only other dialogs load one. A menu
    // name goes before a number.
    if (!(style & WS_CHILD) && (t.menu.number || t.menu.isName()))
        menu = LoadMenu(inst, t.menu.isName() ? t.menu.name.c_str() : MAKEINTRESOURCE(t.menu.number));

    // The template places the client area, in the owner's client coordinates.
    RECT r{t.x, t.y, t.x + t.cx, t.y + t.cy};
    // With base units of 8 by 16, x = 10 and cx = 100 give a left edge of 20 and a right edge of
    // 220 pixels.
    mapDialogUnits(d->units, r);
    // A throwaway Window that carries just the style and menu, so the frame's thickness can be
    // known before the real window exists. CreateWindowEx takes the outer rectangle, so the client
    // area is grown by these insets.
    Window shape;
    shape.style = style;
    shape.exStyle = exStyle;
    shape.menu = menu;
    RECT in = frameInsets(shape);
    r = RECT{r.left - in.left, r.top - in.top, r.right + in.right, r.bottom + in.bottom};
    // With DS_ABSALIGN the position is already in screen coordinates. A child is placed relative
    // to its parent's client area, so its offset goes back to zero.
    if (owner && win(owner) && !(t.style & DS_ABSALIGN)) {
        POINT o{0, 0};
        ClientToScreen(owner, &o);
        if (style & WS_CHILD) o = POINT{0, 0};
        r = RECT{r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
    }
    if (!(style & WS_CHILD)) {
        // Keep the whole dialog on the screen.
        int dx = std::max(0, r.right - 640), dy = std::max(0, r.bottom - 480);
        r = RECT{r.left - dx, r.top - dy, r.right - dx, r.bottom - dy};
        // This second shift comes last so that the top left corner wins when the dialog is too
        // big. One spanning 0 to 700 is first moved to -60 to 640, then back to 0 to 700.
        dx = std::max(0, -r.left), dy = std::max(0, -r.top);
        r = RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    }

    const char* cls = t.className.empty() ? kDialogClass : t.className.c_str();
    // Has to be set before CreateWindowEx, because dialogOf needs it for the messages sent during
    // the call, and cleared straight after, so that no later window is taken for this dialog.
    creating = d;
    HWND dlg = CreateWindowEx(exStyle, cls, t.caption.c_str(), style, r.left, r.top, r.right - r.left,
                              r.bottom - r.top, owner, menu, inst, nullptr);
    creating.reset();
    if (!dlg) {
        if (menu) DestroyMenu(menu);
        // ownFont is false by now if WM_NCDESTROY already ran and deleted the font, so it is not
        // deleted twice.
        if (d->ownFont) DeleteObject(d->font);
        return HWND{};
    }
    // A template can name the program's own class, whose procedure may not have called DefDlgProc
    // during creation. Then nothing has bound the dialog yet, and it is bound here.
    if (!d->hwnd) d->hwnd = dlg;
    dialogs()[dlg.value] = d;
    if (d->ownFont) sendMessage(dlg, WM_SETFONT, d->font.value, FALSE);

    for (const DialogItemTemplate& item : t.items) {
        RECT cr{item.x, item.y, item.x + item.cx, item.y + item.cy};
        mapDialogUnits(d->units, cr);
        // An icon's resource number travels as "#n", the form a name takes.
        std::string text = item.textIsOrdinal ? "#" + std::to_string(item.ordinal) : item.text;
        // The data belongs to the parsed template, which goes away when this function returns, so
        // the pointer is good only while the control is being created.
        void* data = item.creationData.empty() ? nullptr : const_cast<uint8_t*>(item.creationData.data());
        // A control has to be a child of the dialog whatever its template style says. For a child
        // the menu argument carries the control id.
        HWND c = CreateWindowEx(0, item.className.c_str(), text.c_str(), (item.style | WS_CHILD) & ~WS_POPUP, cr.left,
                                cr.top, cr.right - cr.left, cr.bottom - cr.top, dlg, HMENU{item.id}, inst, data);
        // Creating a control can run code that destroys the dialog. This is tested before c, since
        // there is then nothing left to destroy.
        if (!win(dlg)) return HWND{};
        if (!c) {
            // Like Windows, a dialog with a control that cannot be made is not made.
            DestroyWindow(dlg);
            return HWND{};
        }
        if (d->ownFont) sendMessage(c, WM_SETFONT, d->font.value, FALSE);
        // The first default push button in template order names the default id; later ones do not
        // replace it.
        if (!d->defId && (dlgCode(c) & DLGC_DEFPUSHBUTTON)) d->defId = item.id;
    }

    HWND first = firstTabItem(dlg);
    LRESULT focusIt = sendMessage(dlg, WM_INITDIALOG, first.value, param);
    if (!win(dlg)) return HWND{};
    // A nonzero answer to WM_INITDIALOG leaves the focus to the dialog manager; zero means the
    // procedure has placed it itself. The first control may have been destroyed meanwhile.
    if (focusIt && first && win(first)) focusControl(dlg, first);
    // If the procedure called EndDialog during WM_INITDIALOG, the dialog stays hidden instead of
    // flashing up.
    if ((t.style & WS_VISIBLE) && !d->ended) ShowWindow(dlg, SW_SHOWNORMAL);
    return win(dlg) ? dlg : HWND{};
}

int runModal(HWND dlg, HWND owner) {
    auto it = dialogs().find(dlg.value);
    if (it == dialogs().end()) return -1;
    // This copy keeps the state alive past DestroyWindow, which erases the map entry before the
    // result is returned.
    std::shared_ptr<Dialog> d = it->second;
    HWND ownerTop = owner ? topLevelOf(owner) : HWND{};
    // The owner waits while the dialog runs; a system-modal one stops every other window.
    std::vector<HWND> disabled;
    // Only windows that were enabled are remembered, so one the program had disabled itself stays
    // disabled afterwards.
    for (HWND t : topLevels())
        if ((t == ownerTop || (d->sysModal && t != dlg)) && IsWindowEnabled(t)) disabled.push_back(t);
    for (HWND t : disabled) EnableWindow(t, FALSE);
    ++modalDepth;
    // A dialog not made visible by its template shows once the queue is empty
    // (once only: a dialog that hides itself later stays hidden).
    bool showPending = !IsWindowVisible(dlg);
    auto showIt = [&] {
        if (showPending && !d->ended && win(dlg) && !IsWindowVisible(dlg)) ShowWindow(dlg, SW_SHOWNORMAL);
        showPending = false;
    };
    auto done = [&] { return d->ended; };
    auto dialogKeys = [&](MSG& m) { return IsDialogMessage(dlg, &m) != 0; };
    // With DS_NOIDLEMSG the loop gets no owner to notify. IsDialogMessage sees each message first
    // and dispatches those it accepts itself. If EndDialog was already called during creation,
    // done is true from the start.
    bool carriedOn = modalLoop(dlg, d->noIdle ? HWND{} : ownerTop, done, dialogKeys, showIt);
    --modalDepth;
    if (!carriedOn && !d->ended) {
        // The program is quitting: the dialog is cancelled so its procedure can tidy up.
        sendMessage(dlg, WM_COMMAND, IDCANCEL, MAKELPARAM(GetDlgItem(dlg, IDCANCEL).value, BN_CLICKED));
        // The procedure may ignore the cancel command; the caller still gets IDCANCEL.
        if (!d->ended) d->result = IDCANCEL;
    }
    // The owner is enabled before the dialog goes, so it becomes the active window.
    for (HWND t : disabled)
        if (win(t)) EnableWindow(t, TRUE);
    if (win(dlg)) {
        // Activation passes to the owner only if the dialog still has it, so a different active
        // window is left alone.
        if (ownerTop && win(ownerTop) && GetActiveWindow() == dlg && IsWindowVisible(ownerTop))
            activate(ownerTop, WA_ACTIVE);
        DestroyWindow(dlg);
    }
    return d->result;
}

const ResourceEntry* dialogResource(HINSTANCE inst, LPCSTR name) {
    return findResourceEntry(inst, ResId{RT_DIALOG, {}}, resIdOf(name));
}

}  // namespace

HBRUSH defaultControlColor(HDC dc, UINT type) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    if (type == CTLCOLOR_SCROLLBAR) {
        SetBkColor(dc, GetSysColor(COLOR_SCROLLBAR));
        // The brush is a system colour index plus one, not a created object. COLOR_SCROLLBAR is 0,
        // so without the one it would look like a null brush.
        return HBRUSH{COLOR_SCROLLBAR + 1};
    }
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return HBRUSH{COLOR_WINDOW + 1};
}

HBRUSH controlColor(HWND control, HDC dc, UINT type) {
    Window* w = win(control);
    // A window without a parent is asked about its own colours.
    HWND parent = w && w->parent ? w->parent : control;
    HBRUSH b{static_cast<WORD>(sendMessage(parent, WM_CTLCOLOR, dc.value, MAKELPARAM(control.value, type)))};
    return b ? b : defaultControlColor(dc, type);
}

void pushButtonFocus(HWND button, HWND newFocus) {
    Window* w = win(button);
    // Buttons in ordinary windows are left alone; the default look is managed only where the
    // parent is a registered dialog.
    if (!w || !w->parent || !dialogs().count(w->parent.value)) return;
    showDefault(w->parent, newFocus);
}

void resetDialogs() {
    dialogs().clear();
    creating.reset();
}

}  // namespace detail

using namespace detail;

// Gives the program's dialog procedure the first look at each message. A nonzero answer means
// handled, and the real result is then taken from DWL_MSGRESULT except for the few messages
// answered directly; zero falls through to the default handling below.
LRESULT DefDlgProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Dialog* d = dialogOf(h);
    if (d && d->proc) {
        // Cleared before each call, so that a value left by an earlier message is not returned for
        // this one.
        SetWindowLong(h, DWL_MSGRESULT, 0);
        BOOL r = d->proc(h, msg, wp, lp);
        if (r) {
            switch (msg) {
                // These answer with what the procedure returns.
                case WM_CTLCOLOR:
                case WM_COMPAREITEM:
                case WM_VKEYTOITEM:
                case WM_CHARTOITEM:
                case WM_INITDIALOG: return r;
                default: return GetWindowLong(h, DWL_MSGRESULT);
            }
        }
        // Zero is itself the answer to WM_INITDIALOG, telling createFromTemplate to leave the
        // focus alone, so it goes no further.
        if (msg == WM_INITDIALOG) return 0;
        // The procedure may have destroyed the dialog, which frees the old pointer; the window is
        // tested just after for the same reason.
        d = dialogOf(h);
    }
    if (!win(h)) return 0;
    switch (msg) {
        case WM_ERASEBKGND: {
            HDC dc{static_cast<WORD>(wp)};
            // The dialog asks itself for its background brush, so its procedure can choose the
            // colour as it does for the controls.
            HBRUSH b{static_cast<WORD>(sendMessage(h, WM_CTLCOLOR, wp, MAKELPARAM(h.value, CTLCOLOR_DLG)))};
            if (!b) b = defaultControlColor(dc, CTLCOLOR_DLG);
            RECT r;
            GetClientRect(h, &r);
            FillRect(dc, &r, b);
            return 1;
        }
        case WM_CLOSE: {
            // The close box and Alt+F4 are the Cancel button.
            HWND cancel = GetDlgItem(h, IDCANCEL);
            if (cancel && !IsWindowEnabled(cancel)) {
                MessageBeep(0);
                return 0;
            }
            // Sent even without a Cancel button, with a handle of 0, so the procedure still learns
            // that the user wants to close. Nothing is destroyed here; that is up to the
            // procedure.
            sendMessage(h, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel.value, BN_CLICKED));
            return 0;
        }
        case WM_ACTIVATE:
            if (!d) break;
            if (LOWORD(wp) == WA_INACTIVE) {
                HWND f = GetFocus();
                // The dialog's own handle is not saved, so an earlier remembered control is kept.
                if (f && isDescendant(h, f) && f != h) d->focusSave = f;
            } else {
                restoreFocus(*d);
            }
            return 0;
        case WM_SETFOCUS:
            if (d) restoreFocus(*d);
            return 0;
        case WM_NEXTDLGCTL: {
            HWND f = GetFocus();
            // With lp nonzero wp is the handle of the control to focus; otherwise wp gives the
            // direction, nonzero meaning backwards.
            HWND c = lp ? HWND{static_cast<WORD>(wp)} : GetNextDlgTabItem(h, f, wp != 0);
            focusControl(h, c);
            return 0;
        }
        case DM_GETDEFID:
            if (!d) return 0;
            return d->defId ? MAKELONG(d->defId, DC_HASDEFID) : 0;
        case DM_SETDEFID:
            if (!d) return 0;
            d->defId = static_cast<WORD>(wp);
            // The new default takes the look at once, unless a push button has the focus.
            showDefault(h, GetFocus());
            return TRUE;
        case WM_SETFONT:
            if (d) d->font = HFONT{static_cast<WORD>(wp)};
            return 0;
        case WM_GETFONT: return d ? d->font.value : 0;
        case WM_NCDESTROY: {
            if (d && d->ownFont) {
                DeleteObject(d->font);
                // Clearing the flag tells the failure path of createFromTemplate that the font is
                // gone.
                d->ownFont = false;
            }
            LRESULT r = DefWindowProc(h, msg, wp, lp);
            // Erased last, so that dialogOf still finds the dialog while DefWindowProc runs. d
            // must not be used after this.
            dialogs().erase(h.value);
            return r;
        }
        default: break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

// FALSE means the message belongs to some other window and the caller has to dispatch it. TRUE
// means it was acted on or dispatched here, so the caller must not dispatch it again.
BOOL IsDialogMessage(HWND dlg, MSG* m) {
    if (!m || !win(dlg) || !(m->hwnd == dlg || isDescendant(dlg, m->hwnd))) return FALSE;
    HWND target = m->hwnd;
    const bool key = m->message == WM_KEYDOWN || m->message == WM_CHAR || m->message == WM_SYSCHAR;
    if (key) {
        UINT code = dlgCode(target, m);
        if (!(code & DLGC_WANTMESSAGE)) {
            if (m->message == WM_KEYDOWN) {
                switch (m->wParam) {
                    case VK_TAB:
                        // Leaving the switch leads to the dispatch at the end, so a control that
                        // wants the key receives it as usual.
                        if (code & DLGC_WANTTAB) break;
                        // The high bit of the key state says that Shift is down, which turns the
                        // direction round.
                        focusControl(dlg, GetNextDlgTabItem(dlg, target, (GetKeyState(VK_SHIFT) & 0x8000) != 0));
                        return TRUE;
                    case VK_LEFT:
                    case VK_UP:
                    case VK_RIGHT:
                    case VK_DOWN: {
                        if (code & DLGC_WANTARROWS) break;
                        const bool back = m->wParam == VK_LEFT || m->wParam == VK_UP;
                        // Texts and group boxes of the group are passed over.
                        HWND next = target;
                        // The walk ends on coming back to target. Target can also be a window
                        // inside a control, which the group search never returns, so the count
                        // bounds the loop.
                        for (int guard = 0; guard < 256; ++guard) {
                            next = GetNextDlgGroupItem(dlg, next, back);
                            if (!next || next == target || !(dlgCode(next) & DLGC_STATIC)) break;
                        }
                        if (next && next != target) {
                            focusControl(dlg, next);
                            // A radio button reached with the arrows is chosen.
                            if ((dlgCode(next) & DLGC_RADIOBUTTON) && GetFocus() == next) clickButton(next);
                        }
                        return TRUE;
                    }
                    case VK_RETURN: {
                        HWND f = GetFocus();
                        // A focused push button is pressed by Enter before the default one. With
                        // neither, or with an id of 0 throughout, IDOK is sent.
                        int id = f && isPushButton(f) && isDescendant(dlg, f) ? static_cast<int>(win(f)->id) : 0;
                        if (!id) id = defaultId(dlg);
                        command(dlg, id ? id : IDOK);
                        return TRUE;
                    }
                    case VK_ESCAPE: command(dlg, IDCANCEL); return TRUE;
                    default: break;
                }
            } else {
                const char ch = static_cast<char>(m->wParam);
                // Alt with a letter always looks for a mnemonic. A plain letter does so only when
                // the focused control takes no characters, so typing into an edit control is not
                // stolen.
                if (m->message == WM_SYSCHAR || !(code & DLGC_WANTCHARS)) {
                    bool button = false;
                    if (HWND c = mnemonicTarget(dlg, ch, button)) {
                        if (button) {
                            focusControl(dlg, c);
                            clickButton(c);
                        } else {
                            focusControl(dlg, c);
                        }
                        return TRUE;
                    }
                }
            }
        }
    }
    // Keys acted on above have returned already, so no WM_CHAR is made from them; a keystroke left
    // to its control needs this call to become a character.
    TranslateMessage(m);
    DispatchMessage(m);
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dlg, HWND control, BOOL previous) {
    auto kids = controlsOf(dlg);
    std::vector<HWND> stops;
    for (HWND c : kids)
        if (usable(c) && (win(c)->style & WS_TABSTOP)) stops.push_back(c);
    if (stops.empty()) return HWND{};
    HWND from = controlOf(dlg, control);
    auto it = std::find(stops.begin(), stops.end(), from);
    const int n = static_cast<int>(stops.size());
    if (it == stops.end()) {
        // From a control that is no tab stop: the next stop after it in order.
        auto pos = std::find(kids.begin(), kids.end(), from);
        // Control is null, the dialog itself or outside it, so there is no position to go on from:
        // start at the proper end.
        if (pos == kids.end()) return previous ? stops.back() : stops.front();
        if (previous) {
            // A reverse iterator made from pos begins at the element before it, so the search goes
            // backwards from the control.
            for (auto k = std::make_reverse_iterator(pos); k != kids.rend(); ++k)
                if (std::find(stops.begin(), stops.end(), *k) != stops.end()) return *k;
            return stops.back();
        }
        for (auto k = pos; k != kids.end(); ++k)
            if (std::find(stops.begin(), stops.end(), *k) != stops.end()) return *k;
        return stops.front();
    }
    int i = static_cast<int>(it - stops.begin());
    // Adding n - 1 steps back one without a negative remainder: with four stops and i = 0, (0 + 3)
    // % 4 is 3, the last. A lone stop returns itself.
    return stops[static_cast<size_t>((i + (previous ? n - 1 : 1)) % n)];
}

HWND GetNextDlgGroupItem(HWND dlg, HWND control, BOOL previous) {
    auto kids = controlsOf(dlg);
    HWND from = controlOf(dlg, control);
    auto pos = std::find(kids.begin(), kids.end(), from);
    if (pos == kids.end()) return HWND{};
    // The group runs from a WS_GROUP control up to the next one.
    size_t i = static_cast<size_t>(pos - kids.begin());
    // The scan back also stops at the first control, so controls ahead of any WS_GROUP form a
    // group of their own.
    size_t start = i;
    while (start > 0 && !(win(kids[start])->style & WS_GROUP)) --start;
    size_t end = i + 1;
    while (end < kids.size() && !(win(kids[end])->style & WS_GROUP)) ++end;
    const size_t n = end - start;
    for (size_t step = 1; step < n; ++step) {
        // Positions wrap within the group. For controls 2 to 4, n is 3: going back from 2 gives 2
        // + (0 + 3 - 1) % 3 = 4, and going forward from 4 gives 2 + (2 + 1) % 3 = 2.
        size_t k = previous ? start + (i - start + n - step) % n : start + (i - start + step) % n;
        if (usable(kids[k])) return kids[k];
    }
    return from;
}

// Returns only after the dialog has ended, with the value given to EndDialog, or -1 if it could
// not be created. A procedure that ends with -1 cannot be told apart from that.
int DialogBoxIndirectParam(HINSTANCE inst, const void* bytes, size_t size, HWND owner, DLGPROC proc, LPARAM param) {
    HWND dlg = createFromTemplate(inst, bytes, size, owner, proc, param, true);
    if (!dlg) return -1;
    return runModal(dlg, owner);
}

int DialogBoxIndirect(HINSTANCE inst, const void* bytes, size_t size, HWND owner, DLGPROC proc) {
    return DialogBoxIndirectParam(inst, bytes, size, owner, proc, 0);
}

int DialogBoxParam(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
    const ResourceEntry* e = dialogResource(inst, name);
    if (!e) return -1;
    return DialogBoxIndirectParam(inst, e->bytes.data(), e->bytes.size(), owner, proc, param);
}

int DialogBox(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc) {
    return DialogBoxParam(inst, name, owner, proc, 0);
}

// Returns at once with the window. No loop runs here, so the program's own message loop has to
// call IsDialogMessage for the dialog keys to work.
HWND CreateDialogIndirectParam(HINSTANCE inst, const void* bytes, size_t size, HWND owner, DLGPROC proc,
                               LPARAM param) {
    return createFromTemplate(inst, bytes, size, owner, proc, param, false);
}

HWND CreateDialogParam(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
    const ResourceEntry* e = dialogResource(inst, name);
    if (!e) return HWND{};
    return createFromTemplate(inst, e->bytes.data(), e->bytes.size(), owner, proc, param, false);
}

HWND CreateDialog(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc) {
    return CreateDialogParam(inst, name, owner, proc, 0);
}

// Destroys nothing, so a dialog procedure can call it and carry on using its window. For a modal
// dialog the loop in runModal sees the flag and does the rest.
void EndDialog(HWND h, int result) {
    Dialog* d = dialogOf(h);
    if (!d) return;
    d->ended = true;
    d->result = result;
    // A modeless dialog is hidden; its owner destroys it.
    if (win(h) && !d->modal) ShowWindow(h, SW_HIDE);
}

BOOL SetDlgItemText(HWND dlg, int id, LPCSTR text) {
    return SetWindowText(GetDlgItem(dlg, id), text);
}

int GetDlgItemText(HWND dlg, int id, LPSTR buffer, int size) {
    return GetWindowText(GetDlgItem(dlg, id), buffer, size);
}

void SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned) {
    std::string s = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    SetDlgItemText(dlg, id, s.c_str());
}

UINT GetDlgItemInt(HWND dlg, int id, BOOL* translated, BOOL isSigned) {
    // Failure is the starting assumption, so each early return below reports it. This is how a
    // caller tells a real 0 from bad text.
    if (translated) *translated = FALSE;
    HWND c = GetDlgItem(dlg, id);
    if (!c) return 0;
    char buf[64];
    GetWindowText(c, buf, sizeof buf);
    const char* p = buf;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    // Without isSigned the minus is not consumed and fails the digit test below, so "-5" is
    // refused.
    if (isSigned && *p == '-') {
        negative = true;
        ++p;
    }
    if (*p < '0' || *p > '9') return 0;
    long value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p - '0');
        // Testing after each digit also keeps value from overflowing on long input: it never
        // exceeds 655359 before the return.
        if (value > 65535) return 0;  // too large for a 16-bit number
        ++p;
    }
    while (*p == ' ' || *p == '\t') ++p;
    // Only blanks may follow the number: "42 " gives 42, while "42a" is refused.
    if (*p) return 0;
    if (negative) value = -value;
    // "40000" passes the digit loop but is refused here when signed, and accepted when unsigned;
    // "-32768" is still in range.
    if (isSigned && (value < -32768 || value > 32767)) return 0;
    if (translated) *translated = TRUE;
    return isSigned ? static_cast<UINT>(static_cast<int>(value)) : static_cast<UINT>(value);
}

void CheckDlgButton(HWND dlg, int id, UINT check) {
    SendDlgItemMessage(dlg, id, BM_SETCHECK, check, 0);
}

UINT IsDlgButtonChecked(HWND dlg, int id) {
    HWND c = GetDlgItem(dlg, id);
    return c ? static_cast<UINT>(sendMessage(c, BM_GETCHECK, 0, 0)) : 0;
}

void CheckRadioButton(HWND dlg, int firstId, int lastId, int checkId) {
    for (HWND c : controlsOf(dlg)) {
        int id = GetDlgCtrlID(c);
        // One pass both checks the chosen button and clears the rest of the inclusive id range;
        // controls outside it are not touched.
        if (id >= firstId && id <= lastId) sendMessage(c, BM_SETCHECK, id == checkId ? 1 : 0, 0);
    }
}

LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp) {
    HWND c = GetDlgItem(dlg, id);
    return c ? sendMessage(c, msg, wp, lp) : 0;
}

void MapDialogRect(HWND dlg, RECT* r) {
    if (!r) return;
    Dialog* d = win(dlg) ? dialogOf(dlg) : nullptr;
    // A window that is not a dialog has no units of its own and gets those of the system font.
    mapDialogUnits(d ? d->units : fontBaseUnits(HFONT{}), *r);
}

// Because the dots invert what is there, drawing the same rectangle a second time removes it.
void DrawFocusRect(HDC dc, const RECT* r) {
    if (!r || r->right <= r->left || r->bottom <= r->top) return;
    // Every other pixel of the outline, inverted.
    auto dot = [&](int x, int y) {
        RECT p{x, y, x + 1, y + 1};
        InvertRect(dc, &p);
    };
    for (int x = r->left; x < r->right; x += 2) {
        dot(x, r->top);
        // In a rectangle one pixel high both edges are the same row, and inverting it twice would
        // erase the dots.
        if (r->bottom - 1 > r->top) dot(x, r->bottom - 1);
    }
    // The horizontal edges already hold the corners, so the sides start two pixels down and stop
    // short of the bottom row. In a 5 by 5 rectangle at 0, the sides add only y = 2.
    for (int y = r->top + 2; y < r->bottom - 1; y += 2) {
        dot(r->left, y);
        if (r->right - 1 > r->left) dot(r->right - 1, y);
    }
}

}  // namespace win16
