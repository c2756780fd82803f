// The game's dialogs as the player sees them: each template run through the
// dialog runner with the game's callbacks over the main window (3000 on its
// own, before there is one), shot headless and compared with its golden
// picture; and every caption and label of them holding its whole text.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/host/testing/golden.h"
#include "trail/engine/about.h"
#include "trail/engine/gamedialogs.h"
#include "trail/engine/mainwindow.h"
#include "trail/engine/tests/tavik_run.h"

using namespace tavik_test;
using namespace win16;

namespace {

const uint16_t kDialogIds[] = {101, 102, 103, 104, 105, 106, 107, 2000, 2001, 2002, 2003, 2004, 2005, 3000};

// The main window with a plain client area where the game's screen would be,
// so a closed dialog leaves nothing behind.
LRESULT plainMainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return trail::mainWindowProc(hwnd, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    HBRUSH brush = CreateSolidBrush(RGB(102, 51, 0));
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    EndPaint(hwnd, &ps);
    return 0;
}

// Opens every dialog in turn over the main window; the script shoots each
// and closes it with Esc.
int everyDialog(HINSTANCE instance, HINSTANCE previous, LPSTR, int) {
    trail::gInstance = instance;
    trail::gMainWindow = new trail::MainWindow(instance, previous, plainMainWindowProc);
    ShowWindow(trail::gMainWindow->hwnd, SW_SHOW);
    trail::Preferences prefs{trail::Preferences::DefaultsOnly{}};
    for (uint16_t id : kDialogIds) trail::showGameDialogForTest(id, prefs);
    trail::shutdownGame();
    return 0;
}

struct DialogShots : TavikRun {};

// The extent of a text drawn in a window's font, on one line or wrapped at
// `wrapWidth`.
SIZE textExtent(HWND h, HFONT font, const std::string& text, int wrapWidth) {
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    RECT r{0, 0, wrapWidth, 0};
    DrawText(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_EXPANDTABS | (wrapWidth ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

std::string windowText(HWND h) {
    char text[512] = {};
    GetWindowText(h, text, sizeof text);
    return text;
}

// The texts of a dialog that do not fit their room, one line each.
std::map<std::string, std::vector<std::string>> gCutTexts;
std::set<std::string> gMeasured;

BOOL measureControl(HWND h, LPARAM dialogTitle) {
    const std::string& title = *reinterpret_cast<const std::string*>(dialogTitle);
    std::string text = windowText(h);
    if (text.empty()) return TRUE;
    char cls[32] = {};
    GetClassName(h, cls, sizeof cls);
    RECT c;
    GetClientRect(h, &c);
    const DWORD style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
    const HFONT font{static_cast<WORD>(SendMessage(h, WM_GETFONT, 0, 0))};
    SIZE need{};
    SIZE room{c.right, c.bottom};
    if (std::string(cls) == "STATIC" && (style & SS_TYPEMASK) <= SS_RIGHT) {
        need = textExtent(h, font, text, c.right);
    } else if (std::string(cls) == "BUTTON") {
        need = textExtent(h, font, text, 0);
        switch (style & 0x0F) {
            case BS_PUSHBUTTON:
            case BS_DEFPUSHBUTTON: room.cx -= 6; break;         // the raised edges
            case BS_GROUPBOX: room.cx -= 8 + 2 + 4 + 2; break;  // the frame's run-in and the gaps
            default: room.cx -= 12 + 4; break;                  // the check box or circle and its gap
        }
    } else {
        return TRUE;
    }
    if (need.cx > room.cx || need.cy > room.cy)
        gCutTexts[title].push_back("\"" + text + "\" needs " + std::to_string(need.cx) + " x " +
                                   std::to_string(need.cy) + ", has " + std::to_string(room.cx) + " x " +
                                   std::to_string(room.cy));
    return TRUE;
}

// Runs while a dialog is up: measures its caption and the texts of its
// controls once.
void measureActiveDialog(HWND, UINT, UINT, DWORD) {
    HWND dialog = GetActiveWindow();
    if (!dialog || (trail::gMainWindow && dialog == trail::gMainWindow->hwnd)) return;
    std::string title = windowText(dialog);
    if (!gMeasured.insert(title).second) return;
    RECT window, client;
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);
    const DWORD style = static_cast<DWORD>(GetWindowLong(dialog, GWL_STYLE));
    int captionRoom = client.right - ((style & WS_SYSMENU) ? GetSystemMetrics(SM_CXSIZE) : 0);
    SIZE caption = textExtent(dialog, HFONT{}, title, 0);
    if (caption.cx > captionRoom)
        gCutTexts[title].push_back("caption needs " + std::to_string(caption.cx) + ", has " +
                                   std::to_string(captionRoom));
    EnumChildWindows(dialog, measureControl, reinterpret_cast<LPARAM>(&title));
}

// Every dialog in turn, and the About box, with the measuring timer running.
int everyDialogMeasured(HINSTANCE instance, HINSTANCE previous, LPSTR, int) {
    UINT timer = SetTimer(HWND{}, 0, 100, measureActiveDialog);
    trail::gInstance = instance;
    trail::gMainWindow = new trail::MainWindow(instance, previous, plainMainWindowProc);
    ShowWindow(trail::gMainWindow->hwnd, SW_SHOW);
    trail::Preferences prefs{trail::Preferences::DefaultsOnly{}};
    trail::showAboutBox(trail::gMainWindow->hwnd);
    for (uint16_t id : kDialogIds) trail::showGameDialogForTest(id, prefs);
    KillTimer(HWND{}, timer);
    trail::shutdownGame();
    return 0;
}

}  // namespace

TEST_F(DialogShots, EachDialogMatchesItsGoldenPicture) {
    std::string script = "wait 300\n";
    for (uint16_t id : kDialogIds)
        script += "shot " + path("dialog" + std::to_string(id) + ".png") + "\nwait 50\nkey Escape\nwait 250\n";
    ASSERT_EQ(run(script, 10000, everyDialog), 0);
    for (uint16_t id : kDialogIds) {
        SCOPED_TRACE(id);
        host::Image shot;
        ASSERT_TRUE(host::readPng(path("dialog" + std::to_string(id) + ".png"), shot));
        EXPECT_TRUE(host::testing::MatchesGolden(shot, std::string(CLASSICS_SOURCE_DIR) +
                                                           "/trail/engine/tests/golden/dialog" +
                                                           std::to_string(id) + ".png"));
    }
}

TEST_F(DialogShots, EveryCaptionAndLabelHoldsItsWholeText) {
    gCutTexts.clear();
    gMeasured.clear();
    std::string script = "wait 300\n";
    for (size_t i = 0; i <= std::size(kDialogIds); ++i) script += "wait 300\nkey Escape\n";
    ASSERT_EQ(run(script + "wait 300\n", 20000, everyDialogMeasured), 0);
    EXPECT_EQ(gMeasured.size(), std::size(kDialogIds) + 1);  // and the About box
    for (const auto& [title, cuts] : gCutTexts)
        for (const std::string& cut : cuts) ADD_FAILURE() << title << ": " << cut;
}
