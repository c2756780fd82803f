/*
 * Runs one modal dialog at a time through a shared window procedure, with the caller's two
 * callbacks held in file-level slots. runDialog fills the slots, blocks in DialogBox while
 * runnerProc calls them, then puts the previous callbacks back, so nested runs unwind in reverse
 * order.
 */
#include "trail/engine/dialogrunner.h"

#include <utility>

#include "trail/engine/mainwindow.h"
#include "trail/engine/shell.h"

namespace trail {

using namespace win16;

namespace {

// The callbacks of the running dialog.
DialogInitCallback gInitCallback;
DialogOkCallback gOkCallback;

// The dialog's centre on the centre of the main window's client area.
void centreOverMainWindow(HWND dialog) {
    // Without a main window the dialog stays where the system put it.
    if (!gMainWnd) return;
    RECT client;
    GetClientRect(gMainWnd, &client);
    POINT centre{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
    ClientToScreen(gMainWnd, &centre);
    RECT box;
    GetWindowRect(dialog, &box);
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    // The centre is in screen coordinates by now: a box 200 wide around x 320 gets its left edge
    // at 220.
    SetWindowPos(dialog, HWND{}, centre.x - width / 2, centre.y - height / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL runnerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        shell().setCursor(1);
        if (gInitCallback) gInitCallback(dialog);
        centreOverMainWindow(dialog);
        // FALSE tells the system to leave the focus alone, so a field focused by the init callback
        // keeps it.
        return FALSE;
    case WM_PAINT: {
        shell().setCursor(1);
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(dialog, &ps);
        if (gGamePalette) {
            SelectPalette(dc, gGamePalette, FALSE);
            // Unrealizing first makes RealizePalette map the colours afresh instead of reusing an
            // earlier mapping.
            UnrealizeObject(gGamePalette);
            RealizePalette(dc);
        }
        EndPaint(dialog, &ps);
        shell().setCursor(0);
        return TRUE;
    }
    case WM_SETCURSOR:
    case WM_DESTROY:
        shell().setCursor(0);
        return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK) {
            if (gOkCallback && gOkCallback(dialog) == 0) return TRUE;
            EndDialog(dialog, 1);
        } else if (wParam == IDCANCEL) {
            // Cancel ends with the same result as OK; a caller learns of an OK only through its
            // callback.
            EndDialog(dialog, 1);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

void runDialog(uint16_t templateId, DialogInitCallback init, DialogOkCallback ok) {
    // A callback that opens a dialog of its own (a message box does not) gets
    // its slots back afterwards.
    DialogInitCallback outerInit = std::exchange(gInitCallback, std::move(init));
    DialogOkCallback outerOk = std::exchange(gOkCallback, std::move(ok));
    DialogBox(gInstance, MAKEINTRESOURCE(templateId), gMainWnd, runnerProc);
    gInitCallback = std::move(outerInit);
    gOkCallback = std::move(outerOk);
}

}  // namespace trail
