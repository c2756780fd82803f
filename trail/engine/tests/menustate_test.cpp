// The main menu's state for the current screen and the preferences.
#include <gtest/gtest.h>

#include "platform/win16/testing.h"
#include "trail/engine/menustate.h"

using namespace trail;

namespace {

// Shortens the expected values: 1 is on, 0 is off and -1 leaves that part of the item as it is.
// The casts are needed because braces reject narrowing an int to int8_t. The default of -1 for
// checked suits items that carry no check mark.
MenuItemChange change(uint16_t id, int enabled, int checked = -1) {
    return {id, static_cast<int8_t>(enabled), static_cast<int8_t>(checked)};
}

}  // namespace

TEST(MenuState, ItemsFollowTheCurrentScreen) {
    // Inputs that vary by row: whether a screen manager exists, the current screen's number and
    // whether the journal is empty. Only the ids listed in expected are compared, so a row says
    // nothing about other items.
    struct Case {
        bool manager;
        uint16_t screen;
        bool journalEmpty;
        std::vector<MenuItemChange> expected;
    };
    const Case cases[] = {
        {false, 0, true, {change(1000, 0), change(1004, 0), change(1006, 0), change(3006, 0), change(1005, -1)}},
        // The opening: New Game grayed, Load Game available.
        {true, 1000, true, {change(1000, 0), change(1001, 1), change(1002, 0), change(2000, 0), change(1005, 0),
                            change(3000, 0), change(4003, 0)}},
        // The journal screen: Edit items on, File items as they were, See Journal grayed.
        {true, 500, false, {change(1000, -1), change(3006, -1), change(2004, 1), change(1005, 1), change(3000, 0)}},
        {true, 200, false, {change(1000, 1), change(1004, 1), change(3006, 1), change(2002, 0), change(3000, 1),
                            change(4003, 1)}},
        {true, 800, true, {change(3000, 1), change(4003, 1), change(1005, 0)}},
        {true, 700, true, {change(3000, 0), change(4003, 0)}},
    };
    // One set of default preferences serves all rows, so differences between them come from the
    // screen inputs alone.
    const Preferences prefs{Preferences::DefaultsOnly{}};
    for (const Case& c : cases) {
        MenuState s = computeMenuState({c.manager, c.screen, c.journalEmpty, false, &prefs});
        for (const MenuItemChange& e : c.expected) EXPECT_EQ(s.find(e.id), e) << c.screen << " item " << e.id;
    }
}

// While voice is allowed and both switches are on, both items can be used. Once one is off, the
// item of the other is grayed, so the player cannot turn off the last one. With speech 1 and
// balloons 0, item 3004 is grayed and 3005 is left as it was but unchecked.
TEST(MenuState, SpeechAndBalloonsNeverBothOff) {
    struct Case {
        uint16_t allowVoice, speech, balloons;
        MenuItemChange speechItem, balloonsItem;
    };
    // In the first row voice is not allowed: Speech shows unchecked although its switch is 1, and
    // Balloons is checked and grayed because it is the only one left.
    const Case cases[] = {
        {0, 1, 1, change(3004, 0, 0), change(3005, 0, 1)},
        {1, 1, 1, change(3004, 1, 1), change(3005, 1, 1)},
        {1, 1, 0, change(3004, 0, -1), change(3005, -1, 0)},
        {1, 0, 1, change(3004, -1, 0), change(3005, 0, 1)},
    };
    for (const Case& c : cases) {
        Preferences prefs{Preferences::DefaultsOnly{}};
        prefs.allowVoice = c.allowVoice;
        prefs.speechSwitch = c.speech;
        prefs.balloonsSwitch = c.balloons;
        MenuState s = computeMenuState({true, 200, true, false, &prefs});
        EXPECT_EQ(s.find(3004), c.speechItem);
        EXPECT_EQ(s.find(3005), c.balloonsItem);
        // The speech-less edition has no such items to set.
        MenuState quiet = computeMenuState({true, 200, true, true, &prefs});
        // An item that is not to be touched reads as -1 for both enabled and checked.
        EXPECT_EQ(quiet.find(3004), change(3004, -1));
    }
}

