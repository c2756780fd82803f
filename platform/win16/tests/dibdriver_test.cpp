// The "DIB" driver (a DC drawing into an 8-bit packed DIB in program memory),
// UnlockResource, _getcwd and the host window's focus.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/host/testing/golden.h"
#include "platform/win16/testing.h"
#include "platform/win16/windows.h"

using namespace win16;

namespace {

// A packed DIB as the reef game's off-screen buffer holds it: the header, 256
// colour words padded to 1024 bytes, then bottom-up rows padded to 4.
struct PackedDib {
    int width, height, stride;
    std::vector<uint8_t> bytes;
    PackedDib(int w, int h) : width(w), height(h), stride((w + 3) & ~3) {
        bytes.assign(40 + 1024 + static_cast<size_t>(stride) * h, 255);
        auto put32 = [&](int at, uint32_t v) {
            for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(at + i)] = static_cast<uint8_t>(v >> (8 * i));
        };
        put32(0, 40), put32(4, static_cast<uint32_t>(w)), put32(8, static_cast<uint32_t>(h));
        bytes[12] = 1, bytes[13] = 0, bytes[14] = 8, bytes[15] = 0;
        put32(16, 0), put32(20, 0), put32(24, 2835), put32(28, 2835), put32(32, 0), put32(36, 0);
        for (int i = 0; i < 256; ++i) bytes[static_cast<size_t>(40 + 2 * i)] = static_cast<uint8_t>(i), bytes[static_cast<size_t>(41 + 2 * i)] = 0;
    }
    uint8_t at(int x, int y) const { return bytes[1064 + static_cast<size_t>(height - 1 - y) * stride + x]; }
};

struct DibDriver : ::testing::Test {
    void SetUp() override { test::useVirtualBackend(); }
    void TearDown() override { resetForTest(); }
};

TEST_F(DibDriver, ShapesWritePaletteIndicesIntoBottomUpRows) {
    PackedDib dib(10, 6);
    HDC dc = CreateDC("DIB", nullptr, nullptr, dib.bytes.data());
    ASSERT_TRUE(dc);
    HBRUSH brush = CreateSolidBrush(PALETTEINDEX(200));
    RECT r{1, 0, 4, 2};
    FillRect(dc, &r, brush);
    EXPECT_EQ(dib.at(1, 0), 200);  // the top row is the last in memory
    EXPECT_EQ(dib.at(3, 1), 200);
    EXPECT_EQ(dib.at(4, 1), 255);
    EXPECT_EQ(dib.bytes[1064 + 5 * 12 + 1], 200);
    HPEN pen = CreatePen(PS_SOLID, 1, PALETTEINDEX(7));
    SelectObject(dc, pen);
    MoveToEx(dc, 0, 5, nullptr);
    LineTo(dc, 10, 5);
    EXPECT_EQ(dib.at(0, 5), 7);
    EXPECT_EQ(dib.at(9, 5), 7);
    EXPECT_EQ(dib.bytes[1064 + 9], 7);  // the bottom row comes first in memory
    SelectObject(dc, brush);
    RoundRect(dc, 5, 0, 10, 5, 2, 2);
    EXPECT_EQ(dib.at(7, 0), 7);
    EXPECT_EQ(dib.at(7, 2), 200);
    // Drawing stays inside the DIB.
    RECT big{-5, -5, 50, 50};
    FillRect(dc, &big, brush);
    EXPECT_EQ(dib.at(0, 0), 200);
    EXPECT_EQ(dib.bytes.size(), 1064u + 12u * 6u);
    DeleteDC(dc);
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST_F(DibDriver, RefusesWhatItCannotDrawInto) {
    PackedDib four(8, 2);
    four.bytes[14] = 4;
    EXPECT_FALSE(CreateDC("DIB", nullptr, nullptr, four.bytes.data()));
    EXPECT_FALSE(CreateDC("DIB", nullptr, nullptr, nullptr));
    PackedDib empty(8, 2);
    empty.bytes[4] = 0;
    EXPECT_FALSE(CreateDC("DIB", nullptr, nullptr, empty.bytes.data()));
}

TEST_F(DibDriver, GoldenText) {
    PackedDib dib(160, 40);
    HDC dc = CreateDC("DIB", nullptr, nullptr, dib.bytes.data());
    ASSERT_TRUE(dc);
    RECT all{0, 0, 160, 40};
    HBRUSH white = CreateSolidBrush(PALETTEINDEX(255));
    FillRect(dc, &all, white);
    LOGFONT lf;
    lf.lfHeight = 14;
    lf.lfWeight = 700;
    std::strcpy(lf.lfFaceName, "Arial");
    HFONT font = CreateFontIndirect(&lf);
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, PALETTEINDEX(4));
    TextOut(dc, 4, 4, "Fleeing from a", 14);
    SetTextColor(dc, PALETTEINDEX(0));
    TextOut(dc, 4, 20, "Score: 12,500", 13);
    host::Image image{160, 40, {}};
    const auto& pal = test::screen().palette;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 160; ++x) image.rgb.insert(image.rgb.end(), {pal[dib.at(x, y)].r, pal[dib.at(x, y)].g, pal[dib.at(x, y)].b});
    EXPECT_TRUE(host::testing::MatchesGolden(image, std::string(CLASSICS_TEST_DIR) + "/golden_dib_text.png"));
    DeleteDC(dc);
    DeleteObject(font);
    DeleteObject(white);
}

