// The About box and its credits scroller.
//
// The scroller keeps the credits in an off-screen bitmap one line taller than
// its window (plus a line to spare) and shows it from a row that moves down
// one pixel every 40 ms; when a whole line has gone by, the bitmap moves up a
// line and the next credit line is drawn at its foot. The window timer is not
// finer than the system tick, so each step moves by the pixels the clock says
// are due: 25 a second, however often the timer comes.
#include "trail/engine/about.h"

#include <algorithm>

namespace trail {

using namespace win16;

namespace {

constexpr UINT kScrollTimerId = 1;
constexpr WORD kCreditsResource = 100;

CreditsScroller gScroller;

struct AboutBox {
    HWND dialog;
    HBITMAP logo;
    bool open = false;
};
AboutBox gAbout;

HINSTANCE instance() { return programInstance(); }

// The bitmap and the text each go once, whichever of the dialog's close and
// the scroller's destruction comes first.
void releaseScrollerBitmap() {
    if (gScroller.bitmap) DeleteObject(gScroller.bitmap);
    gScroller.bitmap = HBITMAP{};
}

void releaseCreditsText() {
    if (gScroller.textResource) FreeResource(gScroller.textResource);
    gScroller.textResource = HGLOBAL{};
    gScroller.text = nullptr;
    gScroller.size = 0;
    gScroller.next = 0;
}

void stopScrolling() {
    if (gScroller.timer && gScroller.window) KillTimer(gScroller.window, kScrollTimerId);
    gScroller.timer = 0;
}

void drawCreditLine(HDC mem, int y) {
    const std::string line = nextCreditLine(gScroller.text, gScroller.size, gScroller.next);
    TextOut(mem, 2, y, line.c_str(), static_cast<int>(line.size()));
}

// Runs `draw` on a memory context that holds the scroller's bitmap.
template <class Draw>
void onBitmap(HDC like, Draw draw) {
    HDC mem = CreateCompatibleDC(like);
    if (!mem) return;
    HGDIOBJ old = SelectObject(mem, gScroller.bitmap);
    draw(mem);
    SelectObject(mem, old);
    DeleteDC(mem);
}

void createScroller(HWND hwnd) {
    RECT client;
    GetClientRect(hwnd, &client);
    const int w = client.right - client.left, h = client.bottom - client.top;
    HDC dc = GetDC(hwnd);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    const int t = std::max(1, tm.tmHeight);
    gScroller.window = hwnd;
    gScroller.lineHeight = t;
    gScroller.width = w;
    gScroller.height = (h + t) / t * t + t;
    gScroller.offset = 0;
    if (w > 0) gScroller.bitmap = CreateCompatibleBitmap(dc, w, gScroller.height);
    if (gScroller.bitmap) {
        onBitmap(dc, [&](HDC mem) {
            PatBlt(mem, 0, 0, w, gScroller.height, WHITENESS);
            for (int y = 0; y < gScroller.height; y += t) drawCreditLine(mem, y);
        });
    }
    ReleaseDC(hwnd, dc);
    gScroller.timer = static_cast<uint16_t>(SetTimer(hwnd, kScrollTimerId, kCreditsStepMs, nullptr));
    gScroller.startMs = GetTickCount();
    gScroller.scrolled = 0;
}

// Moves the credits up by `pixels` and shows them. A repaint moves them by
// nothing, so it shows exactly what the last step showed.
void scrollStep(HDC dc, uint32_t pixels) {
    if (!gScroller.bitmap) return;
    const int t = gScroller.lineHeight, w = gScroller.width, H = gScroller.height;
    gScroller.offset += static_cast<int>(std::min<uint32_t>(pixels, static_cast<uint32_t>(H)));
    if (gScroller.offset >= t) {
        onBitmap(dc, [&](HDC mem) {
            while (gScroller.offset >= t) {
                gScroller.offset -= t;
                BitBlt(mem, 0, 0, w, H - t, mem, 0, t, SRCCOPY);
                PatBlt(mem, 0, H - t, w, t, WHITENESS);
                drawCreditLine(mem, H - t);
            }
        });
    }
    onBitmap(dc, [&](HDC mem) { BitBlt(dc, 0, 0, w, H - gScroller.offset, mem, 0, gScroller.offset, SRCCOPY); });
}

void centreOnScreen(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC dc = GetDC(hwnd);
    MoveWindow(hwnd, (GetDeviceCaps(dc, HORZRES) - w) / 2, (GetDeviceCaps(dc, VERTRES) - h) / 2, w, h, FALSE);
    ReleaseDC(hwnd, dc);
}

// The logo over the dialog: white pixels leave the dialog's own colour.
void paintLogo(HWND hwnd) {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    if (gAbout.logo) {
        BITMAP bm;
        GetObject(gAbout.logo, sizeof bm, &bm);
        HDC mem = CreateCompatibleDC(ps.hdc);
        HGDIOBJ old = SelectObject(mem, gAbout.logo);
        BitBlt(ps.hdc, 10, 13, bm.bmWidth, bm.bmHeight, mem, 0, 0, MERGEPAINT);
        BitBlt(ps.hdc, 10, 13, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCAND);
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    EndPaint(hwnd, &ps);
}

void closeAbout(HWND hwnd) {
    releaseCreditsText();
    releaseScrollerBitmap();
    stopScrolling();
    if (gAbout.logo) DeleteObject(gAbout.logo);
    gAbout.logo = HBITMAP{};
    EndDialog(hwnd, 0);
}

bool registerCreditsClass() {
    WNDCLASS existing;
    if (GetClassInfo(instance(), kCreditsClassName, &existing)) return true;
    WNDCLASS wc;
    wc.style = CS_OWNDC | CS_BYTEALIGNCLIENT;
    wc.lpfnWndProc = creditsWindowProc;
    wc.hInstance = instance();
    wc.lpszClassName = kCreditsClassName;
    RegisterClass(&wc);
    return GetClassInfo(instance(), kCreditsClassName, &existing);
}

void loadCreditsText() {
    HRSRC found = FindResource(instance(), MAKEINTRESOURCE(kCreditsResource), MAKEINTRESOURCE(RT_RCDATA));
    if (!found) return;
    gScroller.textResource = LoadResource(instance(), found);
    gScroller.text = static_cast<const char*>(LockResource(gScroller.textResource));
    gScroller.size = gScroller.text ? SizeofResource(instance(), found) : 0;
}

}  // namespace

std::string nextCreditLine(const char* text, size_t size, size_t& index) {
    std::string line;
    size_t i = index;
    while (text && i < size && text[i] != '\n' && text[i] != '\0') line += text[i++];
    index = text && i < size && text[i] == '\n' ? i + 1 : 0;
    return line;
}

const CreditsScroller& creditsScroller() { return gScroller; }

LRESULT creditsWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        createScroller(hwnd);
        return 0;
    case WM_TIMER: {
        const uint32_t due = (GetTickCount() - gScroller.startMs) / kCreditsStepMs;
        const uint32_t pixels = due - gScroller.scrolled;
        gScroller.scrolled = due;
        HDC dc = GetDC(hwnd);
        scrollStep(dc, pixels);
        ReleaseDC(hwnd, dc);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        scrollStep(ps.hdc, 0);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_DESTROY:
        stopScrolling();
        releaseScrollerBitmap();
        gScroller.window = HWND{};
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

BOOL aboutDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        gAbout.dialog = hwnd;
        centreOnScreen(hwnd);
        gAbout.logo = LoadBitmap(instance(), "LOGO3");
        return TRUE;
    case WM_PAINT:
        paintLogo(hwnd);
        return TRUE;
    case WM_COMMAND:
        // OK, and Esc or the close box (which come as Cancel).
        if (wParam == IDOK || wParam == IDCANCEL) {
            closeAbout(hwnd);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

void showAboutBox(HWND owner) {
    if (gAbout.open) return;
    gScroller = CreditsScroller{};
    if (!registerCreditsClass()) return;
    loadCreditsText();
    gAbout.open = true;
    // With the main window as its owner the menu cannot open a second one
    // over the program-wide scroller while this one runs.
    DialogBoxParam(instance(), kAboutTemplate, owner, aboutDialogProc, 0);
    gAbout.open = false;
    // Whatever a dialog that could not be made left behind.
    releaseCreditsText();
    releaseScrollerBitmap();
    if (gAbout.logo) DeleteObject(gAbout.logo);
    gAbout = AboutBox{};
}

}  // namespace trail
