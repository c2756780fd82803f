// The game's dialogs as the player sees them: each template run through the
// dialog runner with the game's callbacks over the main window (3000 on its
// own, before there is one), shot headless and compared with its golden
// picture.
#include <gtest/gtest.h>

#include "platform/host/testing/golden.h"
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
