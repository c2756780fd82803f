// The trail game's menus, run headless: opened by mouse and by keyboard, the
// Management commands with their password dialogs, the preferences in
// tavik.ini, and the Help commands.
#include <gtest/gtest.h>

#include "platform/host/testing/golden.h"
#include "platform/win16/help.h"
#include "trail/engine/mainwindow.h"
#include "trail/engine/preferences.h"
#include "trail/engine/tests/tavik_run.h"

using namespace tavik_test;
using namespace win16;

namespace {

struct Menus : TavikRun {
    // The menu bar's titles and the items of their menus, in screen pixels.
    static std::string click(int x, int y) {
        return "click " + std::to_string(x) + " " + std::to_string(y) + "\nwait 150\n";
    }
    static std::string key(const std::string& name) { return "key " + name + "\nwait 150\n"; }
    // Waits out the start (the splash's animation, a key to end its hold);
    // the script ends by closing the main window.
    static std::string start() { return "wait 2500\nkey Space\nwait 1000\n"; }
    static std::string finish() { return "key Alt+F4\nwait 500\n"; }
};

constexpr int kMenuY = 49;
constexpr int kManagementX = 213;
constexpr int kHelpX = 276;
// Items of the Management menu.
constexpr int kItemX = 250;
constexpr int kEnableY = 87;
constexpr int kPreferencesY = 113;

// The settings file as the next start reads it.
trail::Preferences preferencesOf(const std::filesystem::path& user) {
    win16::setFileRoots(user.string(), user.string());
    win16::setProgramDirectory("TAVIK");
    trail::Preferences prefs{trail::Preferences::DefaultsOnly{}};
    prefs.load();
    return prefs;
}

size_t incorrectPasswordBoxes() {
    size_t n = 0;
    for (const MessageBoxRecord& r : messageBoxLog())
        if (r.caption == "Incorrect Password" && r.text == "That was not the correct password. Please try again.") ++n;
    return n;
}

}  // namespace

// F1, the Help menu by mouse, and the Help menu by Alt with the arrows: each
// opens the help file's contents and shows the layer's message box.
TEST_F(Menus, HelpCommandsOpenTheHelpFileContents) {
    std::string script = start();
    script += key("F1") + key("Enter");
    script += click(kHelpX, kMenuY) + click(340, 95) + key("Enter");    // Help Contents
    script += click(kHelpX, kMenuY) + click(340, 113) + key("Enter");   // Interface Help
    // Alt, then Left from File round to Help, down into its menu to the
    // last item, Game Play Help.
    script += key("Alt") + key("Left") + key("Down") + key("Down") + key("Down") + key("Down") + key("Enter");
    script += key("Enter") + finish();
    EXPECT_EQ(run(script, 30000), 0);
    ASSERT_EQ(winHelpLog().size(), 4u);
    for (const WinHelpRecord& r : winHelpLog()) {
        EXPECT_EQ(r.file, "tavhelp.hlp");
        EXPECT_EQ(r.command, HELP_CONTENTS);
        EXPECT_EQ(r.data, 0u);
    }
    EXPECT_EQ(messageBoxLog().size(), 4u);
}

// The Help menu open: its items, marked right-flushed in the menu table, sit
// against the menu's right edge.
TEST_F(Menus, HelpMenuItemsAreRightAligned) {
    std::string script = start() + click(kHelpX, kMenuY) + "shot " + path("help_menu.png") + "\n" + key("Escape") +
                         key("Escape") + finish();
    EXPECT_EQ(run(script, 30000), 0);
    host::Image shot;
    ASSERT_TRUE(host::readPng(path("help_menu.png"), shot));
    EXPECT_TRUE(host::testing::MatchesGolden(shot, std::string(CLASSICS_TEST_DIR) + "/golden/help_menu.png"));
}

