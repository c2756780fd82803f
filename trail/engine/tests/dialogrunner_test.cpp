// The dialog runner and the game's dialog callbacks on the virtual back end:
// the OK callback may keep a dialog open, Cancel skips it, the dialog sits
// centred over the main window, and the values go back where they belong.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/win16/testing.h"
#include "trail/engine/dialogrunner.h"
#include "trail/engine/gamedialogs.h"
#include "trail/engine/mainwindow.h"
#include "trail/engine/tests/tavik_run.h"

using namespace win16;
using trail::runDialog;

namespace {

struct DialogRunner : ::testing::Test {
    std::filesystem::path user;
    void SetUp() override {
        test::useVirtualBackend();
        const auto& table = tavik_test::programResources();
        registerProgramResources(table.data(), table.size());
        user = std::filesystem::temp_directory_path() / ("tavik_runner_" + std::to_string(getpid()));
        std::filesystem::create_directories(user);
        setFileRoots(user.string(), user.string());
        setProgramDirectory("TAVIK");
        trail::gInstance = programInstance();
        trail::gMainWindow = new trail::MainWindow(programInstance(), HINSTANCE{}, trail::mainWindowProc);
        ShowWindow(trail::gMainWindow->hwnd, SW_SHOW);
    }
    void TearDown() override {
        delete trail::gMainWindow;
        trail::gMainWindow = nullptr;
        trail::gMainWnd = HWND{};
        resetForTest();
        std::filesystem::remove_all(user);
    }
    // The screen rectangle of a control of a dialog as the runner places it.
    static RECT controlRect(uint16_t dialogId, int controlId) {
        RECT r{};
        runDialog(
            dialogId, [](HWND d) { PostMessage(d, WM_COMMAND, IDOK, 0); },
            [&](HWND d) -> uint16_t {
                GetWindowRect(GetDlgItem(d, controlId), &r);
                return 1;
            });
        return r;
    }
    static void click(uint16_t dialogId, int controlId) {
        const RECT r = controlRect(dialogId, controlId);
        test::pushMouseClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
};

}  // namespace

TEST_F(DialogRunner, OkCallbackCanKeepTheDialogOpenAndCancelSkipsIt) {
    const RECT ok = controlRect(2004, IDOK);
    const RECT cancel = controlRect(2004, IDCANCEL);
    for (int i = 0; i < 3; ++i) test::pushMouseClick((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
    int inits = 0, oks = 0;
    RECT box{};
    runDialog(
        2004, [&](HWND) { ++inits; },
        [&](HWND d) -> uint16_t {
            GetWindowRect(d, &box);
            return ++oks == 3;  // the first two are refused
        });
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(oks, 3);
    // Centred over the main window's client area.
    RECT client;
    GetClientRect(trail::gMainWnd, &client);
    POINT centre{client.right / 2, client.bottom / 2};
    ClientToScreen(trail::gMainWnd, &centre);
    EXPECT_NEAR((box.left + box.right) / 2, centre.x, 1);
    EXPECT_NEAR((box.top + box.bottom) / 2, centre.y, 1);

    test::pushMouseClick((cancel.left + cancel.right) / 2, (cancel.top + cancel.bottom) / 2);
    runDialog(2004, {}, [&](HWND) -> uint16_t { return ++oks; });
    EXPECT_EQ(oks, 3);
}

// Adjusting Weight: OK takes the checked load, Cancel keeps the old one, and
// a load out of range checks nothing and stays as it was.
TEST_F(DialogRunner, AdjustingWeightTakesTheCheckedLoad) {
    const struct {
        uint16_t pace;
        int button;  // clicked before closing, 0 none
        int close;
        uint16_t expected;
    } cases[] = {{0, 105, IDOK, 2}, {0, 105, IDCANCEL, 0}, {1, 0, IDOK, 1}, {7, 0, IDOK, 7}, {7, 103, IDOK, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pace << " " << c.button << " " << c.close);
        if (c.button) click(2004, c.button);
        click(2004, c.close);
        uint16_t pace = c.pace;
        trail::showAdjustingWeightDialog(pace);
        EXPECT_EQ(pace, c.expected);
    }
}

// Reading speed: the current speed checked on opening; OK takes the new one.
TEST_F(DialogRunner, ReadingSpeedFollowsTheCheckedButton) {
    trail::Preferences prefs{trail::Preferences::DefaultsOnly{}};
    bool averageChecked = false;
    runDialog(
        102, [](HWND d) { PostMessage(d, WM_COMMAND, IDOK, 0); },
        [&](HWND d) -> uint16_t {
            averageChecked = IsDlgButtonChecked(d, 1003) != 0;
            return 1;
        });
    EXPECT_FALSE(averageChecked);  // the runner alone fills nothing
    click(102, 1005);
    click(102, IDOK);
    trail::showReadingSpeedDialog(prefs);
    EXPECT_EQ(prefs.readingSpeed, 4);
    click(102, 1001);
    click(102, IDOK);
    trail::showReadingSpeedDialog(prefs);
    EXPECT_EQ(prefs.readingSpeed, 0);
}

// Set Preferences: OK saves what the boxes say and starts or stops the music;
// Cancel changes nothing; the speech-less edition hides "Allow speech" and
// allows no voice.
TEST_F(DialogRunner, SetPreferencesSavesOnOkOnly) {
    const struct {
        bool speechless;
        int close;
        uint16_t music, voice;
        const char* hook;
    } cases[] = {{false, IDOK, 0, 1, "stop"}, {false, IDCANCEL, 1, 1, ""}, {true, IDOK, 0, 0, "stop"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speechless << " " << c.close);
        std::filesystem::remove(user / "tavik.ini");
        trail::Preferences prefs{trail::Preferences::DefaultsOnly{}};
        std::string hook;
        prefs.setHooks({[&] { hook = "play"; }, [&] { hook = "stop"; }});
        click(103, 1010);  // Allow music
        click(103, c.close);
        trail::showPreferencesDialog(prefs, c.speechless);
        EXPECT_EQ(prefs.allowMusic, c.music);
        EXPECT_EQ(prefs.allowVoice, c.voice);
        EXPECT_EQ(prefs.allowSound, 1);
        EXPECT_EQ(hook, c.hook);
        std::ifstream in(user / "tavik.ini");
        const std::string ini((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(ini.find("Allow music=0") != std::string::npos, c.close == IDOK) << ini;
    }
}

// No Data File: Retry answers true; Quit answers false and ends the program
// with the quit message.
TEST_F(DialogRunner, NoDataFileRetryOrQuit) {
    constexpr uint16_t kEnter = 0x1C, kEsc = 0x01;
    MSG msg;
    test::pushKey(kEnter);
    EXPECT_TRUE(trail::askNoDataFileRetry());
    EXPECT_FALSE(PeekMessage(&msg, HWND{}, WM_QUIT, WM_QUIT, PM_REMOVE));
    test::pushKey(kEsc);
    trail::NoDataFilePrompt prompt;
    EXPECT_FALSE(prompt.askRetry());
    EXPECT_TRUE(PeekMessage(&msg, HWND{}, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// Enter Your Name: the name shown is replaced by what is typed, at most 20
// characters of it; OK keeps the typed name.
TEST_F(DialogRunner, NameDialogTakesTheTypedNameUpToTwentyCharacters) {
    const struct {
        const char* typed;
        const char* expected;
    } cases[] = {{"ann", "ann"}, {"abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopqrst"}};
    for (const auto& c : cases) {
        for (const char* p = c.typed; *p; ++p) test::pushKey(host::charKey(*p)->first);
        test::pushKey(0x1C);  // Enter
        std::string name = "Player";
        trail::showNameDialog(name);
        EXPECT_EQ(name, c.expected);
    }
}
