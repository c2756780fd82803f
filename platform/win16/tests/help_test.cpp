// WinHelp: recorded, answered with a message box; HELP_QUIT does nothing.
#include <gtest/gtest.h>

#include "platform/win16/help.h"
#include "platform/win16/testing.h"
#include "platform/win16/windows.h"

using namespace win16;

// Asks for help twice, first with HELP_CONTENTS and then with HELP_QUIT, and checks that both
// calls return true and are logged while only the first shows a message box.
TEST(WinHelp, RecordsEveryCallAndSaysHelpIsNotAvailable) {
    test::useVirtualBackend();
    // The box waits for input inside WinHelp, so the key has to be queued before the call.
    test::pushKey(0x1C);  // Enter closes the box
    EXPECT_TRUE(WinHelp(HWND{}, "tavhelp.hlp", HELP_CONTENTS, 0));
    ASSERT_EQ(messageBoxLog().size(), 1u);
    EXPECT_EQ(messageBoxLog()[0].text, "Help is not available for this program.");
    EXPECT_EQ(messageBoxLog()[0].result, IDOK);
    EXPECT_TRUE(WinHelp(HWND{}, "tavhelp.hlp", HELP_QUIT, 0));
    EXPECT_EQ(messageBoxLog().size(), 1u);
    ASSERT_EQ(winHelpLog().size(), 2u);
    EXPECT_EQ(winHelpLog()[0].file, "tavhelp.hlp");
    EXPECT_EQ(winHelpLog()[0].command, HELP_CONTENTS);
    EXPECT_EQ(winHelpLog()[1].command, HELP_QUIT);
    resetForTest();
    EXPECT_TRUE(winHelpLog().empty());
}
