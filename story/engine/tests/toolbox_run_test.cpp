// The start screen, the menus and the small dialogs, run as a user runs
// the program: headless on the demo data, keys and the mouse from a
// script, the screen against stored pictures.
#include <gtest/gtest.h>

#include <string>

#include "story/engine/tests/run_fablor.h"

namespace story {
namespace {

// A press on choice 1 frames it in colour 4; sliding off and letting go
// there does nothing, so Esc then still quits from the start screen.
TEST_F(Fablor, StartScreenPressTracksAndReleaseOutsideDoesNothing) {
    std::string out;
    // The pointer starts on choice 1; the first move only anchors the
    // host's pointer, the second takes it 150 rows down, off choice 1.
    EXPECT_EQ(Run(std::string(kToStartScreen) + "move 160 100\ndown 160 100\nwait 300\n" +
                      shot("start_press") + "move 160 250\nwait 300\nup 160 250\nwait 300\nkey Esc\n",
                  "", out),
              0)
        << out;
    EXPECT_NE(out.find("We hope you enjoyed QVR!"), std::string::npos) << out;
    EXPECT_TRUE(Shot("start_press"));
}

// A new story: the page under the menu bar; the menus from the keyboard;
// the about box, a help page, the start menu after Close, and its Quit.
TEST_F(Fablor, NewStoryMenusAboutHelpAndTheStartMenu) {
    std::string out;
    const std::string script =
        std::string(kToStartScreen) + "key Enter\nwait 3000\n" + shot("editor") + "key Ctrl+f\nwait 500\n" +
        shot("file_menu") + "key Esc\nwait 500\n" + "key Ctrl+t\nwait 500\n" + shot("font_menu") +
        "key Enter\nwait 500\n" + "key Ctrl+a\nwait 300\nkey Enter\nwait 1000\n" + shot("about") +
        "key Enter\nwait 500\n" + "key Ctrl+h\nwait 300\nkey Enter\nwait 1000\n" + shot("help") +
        "key Enter\nwait 500\n" + "key Ctrl+f\nwait 300\nkey Down\nkey Down\nkey Enter\nwait 1500\n" +
        shot("start_menu") + "key Tab\nkey Tab\nkey Tab\nkey Tab\nwait 300\nkey Enter\nwait 500\n";
    EXPECT_EQ(Run(script, "", out), 0) << out;
    EXPECT_NE(out.find("We hope you enjoyed QVR!"), std::string::npos) << out;
    for (const char* name : {"editor", "file_menu", "font_menu", "about", "help", "start_menu"})
        EXPECT_TRUE(Shot(name)) << name;
}

// Alt and a letter run an enabled item of any menu (Quit here).
TEST_F(Fablor, AltKeysRunMenuItems) {
    std::string out;
    EXPECT_EQ(
        Run(std::string(kToStartScreen) + "key Enter\nwait 3000\nkey Alt+z\nwait 300\nkey Alt+q\nwait 300\n",
            "", out),
        0)
        << out;
    EXPECT_NE(out.find("We hope you enjoyed QVR!"), std::string::npos) << out;
}

}  // namespace
}  // namespace story
