/*
 * Works out how the main menu should look and applies it in two separate steps. computeMenuState
 * only reads its inputs and builds a list of changes, touching no window, and applyMenuState then
 * carries that list out on a real menu. An item that is not in the list, or a field left at -1,
 * keeps what the menu showed before. handlePreferenceCommand is the other direction: it changes
 * the preferences that the next computation reads.
 */
#include "trail/engine/menustate.h"

namespace trail {
namespace {

void set(MenuState& s, uint16_t id, int8_t enabled, int8_t checked = -1) { s.items.push_back({id, enabled, checked}); }

// Both ends are included. The last id must be below 65535, or the 16-bit counter would wrap to 0
// and never pass it.
void setRange(MenuState& s, uint16_t first, uint16_t last, int8_t enabled) {
    for (uint16_t id = first; id <= last; ++id) set(s, id, enabled);
}

}  // namespace

// The two fields are merged separately and a later entry wins: {4001, 1, -1} followed by {4001,
// -1, 0} gives {4001, 1, 0}.
MenuItemChange MenuState::find(uint16_t id) const {
    MenuItemChange out{id, -1, -1};
    for (const MenuItemChange& c : items) {
        if (c.id != id) continue;
        if (c.enabled >= 0) out.enabled = c.enabled;
        if (c.checked >= 0) out.checked = c.checked;
    }
    return out;
}

MenuState computeMenuState(const MenuStateInputs& in) {
    MenuState s;
    // Without a screen manager only seven items are grayed; the rest of the menu and the
    // management text stay as they were.
    if (!in.hasScreenManager) {
        setRange(s, kCmdNewGame, kCmdCloseGame, 0);
        set(s, kCmdExit, 0);
        set(s, kCmdTimeOut, 0);
        return s;
    }
    const uint16_t screen = in.screenId;
    if (screen == 0 || screen == 1000) {
        set(s, kCmdNewGame, 0);
        set(s, kCmdSaveGame, 0);
        set(s, kCmdSaveGameAs, 0);
        set(s, kCmdCloseGame, 0);
        set(s, kCmdTimeOut, 0);
        set(s, kCmdLoadGame, 1);
        set(s, kCmdExit, 1);
        setRange(s, kCmdUndo, kCmdDelete, 0);
    } else if (screen == 500) {
        // On screen 500 the file commands, Exit and Time Out get no entry, so they keep the state
        // the previous screen gave them.
        setRange(s, kCmdUndo, kCmdDelete, 1);
    } else {
        setRange(s, kCmdNewGame, kCmdCloseGame, 1);
        set(s, kCmdExit, 1);
        set(s, kCmdTimeOut, 1);
        setRange(s, kCmdUndo, kCmdDelete, 0);
    }
    set(s, kCmdSaveJournal, in.journalEmpty ? 0 : 1);
    const int8_t gameScreen = (screen == 200 || screen == 400 || screen == 800) ? 1 : 0;
    set(s, kCmdSeeJournal, gameScreen);
    set(s, kCmdHighScores, gameScreen);

    // Stands in when no preferences exist, so that the code below needs no null tests; it is built
    // once, on the first call that gets here.
    static const Preferences defaults{Preferences::DefaultsOnly{}};
    const Preferences& p = in.prefs ? *in.prefs : defaults;
    if (p.allowSound) set(s, kCmdSoundEffects, 1, p.soundSwitch ? 1 : 0);
    else set(s, kCmdSoundEffects, 0, 0);
    if (p.allowMusic) set(s, kCmdMusic, 1, p.musicSwitch ? 1 : 0);
    else set(s, kCmdMusic, 0, 0);
    set(s, kCmdReadingSpeed, 1);

    // At least one of speech and balloons stays with the player.
    if (!in.speechless) {
        // An item is grayed when switching it off would leave neither. With speech on and balloons
        // off, speech is grayed and balloons loses its mark. The last branch takes balloons alone
        // and also both switches off, and shows balloons checked in either case.
        if (!p.allowVoice) {
            set(s, kCmdSpeech, 0, 0);
            set(s, kCmdBalloons, 0, 1);
        } else if (p.speechSwitch && p.balloonsSwitch) {
            set(s, kCmdSpeech, 1, 1);
            set(s, kCmdBalloons, 1, 1);
        } else if (p.speechSwitch) {
            set(s, kCmdBalloons, -1, 0);
            set(s, kCmdSpeech, 0);
        } else {
            set(s, kCmdSpeech, -1, 0);
            set(s, kCmdBalloons, 0, 1);
        }
    }

    set(s, kCmdAboutManagement, 1);
    set(s, kCmdEnableManagement, 1);
    // Both texts are string literals, so the pointer stays valid when the state is returned or
    // copied.
    s.managementText = p.managementEnabled ? "Disable Management" : "Enable Management";
    set(s, kCmdSetPreferences, p.managementEnabled ? 1 : 0);
    set(s, kCmdChangePassword, p.managementEnabled ? 1 : 0);
    set(s, kCmdAbout, 1);
    set(s, kCmdInterfaceHelp, 1);
    set(s, kCmdGamePlayHelp, 1);
    return s;
}

void applyMenuState(win16::HMENU menu, const MenuState& state) {
    using namespace win16;
    if (!menu) return;
    for (const MenuItemChange& c : state.items) {
        if (c.enabled >= 0) EnableMenuItem(menu, c.id, MF_BYCOMMAND | (c.enabled ? MF_ENABLED : MF_GRAYED));
        if (c.checked >= 0) CheckMenuItem(menu, c.id, MF_BYCOMMAND | (c.checked ? MF_CHECKED : MF_UNCHECKED));
    }
    if (state.managementText) {
        // The new text keeps the item's enabled state.
        const UINT flags = GetMenuState(menu, kCmdEnableManagement, MF_BYCOMMAND) & MF_GRAYED;
        ModifyMenu(menu, kCmdEnableManagement, MF_BYCOMMAND | MF_STRING | flags, kCmdEnableManagement,
                   state.managementText);
    }
}

bool handlePreferenceCommand(Preferences& prefs, uint16_t id) {
    switch (id) {
    case kCmdSoundEffects: prefs.toggleSoundEffects(); return true;
    case kCmdMusic: prefs.toggleMusic(); return true;
    case kCmdSpeech: prefs.toggleSpeech(); return true;
    case kCmdBalloons: prefs.toggleBalloons(); return true;
    case kCmdEnableManagement:
        if (!prefs.managementEnabled) return false;  // enabling asks for the password
        prefs.disableManagement();
        return true;
    default: return false;
    }
}

}  // namespace trail
