// The splash window on the layer's virtual clock: its phases in order and on
// time, the picture at the hold, what a key does before and during the hold,
// closing it, building it without its logos, and the program closed during it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "platform/host/testing/golden.h"
#include "trail/engine/splash.h"
#include "trail/engine/tests/graphics_support.h"
#include "trail/engine/tests/screen_part.h"
#include "trail/engine/tests/tavik_run.h"

namespace trail {
namespace {

using namespace win16;
namespace fs = std::filesystem;

constexpr uint16_t kSpace = 0x39;

struct Splash : ::testing::Test {
    void SetUp() override {
        test::useVirtualBackend();
        const auto& table = tavik_test::programResources();
        registerProgramResources(table.data(), table.size());
        splash.instance = programInstance();
    }
    void TearDown() override {
        destroySplash(splash);
        resetForTest();
    }

    uint64_t nowMs() { return test::nowUs() / 1000; }

    // Moves the clock on 5 ms at a time, noting each new phase and when it came.
    void runUntil(uint64_t ms, const std::function<void()>& atEachStep = {}) {
        while (nowMs() < ms) {
            testing::advanceMs(5);
            test::pump();
            if (phases.empty() || phases.back().first != splash.phase) phases.push_back({splash.phase, nowMs()});
            if (atEachStep) atEachStep();
        }
    }
    uint64_t enteredAt(uint16_t phase) {
        for (auto& [p, t] : phases)
            if (p == phase) return t;
        ADD_FAILURE() << "phase " << phase << " never came";
        return 0;
    }
    std::vector<uint16_t> order() {
        std::vector<uint16_t> o;
        for (auto& [p, t] : phases) o.push_back(p);
        return o;
    }
    RECT windowRect() {
        RECT r;
        GetWindowRect(splash.window, &r);
        return r;
    }
    host::Rgb at(int x, int y) {
        const RECT r = windowRect();
        const host::Screen& s = test::screen();
        return s.palette[s.pixels[static_cast<size_t>(r.top + y) * 640 + r.left + x]];
    }

