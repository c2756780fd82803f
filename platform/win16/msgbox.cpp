// MessageBox: a modal pop-up with an icon, the text and a row of push
// buttons, running its own message loop until a button is chosen.
#include "platform/win16/user.h"

namespace win16 {
namespace detail {
namespace {

constexpr int kMargin = 12;
constexpr int kButtonW = 72, kButtonH = 26, kButtonGap = 12;
constexpr int kMaxTextW = 420;

// State of one open box. It lives on the stack of MessageBox while boxes holds its address, so the
// entry must be removed before that call returns. buttons and ids run in parallel: one index gives
// a button's window and the id it answers. result stays 0 while no choice is made; any other value
// ends the modal loop.
struct Box {
    HWND hwnd;
    std::string text;
    UINT type = 0;
    HICON icon;
    int result = 0;
    std::vector<HWND> buttons;
    std::vector<int> ids;
    RECT textRect{};
};
std::vector<Box*> boxes;
// One record for each box that was answered; a box whose window could not be created leaves none.
std::vector<MessageBoxRecord> logRecords;
int beeps = 0;

// Gives null for a message that arrives while CreateWindowEx is still running or after MessageBox
// has taken the box off the list, so boxProc tests the pointer before use.
Box* boxOf(HWND h) {
    for (Box* b : boxes)
        if (b->hwnd == h) return b;
    return nullptr;
}

// The answer for Escape and the close command: IDCANCEL if the box has that button, IDOK for a
// plain OK box, otherwise 0. A Yes/No box gives 0 and so cannot be dismissed without a choice.
int cancelId(const Box& b) {
    for (int id : b.ids)
        if (id == IDCANCEL) return IDCANCEL;
    return (b.type & MB_TYPEMASK) == MB_OK ? IDOK : 0;
}

LRESULT boxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Box* b = boxOf(h);
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            if (b) {
                if (b->icon) DrawIcon(dc, kMargin, kMargin, b->icon);
                SelectObject(dc, systemFont());
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
                RECT r = b->textRect;
                DrawText(dc, b->text.c_str(), -1, &r, DT_WORDBREAK | DT_NOPREFIX | DT_LEFT);
            }
            EndPaint(h, &ps);
            return 0;
        }
        case WM_COMMAND:
            // In the 16-bit message layout wParam is the control id and the high word of lParam
            // the notification code. The buttons are created with their answer as control id, so
            // wp is the result itself.
            if (b && HIWORD(lp) == BN_CLICKED) b->result = static_cast<int>(wp);
            return 0;
        case WM_CLOSE:
            // Only the result is set; the window stays until MessageBox has left its loop and
            // destroys it.
            if (b && cancelId(*b)) b->result = cancelId(*b);
            return 0;
        default: return DefWindowProc(h, msg, wp, lp);
    }
}

const char* buttonText(int id) {
    switch (id) {
        case IDOK: return "OK";
        case IDCANCEL: return "Cancel";
        case IDABORT: return "&Abort";
        case IDRETRY: return "&Retry";
        case IDIGNORE: return "&Ignore";
        case IDYES: return "&Yes";
        case IDNO: return "&No";
        default: return "";
    }
}

std::vector<int> buttonIds(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL: return {IDOK, IDCANCEL};
        case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
        case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO: return {IDYES, IDNO};
        case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
        default: return {IDOK};
    }
}

LPCSTR iconOf(UINT type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONHAND: return IDI_HAND;
        case MB_ICONQUESTION: return IDI_QUESTION;
        case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
        case MB_ICONASTERISK: return IDI_ASTERISK;
        default: return nullptr;
    }
}

