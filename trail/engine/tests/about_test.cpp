// The About box on the layer's virtual clock: the credits move one pixel every
// 40 ms and a repaint does not move them, its picture against a golden one,
// the ways to close it and what closing releases, the credit lines, and the
// box opened from the program's Help menu.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/host/testing/golden.h"
#include "trail/engine/about.h"
#include "trail/engine/tests/screen_part.h"
#include "trail/engine/tests/tavik_run.h"

namespace trail {
namespace {

using namespace win16;

constexpr uint16_t kEsc = 0x01, kEnter = 0x1C, kF4 = 0x3E, kC = 0x2E;

// Runs while the About box is up, every 55 ms of the clock.
std::function<void(uint32_t nowMs)> gWhileOpen;
void sampleProc(HWND, UINT, UINT, DWORD) {
    if (gWhileOpen) gWhileOpen(GetTickCount());
}

struct About : ::testing::Test {
    void SetUp() override {
        test::useVirtualBackend();
        const auto& table = tavik_test::programResources();
        registerProgramResources(table.data(), table.size());
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.hInstance = programInstance();
        wc.hbrBackground = GetStockObject(GRAY_BRUSH);
        wc.lpszClassName = "AboutOwner";
        RegisterClass(&wc);
        owner = CreateWindow("AboutOwner", "Owner", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, HWND{}, HMENU{},
                             programInstance(), nullptr);
        test::pump();
        SetTimer(HWND{}, 0, 55, sampleProc);
    }
    void TearDown() override {
        gWhileOpen = nullptr;
        resetForTest();
    }
    static HWND dialog() { return FindWindow(nullptr, "About The Tavik Trail"); }
    static RECT rectOf(HWND h) {
        RECT r;
        GetWindowRect(h, &r);
        return r;
    }
    HWND owner;
};

TEST_F(About, CreditsMoveOnePixelEvery40msAndARepaintDoesNotMoveThem) {
    const CreditsScroller& s = creditsScroller();
    bool golden = false, repainted = false;
    int samples = 0;
    gWhileOpen = [&](uint32_t now) {
        if (!s.window) return;
        ++samples;
        // Whenever the timer comes, the credits stand where the clock says.
        const uint32_t due = (now - s.startMs) / kCreditsStepMs;
        EXPECT_LE(s.scrolled, due);
        EXPECT_GE(s.scrolled + 2, due);
        if (now >= 1000 && !golden) {
            golden = true;
            EXPECT_TRUE(host::testing::MatchesGolden(testing::screenPart(rectOf(dialog())),
                                                     std::string(CLASSICS_TEST_DIR) + "/golden/about_box.png"));
        }
        if (now >= 1500 && !repainted) {
            repainted = true;
            const host::Image before = testing::screenPart(rectOf(s.window));
            const int offset = s.offset;
            const size_t next = s.next;
            InvalidateRect(s.window, nullptr, TRUE);
            SendMessage(s.window, WM_PAINT, 0, 0);
            EXPECT_EQ(s.offset, offset);
            EXPECT_EQ(s.next, next);
            EXPECT_EQ(testing::screenPart(rectOf(s.window)).rgb, before.rgb);
            // The menu asking again while it is open changes nothing.
            showAboutBox(owner);
            EXPECT_EQ(s.offset, offset);
        }
        if (now >= 4000) test::pushKey(kEsc);
    };
    showAboutBox(owner);
    EXPECT_TRUE(golden);
    EXPECT_TRUE(repainted);
    EXPECT_GT(samples, 60);
    EXPECT_GE(s.scrolled, 4000u / kCreditsStepMs - 2);  // 25 pixels a second
    EXPECT_FALSE(dialog());
}

TEST_F(About, ClosesOnOkEscAndTheCloseBoxAndReleasesItsBitmapOnce) {
    struct Case {
        const char* name;
        std::function<void(const RECT& dialog)> close;
    };
    const Case cases[] = {
        {"Enter (OK)", [](const RECT&) { test::pushKey(kEnter); }},
        {"Esc", [](const RECT&) { test::pushKey(kEsc); }},
        {"Alt+F4", [](const RECT&) { test::pushKey(kF4, host::ModAlt); }},
        // The close box opens the system menu; its Close item closes.
        {"the close box's Close",
         [](const RECT& r) {
             test::pushMouseClick(r.left + 8, r.top + 8);
             test::pushKey(kC);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HBITMAP bitmap;
        bool asked = false, stuck = false;
        gWhileOpen = [&](uint32_t now) {
            HWND d = dialog();
            if (!d) return;
            bitmap = creditsScroller().bitmap;
            EXPECT_FALSE(IsWindowEnabled(owner));
            if (!asked && now % 1000 > 300) {
                asked = true;
                c.close(rectOf(d));
            } else if (asked && !stuck && now % 1000 > 800) {
                stuck = true;  // it did not close: end it so the test goes on
                EndDialog(d, 0);
            }
        };
        showAboutBox(owner);
        EXPECT_FALSE(stuck);
        EXPECT_FALSE(dialog());
        EXPECT_TRUE(IsWindowEnabled(owner));
        const CreditsScroller& s = creditsScroller();
        EXPECT_FALSE(s.bitmap);
        EXPECT_EQ(s.timer, 0);
        EXPECT_EQ(s.text, nullptr);
        ASSERT_TRUE(bitmap);
        BITMAP bm;
        EXPECT_EQ(GetObject(bitmap, sizeof bm, &bm), 0) << "the scroller's bitmap is still there";
    }
}

TEST(CreditLines, FollowLineFeedsAndStartAgainAfterTheLast) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;  // from the start, one more than the text has
    };
    const Case cases[] = {
        // The last line without a line feed: the first follows at once.
        {std::string("Art\nAnimator A\0", 15), {"Art", "Animator A", "Art"}},
        // With one, an empty line comes between.
        {std::string("Art\nAnimator A\n\0", 16), {"Art", "Animator A", "", "Art"}},
        // Empty lines inside are lines too.
        {std::string("A\n\nB\0", 5), {"A", "", "B", "A"}},
        // A text that does not end in a NUL stops at its end.
        {"A\nB", {"A", "B", "A"}},
        // Nothing at all: empty lines, and no endless search.
        {"", {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        size_t index = 0;
        for (const std::string& want : c.lines) EXPECT_EQ(nextCreditLine(c.text.data(), c.text.size(), index), want);
    }
    size_t index = 5;  // no text: nothing is read
    EXPECT_EQ(nextCreditLine(nullptr, 0, index), "");
    EXPECT_EQ(index, 0u);
}

// The credits as the resource script holds them: 138 lines of role headings
// and names, groups apart by an empty line, ending in a NUL.
TEST(CreditLines, TheResourceHolds138Lines) {
    const auto& table = tavik_test::programResources();
    const CompiledResource* credits = nullptr;
    for (const CompiledResource& r : table)
        if (r.typeNumber == RT_RCDATA && r.nameNumber == 100) credits = &r;
    ASSERT_TRUE(credits);
    const char* text = reinterpret_cast<const char*>(credits->data);
    ASSERT_GT(credits->size, 0u);
    EXPECT_EQ(text[credits->size - 1], '\0');
    size_t index = 0;
    int lines = 0, empty = 0;
    do {
        empty += nextCreditLine(text, credits->size, index).empty();
        ++lines;
    } while (index != 0 && lines < 1000);
    EXPECT_EQ(lines, 138);
    EXPECT_GT(empty, 10);
}

// Help > About in the running program, and Esc back to the game.
struct AboutInTheProgram : tavik_test::TavikRun {};

TEST_F(AboutInTheProgram, HelpMenuOpensItAndEscClosesIt) {
    const std::string before = path("before.png"), shown = path("about.png"), closed = path("closed.png");
    const std::string script = "wait 2500\nkey Space\nwait 1000\nshot " + before +  // through the splash
                               "\nclick 292 49\nwait 150\nclick 340 69\nwait 1000\n"
                               "shot " + shown + "\nkey Esc\nwait 300\nshot " + closed +
                               "\nkey Alt+F4\nwait 500\n";
    EXPECT_EQ(run(script, 20000), 0);
    host::Image a, b, c;
    ASSERT_TRUE(host::readPng(before, c));
    ASSERT_TRUE(host::readPng(shown, a));
    ASSERT_TRUE(host::readPng(closed, b));
    // The box sits in the middle of the screen over the game; after Esc the
    // game's own picture is back there.
    auto at = [](const host::Image& i, int x, int y) {
        const size_t p = (static_cast<size_t>(y) * static_cast<size_t>(i.width) + static_cast<size_t>(x)) * 3;
        return std::vector<uint8_t>(i.rgb.begin() + static_cast<long>(p), i.rgb.begin() + static_cast<long>(p) + 3);
    };
    EXPECT_NE(at(a, 320, 240), at(b, 320, 240));
    EXPECT_EQ(at(b, 320, 240), at(c, 320, 240));
}

}  // namespace
}  // namespace trail