TEST_F(DibDriver, UnlockResourceAndTheCurrentDirectory) {
    static const uint8_t data[] = {1, 2, 3};
    CompiledResource table[] = {{10, nullptr, 141, nullptr, 0x1030, data, sizeof data}};
    registerProgramResources(table, 1);
    HINSTANCE inst = programInstance();
    HRSRC r = FindResource(inst, MAKEINTRESOURCE(141), RT_ID(10));
    HGLOBAL h = LoadResource(inst, r);
    ASSERT_TRUE(LockResource(h));
    EXPECT_FALSE(UnlockResource(h));  // the lock count is back to 0
    FreeResource(h);

    setProgramDirectory("pelko");
    char buf[32];
    EXPECT_STREQ(_getcwd(buf, sizeof buf), "C:\\PELKO");
    EXPECT_EQ(_getcwd(buf, 8), nullptr);  // "C:\PELKO" and its NUL need 9
    // The program's directory and C:'s root are one place; nothing else is.
    for (const char* same : {"C:\\PELKO", "c:\\pelko\\", "\\PELKO", "C:\\", "\\", "."})
        EXPECT_EQ(_chdir(same), 0) << same;
    for (const char* other : {"C:\\OTHER", "D:\\", "C:\\PELKO\\SUB", "..", static_cast<const char*>(nullptr)})
        EXPECT_EQ(_chdir(other), -1);
    EXPECT_EQ(_chdrive(3), 0);
    EXPECT_EQ(_chdrive(1), -1);
    EXPECT_STREQ(_getcwd(buf, sizeof buf), "C:\\PELKO");
}

std::vector<std::pair<UINT, WPARAM>> activations;
LRESULT activationProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_ACTIVATE || m == WM_ACTIVATEAPP || m == WM_SETFOCUS || m == WM_KILLFOCUS) activations.push_back({m, w});
    return DefWindowProc(h, m, w, l);
}
// A window that keeps its activation to itself (no focus given on
// WM_ACTIVATE) and a child that records its focus changes.
LRESULT keepsActivationProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_ACTIVATE) return 0;
    return DefWindowProc(h, m, w, l);
}

TEST_F(DibDriver, HostFocusDeactivatesAndReactivates) {
    WNDCLASS wc;
    wc.lpfnWndProc = activationProc;
    wc.lpszClassName = "FocusTest";
    RegisterClass(&wc);
    HWND h = CreateWindow("FocusTest", "Focus", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, HWND{}, HMENU{}, programInstance(), nullptr);
    ShowWindow(h, SW_SHOW);
    test::pump();
    ASSERT_EQ(GetActiveWindow(), h);
    activations.clear();
    hostWindowFocus(false);
    EXPECT_EQ(GetActiveWindow(), HWND{});
    hostWindowFocus(false);  // twice is once
    hostWindowFocus(true);
    EXPECT_EQ(GetActiveWindow(), h);
    // The focus window loses the focus after the deactivation and gets it
    // back from the reactivation.
    const std::vector<std::pair<UINT, WPARAM>> want = {{WM_ACTIVATE, WA_INACTIVE}, {WM_ACTIVATEAPP, 0},
                                                       {WM_KILLFOCUS, 0},          {WM_ACTIVATEAPP, 1},
                                                       {WM_ACTIVATE, WA_ACTIVE},   {WM_SETFOCUS, 0}};
    EXPECT_EQ(activations, want);
    EXPECT_EQ(GetFocus(), h);
    // The same through the host's focus events.
    activations.clear();
    host::Event out;
    out.type = host::EventType::FocusOut;
    test::pushEvent(out);
    test::pump();
    EXPECT_EQ(GetActiveWindow(), HWND{});
    host::Event in;
    in.type = host::EventType::FocusIn;
    test::pushEvent(in);
    test::pump();
    EXPECT_EQ(GetActiveWindow(), h);
    EXPECT_EQ(activations, want);
}

// The child that had the focus gets it back when its window's activation
// gives it to no one; a child gone while the focus was away leaves it empty.
TEST_F(DibDriver, HostFocusComesBackToTheChildThatHadIt) {
    WNDCLASS wc;
    wc.lpfnWndProc = keepsActivationProc;
    wc.lpszClassName = "KeepsActivation";
    RegisterClass(&wc);
    wc.lpfnWndProc = activationProc;
    wc.lpszClassName = "FocusChild";
    RegisterClass(&wc);
    for (bool childGoes : {false, true}) {
        HWND h = CreateWindow("KeepsActivation", "Focus", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, HWND{}, HMENU{},
                              programInstance(), nullptr);
        HWND child = CreateWindow("FocusChild", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, h, HMENU{1},
                                  programInstance(), nullptr);
        ShowWindow(h, SW_SHOW);
        SetFocus(child);
        test::pump();
        ASSERT_EQ(GetFocus(), child);
        activations.clear();
        hostWindowFocus(false);
        EXPECT_EQ(GetFocus(), HWND{});
        if (childGoes) DestroyWindow(child);
        hostWindowFocus(true);
        EXPECT_EQ(GetActiveWindow(), h);
        const std::vector<std::pair<UINT, WPARAM>> want = {{WM_KILLFOCUS, 0}, {WM_SETFOCUS, 0}};
        if (childGoes) {
            EXPECT_EQ(GetFocus(), HWND{});
        } else {
            EXPECT_EQ(GetFocus(), child);
            EXPECT_EQ(activations, want);
        }
        DestroyWindow(h);
    }
}

}  // namespace