// Moves the focus by dir (1 or -1) and wraps at both ends. Adding n keeps the dividend from going
// negative: with three buttons, from index 0 with dir -1, (0 - 1 + 3) % 3 = 2. If no button has
// the focus, the move counts from the first. The box must have at least one button, which
// buttonIds ensures.
void moveFocus(Box& b, int dir) {
    HWND f = GetFocus();
    int n = static_cast<int>(b.buttons.size());
    int i = 0;
    for (int k = 0; k < n; ++k)
        if (b.buttons[static_cast<size_t>(k)] == f) i = k;
    HWND next = b.buttons[static_cast<size_t>((i + dir + n) % n)];
    // The focused push button is the default one, as in a dialog.
    for (HWND bt : b.buttons) SendMessage(bt, BM_SETSTYLE, bt == next ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    SetFocus(next);
}

// Keys for the box, as a dialog manager would take them; true when taken.
bool boxKey(Box& b, const MSG& m) {
    if (!isDescendant(b.hwnd, m.hwnd) && m.hwnd != b.hwnd) return false;
    if (m.message == WM_KEYDOWN) {
        switch (m.wParam) {
            case VK_RETURN: {
                // Enter chooses the focused button. With the focus elsewhere nothing is chosen,
                // but the key is still taken.
                HWND f = GetFocus();
                for (size_t i = 0; i < b.buttons.size(); ++i)
                    if (b.buttons[i] == f) b.result = b.ids[i];
                return true;
            }
            case VK_ESCAPE:
                // Taken even when the box has no cancel answer, so Escape then does nothing.
                if (cancelId(b)) b.result = cancelId(b);
                return true;
            case VK_TAB: moveFocus(b, (GetKeyState(VK_SHIFT) & 0x8000) ? -1 : 1); return true;
            case VK_RIGHT:
            case VK_DOWN: moveFocus(b, 1); return true;
            case VK_LEFT:
            case VK_UP: moveFocus(b, -1); return true;
            default: return false;
        }
    }
    if (m.message == WM_CHAR || m.message == WM_SYSCHAR) {
        char c = static_cast<char>(std::toupper(static_cast<int>(m.wParam)));
        for (size_t i = 0; i < b.ids.size(); ++i) {
            const char* t = buttonText(b.ids[i]);
            const char* amp = std::strchr(t, '&');
            // The letter after the ampersand picks the button, with or without Alt: 'y' becomes
            // 'Y' and matches "&Yes". OK and Cancel have no ampersand and are passed over.
            if (amp && std::toupper(static_cast<unsigned char>(amp[1])) == c) {
                b.result = b.ids[i];
                return true;
            }
        }
        // Other characters are swallowed; a space is left to the focused button, which it presses.
        return m.wParam != ' ';
    }
    return false;
}

}  // namespace
}  // namespace detail