TEST(MenuState, PermissionsAndManagement) {
    Preferences prefs{Preferences::DefaultsOnly{}};
    prefs.allowMusic = 0;
    // A player's switch and a permission act differently. Turning sound off only unchecks 3001,
    // which stays enabled, while forbidding music both grays and unchecks 3002.
    prefs.soundSwitch = 0;
    MenuState s = computeMenuState({true, 200, true, false, &prefs});
    EXPECT_EQ(s.find(3001), change(3001, 1, 0));
    EXPECT_EQ(s.find(3002), change(3002, 0, 0));
    EXPECT_STREQ(s.managementText, "Enable Management");
    EXPECT_EQ(s.find(4002).enabled, 0);
    EXPECT_EQ(s.find(4004).enabled, 0);
    // The management item itself must stay enabled while 4002 and 4004 are grayed, since it is the
    // way to turn management on.
    EXPECT_EQ(s.find(4001).enabled, 1);
    prefs.managementEnabled = 1;
    s = computeMenuState({true, 200, true, false, &prefs});
    EXPECT_STREQ(s.managementText, "Disable Management");
    EXPECT_EQ(s.find(4002).enabled, 1);
    EXPECT_EQ(s.find(4004).enabled, 1);
    EXPECT_EQ(s.find(5001).enabled, -1);  // Help Contents keeps its state
    EXPECT_EQ(s.find(5002).enabled, 1);
}

// Carries the computed state through to a menu and back: apply it, change the preferences by
// command, compute and apply again, then read the items.
TEST(MenuState, AppliedToTheMenuBarAndThePlayersSwitches) {
    using namespace win16;
    test::useVirtualBackend();
    HMENU bar = CreateMenu();
    HMENU game = CreatePopupMenu();
    AppendMenu(game, MF_STRING, kCmdMusic, "Musi&c");
    AppendMenu(game, MF_STRING, kCmdEnableManagement, "E&nable Management...");
    AppendMenu(game, MF_STRING, kCmdSetPreferences, "&Set Preferences...");
    AppendMenu(bar, MF_POPUP, game.value, "&Game");
    Preferences prefs{Preferences::DefaultsOnly{}};
    applyMenuState(bar, computeMenuState({true, 200, true, false, &prefs}));
    // Masking both flags and comparing with MF_CHECKED alone proves in one step that the item is
    // checked and not grayed. MF_BYCOMMAND lets the lookup start at the bar although the item sits
    // in the popup.
    EXPECT_EQ(GetMenuState(bar, kCmdMusic, MF_BYCOMMAND) & (MF_CHECKED | MF_GRAYED), UINT(MF_CHECKED));
    EXPECT_EQ(GetMenuState(bar, kCmdSetPreferences, MF_BYCOMMAND) & MF_GRAYED, UINT(MF_GRAYED));
    char text[64];
    GetMenuString(bar, kCmdEnableManagement, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Enable Management");  // rewritten without its mnemonic

    // The switches turn from the menu; Disable Management asks nothing,
    // enabling is left to its dialog.
    EXPECT_TRUE(handlePreferenceCommand(prefs, kCmdMusic));
    // False tells the caller that the command was not carried out here. The test then sets
    // managementEnabled by hand, as a successful dialog would.
    EXPECT_FALSE(handlePreferenceCommand(prefs, kCmdEnableManagement));
    prefs.managementEnabled = 1;
    // The menu is computed and applied again because the new preference values reach its items
    // through applyMenuState.
    applyMenuState(bar, computeMenuState({true, 200, true, false, &prefs}));
    EXPECT_EQ(GetMenuState(bar, kCmdMusic, MF_BYCOMMAND) & (MF_CHECKED | MF_GRAYED), 0u);
    EXPECT_EQ(GetMenuState(bar, kCmdSetPreferences, MF_BYCOMMAND) & MF_GRAYED, 0u);
    GetMenuString(bar, kCmdEnableManagement, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Disable Management");
    EXPECT_TRUE(handlePreferenceCommand(prefs, kCmdEnableManagement));
    EXPECT_EQ(prefs.managementEnabled, 0);
    // A command that is no preference is refused as well, leaving it to other handlers.
    EXPECT_FALSE(handlePreferenceCommand(prefs, kCmdNewGame));
    DestroyMenu(bar);
    resetForTest();
}
