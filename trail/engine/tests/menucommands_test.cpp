// Menu commands: the Help commands open the help file's contents.
#include <gtest/gtest.h>

#include "platform/win16/help.h"
#include "platform/win16/testing.h"
#include "trail/engine/menucommands.h"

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