// By mouse: Enable Management with the default password in lower case, then
// Set Preferences with "Allow music" unchecked. The settings file holds the
// change and never the password in the clear.
TEST_F(Menus, ManagementByMouseSavesThePreferences) {
    std::string script = start();
    script += click(kManagementX, kMenuY) + click(kItemX, kEnableY) + "type tulv\nwait 100\n" + key("Enter");
    script += click(kManagementX, kMenuY) + click(kItemX, kPreferencesY) + click(300, 329) +
              key("Enter") + finish();
    EXPECT_EQ(run(script, 30000), 0);
    EXPECT_EQ(incorrectPasswordBoxes(), 0u);
    const std::string ini = file("tavik.ini");
    EXPECT_NE(ini.find("Allow music=0"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Allow sound=1"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Password=$argon2"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("TULV"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("tulv"), std::string::npos) << ini;
}

// A settings file whose hash was made with other costs (the fixture holds a
// hash of "PRAIRIE"): the default password is refused, that password opens
// Management and Set Preferences, and the file then holds a hash with our
// costs.
TEST_F(Menus, StoredHashOfOtherCostsOpensManagementWithItsPassword) {
    std::ifstream fixture(std::string(CLASSICS_TEST_DIR) + "/fixtures/tavik_other_costs.ini", std::ios::binary);
    std::ofstream(user / "tavik.ini", std::ios::binary) << fixture.rdbuf();
    std::string script = start();
    script += click(kManagementX, kMenuY) + click(kItemX, kEnableY) + "type tulv\nwait 100\n" + key("Enter") +
              key("Enter") + "type prairie\nwait 100\n" + key("Enter");
    script += click(kManagementX, kMenuY) + click(kItemX, kPreferencesY) + click(300, 329) + key("Enter") + finish();
    EXPECT_EQ(run(script, 30000), 0);
    EXPECT_EQ(incorrectPasswordBoxes(), 1u);
    const std::string ini = file("tavik.ini");
    EXPECT_NE(ini.find("$m=16384,t=4,p=1$"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Allow music=1"), std::string::npos) << ini;  // the fixture's 0, checked again
    EXPECT_TRUE(preferencesOf(user).passwordMatches("PRAIRIE"));
}

// By Alt and the arrows: a wrong password keeps the dialog open after its
// message; Change Password to "Kiwi"; after that the old password is refused
// and the new one is taken in either case.
TEST_F(Menus, ManagementByKeyboardWithPasswords) {
    // Alt, Right to Management, Down into its menu at About Management.
    const std::string management = key("Alt") + key("Right") + key("Right") + key("Right") + key("Down");
    const std::string enable = management + key("Down") + key("Enter");  // also Disable
    const std::string changePassword = management + key("Down") + key("Down") + key("Down") + key("Enter");
    const auto typed = [](const std::string& text) { return "type " + text + "\nwait 100\n" + key("Enter"); };
    std::string script = start();
    script += enable + typed("wrong") + key("Enter") + typed("tulv");
    script += changePassword + "type tulv\nwait 100\n" + key("Tab") + typed("Kiwi");
    script += enable;  // disables at once
    script += enable + typed("tulv") + key("Enter") + typed("KIWI");
    script += enable + enable + typed("kiwi");
    script += finish();
    EXPECT_EQ(run(script, 40000), 0);
    EXPECT_EQ(incorrectPasswordBoxes(), 2u);
    const trail::Preferences prefs = preferencesOf(user);
    EXPECT_TRUE(prefs.passwordMatches("kiwi"));
    EXPECT_FALSE(prefs.passwordMatches("tulv"));
    EXPECT_EQ(file("tavik.ini").find("KIWI"), std::string::npos);
}

// The speech-less edition (its library says so) has no Speech and no Speech
// Balloons items; the full edition has both.
TEST_F(Menus, SpeechItemsOnlyInTheFullEdition) {
    const struct {
        const char* data;
        bool speech;
    } cases[] = {{"tavik", true}, {"tavik-nospeech", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        const std::filesystem::path data = std::filesystem::path(CLASSICS_BINARY_DIR) / "data" / c.data;
        if (!std::filesystem::exists(data / "TAVIKRES")) GTEST_SKIP() << "the demo data is not built";
        dataDir = data.string();
        EXPECT_EQ(run(start(), 9000), 124);  // ended by the clock, the window still there
        HMENU menu = GetMenu(trail::gMainWnd);
        ASSERT_TRUE(menu);
        for (UINT id : {3004u, 3005u})
            EXPECT_EQ(GetMenuState(menu, id, MF_BYCOMMAND) != static_cast<UINT>(-1), c.speech) << id;
        EXPECT_NE(GetMenuState(menu, 3006, MF_BYCOMMAND), static_cast<UINT>(-1));
        host::endSessionForTest();
    }
}

// Start-up reads tavik.ini from the user directory and writes it back at once:
// an older file's clear password becomes its hash, every key is there, and
// the Music item follows the permission read.
TEST_F(Menus, StartUpReadsAndRewritesTheSettingsFile) {
    std::ofstream(user / "tavik.ini") << "[Game Configuration]\nPassword=Kiwi\nAllow music=0\n";
    EXPECT_EQ(run(start(), 9000), 124);
    const std::string ini = file("tavik.ini");
    EXPECT_NE(ini.find("Password=$argon2"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("Kiwi"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Allow music=0"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Entries=-1"), std::string::npos) << ini;
    HMENU menu = GetMenu(trail::gMainWnd);
    ASSERT_TRUE(menu);
    EXPECT_TRUE(GetMenuState(menu, 3002, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(menu, 3001, MF_BYCOMMAND) & MF_GRAYED);
}
