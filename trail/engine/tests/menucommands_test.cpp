// Menu commands and the main window procedure's routing of commands and
// clicks.
#include <gtest/gtest.h>

#include "platform/win16/help.h"
#include "platform/win16/testing.h"
#include "trail/engine/menucommands.h"
#include "trail/engine/preferences.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/winmain.h"

using namespace win16;

TEST(MenuCommands, HelpOpensTheContentsOfTheHelpFile) {
    test::useVirtualBackend();
    test::pushKey(0x1C);
    trail::showGameHelp(HWND{});
    ASSERT_EQ(winHelpLog().size(), 1u);
    EXPECT_EQ(winHelpLog()[0].file, "tavhelp.hlp");
    EXPECT_EQ(winHelpLog()[0].command, HELP_CONTENTS);
    EXPECT_EQ(winHelpLog()[0].data, 0u);
    ASSERT_EQ(messageBoxLog().size(), 1u);
    resetForTest();
}

// Closing the main window and the end of the session ask as Exit does.
TEST(MenuCommands, CloseAndSessionEndAskToSaveFirst) {
    test::useVirtualBackend();
    int asked = 0;
    bool answer = false;
    trail::setSaveQuestion([&] {
        ++asked;
        return answer;
    });
    MSG msg;
    EXPECT_EQ(trail::mainWindowProc(HWND{}, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(trail::mainWindowProc(HWND{}, WM_QUERYENDSESSION, 0, 0), 0);
    EXPECT_FALSE(PeekMessage(&msg, HWND{}, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(asked, 2);
    answer = true;
    EXPECT_EQ(trail::mainWindowProc(HWND{}, WM_QUERYENDSESSION, 0, 0), 1);
    EXPECT_TRUE(PeekMessage(&msg, HWND{}, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(asked, 3);
    trail::setSaveQuestion(nullptr);
    resetForTest();
}

namespace {

std::vector<std::pair<uint32_t, uint32_t>> gScreenEvents;

struct RecordingScreen : trail::Screen {
    uint32_t handleEvent(uint32_t event, uint32_t parameter) override {
        gScreenEvents.push_back({event, parameter});
        return 1;
    }
};

// The main window procedure over a screen manager with one recording screen
// and default preferences.
struct MainWindowProcTest : ::testing::Test {
    trail::Preferences prefs{trail::Preferences::DefaultsOnly{}};
    void SetUp() override {
        test::useVirtualBackend();
        gScreenEvents.clear();
        trail::registerScreenClass(200, [](uint16_t, uint16_t) { return new RecordingScreen; });
        trail::gScreenManager = new trail::ScreenManager;
        trail::gScreenManager->goTo(trail::screenKey(200, 0));
        trail::gPreferences = &prefs;
        gScreenEvents.clear();
    }
    void TearDown() override {
        delete trail::gScreenManager;
        trail::gScreenManager = nullptr;
        trail::gPreferences = nullptr;
        trail::clearScreenClasses();
        resetForTest();
    }
    static LRESULT send(UINT message, WPARAM w, LPARAM l = 0) { return trail::mainWindowProc(HWND{}, message, w, l); }
    static std::pair<uint32_t, uint32_t> event(uint16_t code, uint16_t value, uint32_t parameter) {
        return {trail::screenEvent(code, value), parameter};
    }
};

}  // namespace

// The click that activates the window goes no further; its button-up does,
// and so does every later click.
TEST_F(MainWindowProcTest, ClickThatActivatesTheWindowIsSwallowed) {
    EXPECT_EQ(send(WM_ACTIVATE, WA_CLICKACTIVE), 1);
    EXPECT_EQ(send(WM_LBUTTONDOWN, 0, MAKELPARAM(10, 20)), 1);
    EXPECT_TRUE(gScreenEvents.empty());
    EXPECT_EQ(send(WM_LBUTTONUP, 0, MAKELPARAM(10, 20)), 0);
    EXPECT_EQ(send(WM_RBUTTONDOWN, 0, MAKELPARAM(30, 40)), 0);
    // Activation by the keyboard swallows nothing.
    EXPECT_EQ(send(WM_ACTIVATE, WA_ACTIVE), 1);
    EXPECT_EQ(send(WM_MBUTTONDOWN, 0, MAKELPARAM(5, 6)), 0);
    const std::vector<std::pair<uint32_t, uint32_t>> want = {
        event(trail::kEventMouseUp, 10, 20), event(trail::kEventMouseDown, 30, 40), event(trail::kEventMouseDown, 5, 6)};
    EXPECT_EQ(gScreenEvents, want);
}

// Menu ids go to the menu handler; any other id reaches the screen as a
// command event with the control's handle.
TEST_F(MainWindowProcTest, CommandsAreRoutedByRange) {
    send(WM_COMMAND, 4711, 0x55);
    send(WM_COMMAND, 2002);
    send(WM_COMMAND, 3007);  // a menu id without an action
    send(WM_COMMAND, 3001);  // Sound Effects
    const std::vector<std::pair<uint32_t, uint32_t>> want = {event(trail::kEventCommand, 4711, 0x55),
                                                             event(trail::kEventEdit, 2002, 0)};
    EXPECT_EQ(gScreenEvents, want);
    EXPECT_EQ(prefs.soundSwitch, 0);
    // Disable Management asks for nothing; Set Preferences and Change
    // Password do nothing while management is off, however they arrive.
    prefs.managementEnabled = 1;
    send(WM_COMMAND, 4001);
    EXPECT_EQ(prefs.managementEnabled, 0);
    send(WM_COMMAND, 4002);
    send(WM_COMMAND, 4004);
    test::pushKey(0x1C);
    send(WM_COMMAND, 5003);
    ASSERT_EQ(winHelpLog().size(), 1u);
    EXPECT_EQ(winHelpLog()[0].command, HELP_CONTENTS);
}

// Opening a menu sets its state: the Management item's text follows the
// switch, and the items that need management follow it too.
TEST_F(MainWindowProcTest, MenuSelectUpdatesTheMenuState) {
    HMENU bar = CreateMenu();
    HMENU management = CreatePopupMenu();
    AppendMenu(management, MF_STRING, 4001, "E&nable Management...");
    AppendMenu(management, MF_STRING, 4002, "&Set Preferences...");
    AppendMenu(bar, MF_POPUP, management.value, "&Management");
    WNDCLASS wc;
    wc.lpfnWndProc = trail::mainWindowProc;
    wc.lpszClassName = "MenuStateTest";
    RegisterClass(&wc);
    HWND window = CreateWindow("MenuStateTest", "", WS_OVERLAPPED, 0, 0, 200, 100, HWND{}, bar, HINSTANCE{}, nullptr);
    char text[40];
    trail::mainWindowProc(window, WM_MENUSELECT, 0, 0);
    GetMenuString(bar, 4001, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Enable Management");
    EXPECT_TRUE(GetMenuState(bar, 4002, MF_BYCOMMAND) & MF_GRAYED);
    prefs.managementEnabled = 1;
    trail::mainWindowProc(window, WM_MENUSELECT, 0, 0);
    GetMenuString(bar, 4001, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Disable Management");
    EXPECT_FALSE(GetMenuState(bar, 4002, MF_BYCOMMAND) & MF_GRAYED);
    DestroyWindow(window);
}
