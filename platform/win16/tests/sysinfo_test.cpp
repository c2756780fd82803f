// The machine as a program asks about it: the clock's period, a drive's free
// space, the colour depth, and a window placed "not topmost".
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/win16/mmsystem.h"
#include "platform/win16/windows.h"

using namespace win16;

namespace {

TEST(SysInfo, ClockPeriodsDiskFreeAndColourDepth) {
    resetForTest();
    EXPECT_EQ(timeBeginPeriod(10), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(10), TIMERR_NOERROR);
    EXPECT_EQ(timeBeginPeriod(0), TIMERR_NOCANDO);

    const auto dir = std::filesystem::temp_directory_path() / ("win16free_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    setFileRoots(dir.string(), dir.string());
    diskfree_t df;
    ASSERT_EQ(_dos_getdiskfree(3, &df), 0u);
    EXPECT_EQ(df.bytes_per_sector, 512u);
    EXPECT_EQ(df.sectors_per_cluster, 8u);
    EXPECT_GT(df.total_clusters, 0u);
    EXPECT_EQ(_dos_getdiskfree(0, &df), 0u);
    EXPECT_NE(_dos_getdiskfree(1, &df), 0u);  // no drive A:
    setDiskFreeForTest(687);
    ASSERT_EQ(_dos_getdiskfree(0, &df), 0u);
    EXPECT_EQ(df.avail_clusters, 0u);
    setDiskFreeForTest(100000);
    ASSERT_EQ(_dos_getdiskfree(0, &df), 0u);
    EXPECT_EQ(static_cast<unsigned long long>(df.avail_clusters) * df.sectors_per_cluster * df.bytes_per_sector,
              98304u);
    setDiskFreeForTest(-2);
    EXPECT_NE(_dos_getdiskfree(0, &df), 0u);

    HDC dc = GetDC(HWND{});
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 8);
    for (int bits : {4, 8, 24}) {
        setBitsPixelForTest(bits);
        EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), bits);
    }
    ReleaseDC(HWND{}, dc);
    resetForTest();
    HDC again = GetDC(HWND{});
    EXPECT_EQ(GetDeviceCaps(again, BITSPIXEL), 8);
    ReleaseDC(HWND{}, again);
    std::filesystem::remove_all(dir);
}

TEST(SysInfo, NotTopmostPlacesAWindowOnTop) {
    resetForTest();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "PLAIN";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND a = CreateWindow("PLAIN", "a", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
    HWND b = CreateWindow("PLAIN", "b", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
    SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(WindowFromPoint(POINT{5, 5}), b);
    SetWindowPos(a, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(WindowFromPoint(POINT{5, 5}), a);
    resetForTest();
}

}  // namespace