using namespace detail;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    static bool registered = false;
    // Registers the class on first use, and again when it is no longer found although the flag is
    // set.
    if (!registered || !GetClassInfo(HINSTANCE{}, "#MSGBOX", nullptr)) {
        WNDCLASS wc;
        wc.lpfnWndProc = boxProc;
        wc.lpszClassName = "#MSGBOX";
        wc.hbrBackground = HBRUSH{COLOR_WINDOW + 1};
        wc.hCursor = LoadCursor(HINSTANCE{}, IDC_ARROW);
        RegisterClass(&wc);
        registered = true;
    }
    Box box;
    box.text = text ? text : "";
    box.type = type;
    box.ids = buttonIds(type);
    if (LPCSTR ic = iconOf(type)) box.icon = LoadIcon(HINSTANCE{}, ic);
    std::string title = caption ? caption : "Error";

    // Measure the text and lay the box out around it.
    HDC mdc = CreateCompatibleDC(HDC{});
    SelectObject(mdc, systemFont());
    // DT_CALCRECT draws nothing: it turns this rectangle into the size of the text wrapped at 420
    // pixels. The same font and wrapping flags are used in WM_PAINT, so the drawn text fits what
    // was measured.
    RECT tr{0, 0, kMaxTextW, 0};
    DrawText(mdc, box.text.c_str(), -1, &tr, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    int captionW = textWidth(mdc, title) + 2 * GetSystemMetrics(SM_CXSIZE) + 16;
    DeleteDC(mdc);
    int iconW = box.icon ? 32 + kMargin : 0;
    int textH = std::max<int>(tr.bottom - tr.top, box.icon ? 32 : 0);
    // There is one gap fewer than buttons: three take 3 * 72 + 2 * 12 = 240 pixels.
    int buttonsW = static_cast<int>(box.ids.size()) * kButtonW + (static_cast<int>(box.ids.size()) - 1) * kButtonGap;
    int clientW = std::max({kMargin * 2 + iconW + (tr.right - tr.left), kMargin * 2 + buttonsW, captionW, 160});
    int clientH = kMargin + textH + kMargin + kButtonH + kMargin;
    // Text lower than the 32-pixel icon is centred beside it: 16 pixels of text start at 12 + (32
    // - 16) / 2 = 20.
    int textTop = kMargin + (box.icon && tr.bottom - tr.top < 32 ? (32 - (tr.bottom - tr.top)) / 2 : 0);
    box.textRect = RECT{kMargin + iconW, textTop, kMargin + iconW + (tr.right - tr.left), textTop + (tr.bottom - tr.top)};
    int fx = GetSystemMetrics(SM_CXDLGFRAME), fy = GetSystemMetrics(SM_CYDLGFRAME);
    int width = clientW + 2 * fx, height = clientH + 2 * fy + GetSystemMetrics(SM_CYCAPTION);
    int x = (640 - width) / 2, y = (480 - height) / 2;

    // Every other window of the program waits while the box is up.
    std::vector<HWND> disabled;
    // Only windows that are enabled now are listed, so one the program had disabled itself stays
    // disabled afterwards. The box does not exist yet and cannot get on the list.
    for (HWND t : topLevels())
        if (win(t) && IsWindowEnabled(t) && isVisibleTree(*win(t))) disabled.push_back(t);
    HWND previousActive = GetActiveWindow();
    HWND ownerTop = owner ? topLevelOf(owner) : HWND{};
    for (HWND t : disabled) EnableWindow(t, FALSE);

    box.hwnd = CreateWindowEx(WS_EX_DLGMODALFRAME, "#MSGBOX", title.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y,
                              width, height, ownerTop, HMENU{}, HINSTANCE{}, nullptr);
    if (!box.hwnd) {
        // Without a box nothing would ever enable these windows again, so it is undone before
        // returning 0.
        for (HWND t : disabled) EnableWindow(t, TRUE);
        return 0;
    }
    boxes.push_back(&box);
    // The default-button bits hold an index in steps of 0x100: MB_DEFBUTTON2 gives 1. An index
    // beyond the last button falls back to the first.
    int defIndex = static_cast<int>((type & MB_DEFMASK) >> 8);
    if (defIndex >= static_cast<int>(box.ids.size())) defIndex = 0;
    int bx = (clientW - buttonsW) / 2, by = clientH - kMargin - kButtonH;
    for (size_t i = 0; i < box.ids.size(); ++i) {
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP |
                      (static_cast<int>(i) == defIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        HWND b = CreateWindow("button", buttonText(box.ids[i]), style, bx, by, kButtonW, kButtonH, box.hwnd,
                              HMENU{static_cast<WORD>(box.ids[i])}, HINSTANCE{}, nullptr);
        box.buttons.push_back(b);
        bx += kButtonW + kButtonGap;
    }
    ShowWindow(box.hwnd, SW_SHOW);
    if (!box.buttons.empty()) SetFocus(box.buttons[static_cast<size_t>(defIndex)]);
    ++modalDepth;
    // The loop runs until a result is set, offering messages to boxKey. If it returns false, the
    // cancel answer stands in, or the default button's id where there is none, so the caller does
    // not get 0.
    if (!modalLoop(box.hwnd, ownerTop, [&] { return box.result != 0; }, [&](MSG& m) { return boxKey(box, m); }))
        box.result = cancelId(box) ? cancelId(box) : box.ids[static_cast<size_t>(defIndex)];
    --modalDepth;
    // Done before DestroyWindow, so messages sent during destruction no longer reach this Box.
    boxes.erase(std::remove(boxes.begin(), boxes.end(), &box), boxes.end());
    // The program may have destroyed some of these windows while the loop ran, hence the check.
    // They are enabled before the box goes, so that they can become active again.
    for (HWND t : disabled)
        if (win(t)) EnableWindow(t, TRUE);
    if (win(box.hwnd)) DestroyWindow(box.hwnd);
    if (previousActive && win(previousActive) && isVisibleTree(*win(previousActive))) activate(previousActive, WA_ACTIVE);
    logRecords.push_back(MessageBoxRecord{title, box.text, type, box.result});
    return box.result;
}

// Makes no sound and ignores the type; calls are only counted for messageBeepCount.
void MessageBeep(UINT) {
    ++beeps;
}

const std::vector<MessageBoxRecord>& messageBoxLog() {
    return logRecords;
}

int messageBeepCount() {
    return beeps;
}

namespace detail {
void resetMessageBoxes() {
    boxes.clear();
    logRecords.clear();
    beeps = 0;
}
}  // namespace detail

}  // namespace win16
