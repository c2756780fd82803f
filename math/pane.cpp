/*
 * Ties windows to the pane objects behind them. CreatePaneWindow enters a window and its pane in a
 * shared list, the window procedure looks the pane up there for each message, and
 * DestroyPaneWindow takes the entry out again. RegisterPaneClass must have run for a class before
 * a pane can open a window of it.
 */
#include "math/pane.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "math/shell.h"

namespace frimble {

using namespace win16;

namespace {

// The panes of the windows that are open (a pane stores itself with its window).
std::vector<std::pair<HWND, CPane*>>& panes() {
    static std::vector<std::pair<HWND, CPane*>> list;
    return list;
}

LRESULT paneWindowProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    CPane* pane = PaneOfWindow(h);
    // The casts to int16_t keep the sign, as a captured mouse can be left of or above the window.
    const int x = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(l)));
    const int y = static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(l)));
    switch (msg) {
        case WM_PAINT: {
            // BeginPaint and EndPaint run even when nothing is drawn, or Windows would keep
            // sending WM_PAINT.
            PAINTSTRUCT ps;
            BeginPaint(h, &ps);
            if (pane && program().palette) pane->Paint();
            EndPaint(h, &ps);
            return 0;
        }
        // The window holds the mouse from a press to its release, so that the
        // release reaches the pane wherever it happens.
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            SetCapture(h);
            if (pane) pane->MouseDown(y, x);
            return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            if (GetCapture() == h) ReleaseCapture();
            if (pane) pane->MouseUp(y, x);
            return 0;
        case WM_MOUSEMOVE:
            if (pane) pane->pointerY = y, pane->pointerX = x;
            return 0;
        default:
            return DefWindowProc(h, msg, w, l);
    }
}

}  // namespace

CPane::~CPane() { DestroyPaneWindow(); }

void CPane::Invalidate() {
    if (!window) return;
    const RECT r{rect.left, rect.top, rect.right, rect.bottom};
    InvalidateRect(window, &r, FALSE);
}

void CPane::CreatePaneWindow(const char* className, int x, int y, int width, int height, DWORD style,
                             const char* failure) {
    window = CreateWindow(className, "", style, x, y, width, height, program().mainWindow, HMENU{},
                          program().instance, nullptr);
    if (!window) {
        FatalAppExit(0, failure);
        return;
    }
    // Messages sent during CreateWindow arrive before this entry exists, so the window procedure
    // has to cope with a null pane.
    panes().emplace_back(window, this);
    ShowWindow(window, SW_SHOWNORMAL);
}

void CPane::DestroyPaneWindow() {
    if (!window) return;
    auto& list = panes();
    // The entry goes before the window does, so messages sent during destruction no longer reach a
    // pane that may be half destroyed.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& e) { return e.second == this; }), list.end());
    // The window may already be gone, for instance together with its parent.
    if (IsWindow(window)) DestroyWindow(window);
    window = HWND{};
}

CPane* PaneOfWindow(HWND window) {
    for (const auto& [h, pane] : panes())
        if (h == window) return pane;
    return nullptr;
}

void RegisterPaneClass(HINSTANCE instance, const char* className, HCURSOR cursor) {
    WNDCLASS wc{};
    wc.lpfnWndProc = paneWindowProc;
    wc.hInstance = instance;
    wc.hCursor = cursor ? cursor : LoadCursor(HINSTANCE{}, IDC_ARROW);
    wc.lpszClassName = className;
    if (!RegisterClass(&wc)) FatalAppExit(0, "Couldn't register a window class.");
}

void SetWaitCursor() { SetCursor(LoadCursor(HINSTANCE{}, IDC_WAIT)); }

int32_t GameClock() { return program().timer ? program().timer->clock() : 0; }

}  // namespace frimble
