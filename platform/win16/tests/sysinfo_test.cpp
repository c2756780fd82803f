// The machine as a program asks about it: the clock's period, a drive's free
// space, the colour depth, and a window placed "not topmost".
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/host/host.h"
#include "platform/win16/mmsystem.h"
#include "platform/win16/windows.h"

using namespace win16;

namespace {

TEST(SysInfo, ClockPeriodsDiskFreeAndColourDepth) {
    resetForTest();
    // A period of 10 ms is accepted and ended with the same value, while a period of 0 is refused
    // with TIMERR_NOCANDO.
    EXPECT_EQ(timeBeginPeriod(10), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(10), TIMERR_NOERROR);
    EXPECT_EQ(timeBeginPeriod(0), TIMERR_NOCANDO);

    // The process id in the name keeps test processes running side by side out of each other's
    // directory. The directory is created before the file roots point at it.
    const auto dir = std::filesystem::temp_directory_path() / ("win16free_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    setFileRoots(dir.string(), dir.string());
    diskfree_t df;
    ASSERT_EQ(_dos_getdiskfree(3, &df), 0u);
    EXPECT_EQ(df.bytes_per_sector, 512u);
    EXPECT_EQ(df.sectors_per_cluster, 8u);
    EXPECT_GT(df.total_clusters, 0u);
    // Drive 0 means the current drive and 3 means C:, so both queries succeed here.
    EXPECT_EQ(_dos_getdiskfree(0, &df), 0u);
    EXPECT_NE(_dos_getdiskfree(1, &df), 0u);  // no drive A:
    setDiskFreeForTest(687);
    // Free space is counted in whole clusters of 8 * 512 = 4096 bytes, rounded down. 687 bytes do
    // not fill one cluster, so none is available.
    ASSERT_EQ(_dos_getdiskfree(0, &df), 0u);
    EXPECT_EQ(df.avail_clusters, 0u);
    setDiskFreeForTest(100000);
    ASSERT_EQ(_dos_getdiskfree(0, &df), 0u);
    // 100000 / 4096 is 24 and a remainder, and 24 * 4096 = 98304. The product is widened first so
    // that it cannot overflow a narrower type.
    EXPECT_EQ(static_cast<unsigned long long>(df.avail_clusters) * df.sectors_per_cluster * df.bytes_per_sector,
              98304u);
    setDiskFreeForTest(-2);
    EXPECT_NE(_dos_getdiskfree(0, &df), 0u);

    HDC dc = GetDC(HWND{});
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 8);
    // The same DC is asked again after each change, so the depth must be looked up at the call and
    // not kept from GetDC.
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

TEST(SysInfo, DateAndTimeRunOnTheLayersClock) {
    resetForTest();
    host::Options options;
    options.headless = true;
    host::startHeadlessForTest(options, "");
    // Headless: a fixed moment at the start, moving with the virtual clock.
    _dosdate_t d;
    _dostime_t t;
    _dos_getdate(&d);
    _dos_gettime(&t);
    EXPECT_EQ(d.year, 1995);
    EXPECT_EQ(d.month, 9);
    EXPECT_EQ(d.day, 4);
    EXPECT_EQ(d.dayofweek, 1);  // a Monday
    EXPECT_EQ(t.hour, 12);
    EXPECT_EQ(t.minute, 0);
    // 61.25 seconds after 12:00:00 is 12:01:01.25, which checks the carry into minutes and the
    // hundredths together.
    host::waitUntil(host::nowUs() + 61'250'000);
    _dos_gettime(&t);
    EXPECT_EQ(t.minute, 1);
    EXPECT_EQ(t.second, 1);
    EXPECT_EQ(t.hsecond, 25);
    // A test's moment: 14 February 1996, 23:59:59; a second later the 15th.
    setStartTimeForTest(824342399 - static_cast<long long>(host::nowUs() / 1000000));
    // The start moment is what the clock adds elapsed virtual time to, so the seconds already
    // passed were subtracted. Without that the clock would already be past midnight.
    _dos_getdate(&d);
    EXPECT_EQ(d.month, 2);
    EXPECT_EQ(d.day, 14);
    host::waitUntil(host::nowUs() + 1'000'000);
    _dos_getdate(&d);
    _dos_gettime(&t);
    EXPECT_EQ(d.day, 15);
    EXPECT_EQ(t.hour, 0);
    // A null pointer must be tolerated; there is no result to check.
    _dos_getdate(nullptr);
    resetForTest();
    _dos_getdate(&d);
    EXPECT_EQ(d.year, 1995);
    host::endSessionForTest();
}

TEST(SysInfo, NotTopmostPlacesAWindowOnTop) {
    resetForTest();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "PLAIN";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND a = CreateWindow("PLAIN", "a", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
    HWND b = CreateWindow("PLAIN", "b", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
    // Both windows cover the same square. Sending b down first and a second leaves a beneath b, so
    // the next check finds b.
    SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(WindowFromPoint(POINT{5, 5}), b);
    SetWindowPos(a, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(WindowFromPoint(POINT{5, 5}), a);
    resetForTest();
}

}  // namespace
