// The WinMain entry on the host's headless back end: a scripted Alt+F4 closes
// the window and ends the message loop; a held instance lock gives a second
// run its previous-instance handle.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <fcntl.h>
#include <filesystem>

#include "platform/host/host.h"
#include "platform/win16/windows.h"

using namespace win16;
namespace fs = std::filesystem;

namespace {

// Runs programs through runWinMain on a headless host whose input comes from a script, and checks
// the value each returns. A test starts the session with options() before it calls runWinMain,
// since the script and the directories must be in place by then. The lock and note files,
// ENTRY.LCK and ENTRY.RAI, live in the fixture's per-process directory, where the tests plant or
// look for them. closingProc posts quit code 7 when the window is destroyed, which ends the
// program's message loop.
LRESULT closingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_DESTROY) PostQuitMessage(7);
    return DefWindowProc(h, m, w, l);
}

int entry(HINSTANCE inst, HINSTANCE prev, LPSTR cmdLine, int show) {
    // 99 cannot be mistaken for the 7 of a normal close, so the result tells which way the run
    // went.
    if (prev) return 99;
    EXPECT_STREQ(cmdLine, "-x file");
    WNDCLASS wc;
    wc.lpfnWndProc = closingProc;
    wc.hInstance = inst;
    wc.hbrBackground = GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = "EntryTest";
    RegisterClass(&wc);
    HWND h = CreateWindow("EntryTest", "Entry", WS_OVERLAPPEDWINDOW, 20, 20, 300, 200, HWND{}, HMENU{}, inst, nullptr);
    ShowWindow(h, show);
    MSG m;
    while (GetMessage(&m, HWND{}, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    // GetMessage answers 0 on WM_QUIT and leaves that message in m, so wParam is the code given to
    // PostQuitMessage.
    return static_cast<int>(m.wParam);
}

struct WinMain : ::testing::Test {
    fs::path user;
    void SetUp() override {
        resetForTest();
        // The process id keeps test processes running side by side out of each other's files.
        user = fs::temp_directory_path() / ("win16_winmain_" + std::to_string(getpid()));
        fs::remove_all(user);
        fs::create_directories(user);
    }
    void TearDown() override {
        host::endSessionForTest();
        resetForTest();
        fs::remove_all(user);
    }
    host::Options options() {
        host::Options o;
        o.headless = true;
        o.userDir = user.string();
        o.dataDir = user.string();
        return o;
    }
};

}  // namespace

TEST_F(WinMain, ScriptedAltF4EndsTheLoop) {
    host::startHeadlessForTest(options(), "wait 300\nkey Alt+F4\n");
    EXPECT_EQ(runWinMain("ENTRY", {"-x", "file"}, entry), 7);
    EXPECT_GE(host::nowMs(), 300u);
    EXPECT_EQ(GetTickCount(), host::nowMs());
}

TEST_F(WinMain, HeldLockGivesAPreviousInstance) {
    host::startHeadlessForTest(options(), "wait 100\n");
    int fd = open((user / "ENTRY.LCK").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // A flock lock belongs to this open file description, so another open of the file finds it
    // taken even within one process. It must stay held until runWinMain has returned.
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(runWinMain("ENTRY", {"-x", "file"}, entry), 99);
    close(fd);
    // It left the first run a note to raise its window.
    EXPECT_TRUE(fs::exists(user / "ENTRY.RAI"));
}

TEST_F(WinMain, FirstRunRaisesItsWindowOnTheNote) {
    // The window is minimised at 200 ms; a second run leaves its note at 400 ms.
    host::startHeadlessForTest(options(), "wait 1500\nkey Alt+F4\n");
    auto first = [this](HINSTANCE inst, HINSTANCE, LPSTR, int) {
        WNDCLASS wc;
        wc.lpfnWndProc = closingProc;
        wc.hInstance = inst;
        wc.lpszClassName = "RaiseTest";
        RegisterClass(&wc);
        HWND h = CreateWindow("RaiseTest", "Raise", WS_OVERLAPPEDWINDOW, 20, 20, 300, 200, HWND{}, HMENU{}, inst, nullptr);
        ShowWindow(h, SW_SHOW);
        bool minimised = false, noted = false, restored = false;
        MSG m;
        // PeekMessage instead of GetMessage keeps the loop turning with an empty queue, so the
        // clock and IsIconic are looked at on each pass.
        for (;;) {
            if (!minimised && GetTickCount() >= 200) ShowWindow(h, SW_MINIMIZE), minimised = true;
            if (!noted && GetTickCount() >= 400) {
                int fd = open((user / "ENTRY.RAI").c_str(), O_WRONLY | O_CREAT, 0644);
                close(fd);
                noted = true;
            }
            if (minimised && !IsIconic(h)) restored = true;
            if (!PeekMessage(&m, HWND{}, 0, 0, PM_REMOVE)) continue;
            // PeekMessage also answers TRUE for WM_QUIT, so the loop has to look for it itself.
            if (m.message == WM_QUIT) break;
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        return restored ? 1 : 0;
    };
    EXPECT_EQ(runWinMain("ENTRY", {}, first), 1);
}