    SplashRecord splash;
    std::vector<std::pair<uint16_t, uint64_t>> phases;
};

bool same(const host::Rgb& c, int r, int g, int b) { return c.r == r && c.g == g && c.b == b; }

TEST_F(Splash, RunsItsPhasesInOrderOnTimeAndHoldsFiveSeconds) {
    ASSERT_EQ(createSplash(splash), 1);
    ASSERT_EQ(splash.error, nullptr);
    EXPECT_TRUE(IsWindowVisible(splash.window));
    const RECT r = windowRect();
    EXPECT_EQ(r.left, 70);  // centred on the 640 x 480 screen
    EXPECT_EQ(r.top, 90);
    EXPECT_EQ(r.right - r.left, 500);
    phases.push_back({splash.phase, 0});

    host::Image hold;
    bool fanShown = false, fanGone = false;
    runUntil(9000, [&] {
        // The middle of the left edge is the fan's green stripe once the
        // wipe-in is done, and black again after the wipe back.
        if (splash.phase == kSplashWipeBack && !fanShown) fanShown = same(at(20, 150), 0, 102, 0);
        if (splash.phase == kSplashSecondLogo && !fanGone) fanGone = same(at(20, 150), 0, 0, 0);
        if (splash.phase == kSplashHold && hold.rgb.empty()) hold = testing::screenPart(windowRect());
    });
    EXPECT_EQ(order(), (std::vector<uint16_t>{0, 1, 2, 4, 3, 5, 6, 7}));
    EXPECT_TRUE(fanShown);
    EXPECT_TRUE(fanGone);

    // The window's timer steps every 55 ms, so each phase ends within a step
    // of its time.
    const uint64_t wipeBack = enteredAt(kSplashWipeBack) - enteredAt(kSplashWipeIn);
    EXPECT_GE(wipeBack, 525u);
    EXPECT_LT(wipeBack, 525u + 60);
    const uint64_t secondLogo = enteredAt(kSplashSecondLogo) - enteredAt(kSplashWipeBack);
    EXPECT_GE(secondLogo, 200u);
    EXPECT_LT(secondLogo, 200u + 60);
    const uint64_t pulse = enteredAt(kSplashPulse) - enteredAt(kSplashSecondLogo);
    EXPECT_GE(pulse, 100u);
    EXPECT_LT(pulse, 100u + 120);
    const uint64_t toHold = enteredAt(kSplashHoldStart) - enteredAt(kSplashPulse);
    EXPECT_GE(toHold, 750u);
    EXPECT_LT(toHold, 750u + 120);
    EXPECT_LT(enteredAt(kSplashHold), 2200u);  // the animation takes about 1.9 s
    const uint64_t held = enteredAt(kSplashDone) - enteredAt(kSplashHold);
    EXPECT_GE(held, 5000u);
    EXPECT_LT(held, 5000u + 60);

    ASSERT_FALSE(hold.rgb.empty());
    EXPECT_TRUE(host::testing::MatchesGolden(hold, std::string(CLASSICS_TEST_DIR) + "/golden/splash_hold.png"));
    // The bevel: black outside, light then dark grey inside.
    EXPECT_TRUE(same(at(0, 100), 0, 0, 0));
    EXPECT_TRUE(same(at(1, 100), 170, 170, 170));
    EXPECT_TRUE(same(at(2, 100), 85, 85, 85));
}

// Below 8 bits a pixel there is no pulse: the third logo comes at once after
// the second, on the full picture, and the hold begins.
TEST_F(Splash, WithoutADeepDisplayTheThirdLogoComesAtOnce) {
    ASSERT_EQ(createSplash(splash), 1);
    splash.deepDisplay = 0;
    phases.push_back({splash.phase, 0});
    runUntil(2000);
    EXPECT_EQ(order(), (std::vector<uint16_t>{0, 1, 2, 4, 3, 5, 6}));
    EXPECT_LT(enteredAt(kSplashHoldStart) - enteredAt(kSplashPulse), 60u);
    // The third logo's ring on black, no grey circle around it.
    EXPECT_TRUE(same(at(250 - 105 + 27 - 24, 150), 0, 0, 0));
    EXPECT_TRUE(same(at(250 - 105 + 27, 150), 127, 127, 127));
    EXPECT_TRUE(same(at(120, 150), 0, 0, 0));
}

TEST_F(Splash, AKeyOnlyEndsTheHold) {
    ASSERT_EQ(createSplash(splash), 1);
    phases.push_back({splash.phase, 0});
    runUntil(300);
    test::pushKey(kSpace);
    test::pushMouseClick(320, 240);
    runUntil(2500);
    // The animation ran its course regardless.
    EXPECT_EQ(order(), (std::vector<uint16_t>{0, 1, 2, 4, 3, 5, 6}));
    test::pushKey(kSpace);
    runUntil(2510);
    EXPECT_EQ(splash.phase, kSplashDone);
    EXPECT_EQ(splash.error, nullptr);
}

TEST_F(Splash, ClosingItReleasesEverythingOnceAndSaysQuit) {
    ASSERT_EQ(createSplash(splash), 1);
    runUntil(200);
    const HWND window = splash.window;
    SendMessage(window, WM_CLOSE, 0, 0);
    EXPECT_STREQ(splash.error, kSplashQuit);
    EXPECT_EQ(splash.phase, kSplashDone);
    EXPECT_FALSE(IsWindow(window));
    WNDCLASS wc;
    EXPECT_FALSE(GetClassInfo(programInstance(), kSplashClassName, &wc));
    destroySplash(splash);  // start-up destroys it again: nothing more happens
    EXPECT_STREQ(splash.error, kSplashQuit);
    // Start-up's loops stop at the error.
    EXPECT_STREQ(finishSplash(splash), kSplashQuit);
}

TEST_F(Splash, AQuitMessageEndsItAsClosingDoes) {
    ASSERT_EQ(runSplashToHold(splash), nullptr);
    PostQuitMessage(0);
    EXPECT_STREQ(finishSplash(splash), kSplashQuit);
    EXPECT_FALSE(FindWindow(kSplashClassName, nullptr));
}

TEST_F(Splash, WithoutItsLogosItIsNotBuiltAndLeavesNothing) {
    registerProgramResources(nullptr, 0);
    EXPECT_EQ(createSplash(splash), 0);
    EXPECT_STREQ(splash.error, kSplashOutOfMemory);
    EXPECT_FALSE(splash.window);
    EXPECT_FALSE(FindWindow(kSplashClassName, nullptr));
    WNDCLASS wc;
    EXPECT_FALSE(GetClassInfo(programInstance(), kSplashClassName, &wc));
    EXPECT_STREQ(runSplashToHold(splash), kSplashOutOfMemory);
}

// The program closed while its splash plays ends at once with 0 and no
// message (a message box would keep it waiting until --run-ms ended it).
TEST(SplashProgram, ClosingTheSplashEndsTheProgramQuietly) {
    const fs::path program = fs::path(CLASSICS_BINARY_DIR) / "bin" / "tavik";
    if (!fs::exists(program)) GTEST_SKIP() << "the program is not built in this tree";
    const fs::path dir = fs::temp_directory_path() / ("tavik_splash_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "user");
    // Retry at the No Data File dialog, then close the splash.
    std::ofstream(dir / "script.txt") << "wait 100\nkey Enter\nwait 500\nquit\n";
    const std::string command = program.string() + " --headless --user " + (dir / "user").string() + " --script " +
                                (dir / "script.txt").string() + " --run-ms 20000 > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 0);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace trail
