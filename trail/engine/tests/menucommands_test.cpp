// Menu commands: the Help commands open the help file's contents.
#include <gtest/gtest.h>

#include "platform/win16/help.h"
#include "platform/win16/testing.h"
#include "trail/engine/menucommands.h"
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
