// What the engine's screen manager, caches and alarms ask of the program
// around them: the main window's cursor, invalidation and menu state, the
// saved game's changed flag, warning boxes, and the background music. The
// program installs its own (the main window, Part of start-up); tests install
// a recorder. Without one, every request does nothing.
#pragma once

#include <cstdint>

namespace trail {

class Shell {
public:
    virtual ~Shell() = default;
    // Cursor kinds: 0 arrow, 1 hourglass, 2 I-beam, 1000-1008 the game's own.
    virtual void setCursor(int /*kind*/) {}
    // The whole main window, with erasing.
    virtual void invalidateWindow() {}
    // Throws away pending mouse messages (WM_MOUSEMOVE to WM_MBUTTONDBLCLK).
    virtual void drainMouseMessages() {}
    virtual void updateMenuState() {}
    // The saved game counts as changed.
    virtual void markGameChanged() {}
    // A warning box with no owner.
    virtual void warning(const char* /*caption*/, const char* /*text*/) {}
    // Ends the program at once with a message (the program's shell uses
    // FatalAppExit); without a program there is nothing to go on with.
    [[noreturn]] virtual void fatal(const char* text);

    // Background music: whether the player and the management allow it, the
    // edition, and the music object of the sound manager.
    virtual bool musicAllowed() { return false; }
    virtual bool speechless() { return false; }
    virtual bool musicPlaying() { return false; }
    virtual void startMusic(uint16_t /*id*/, bool /*loop*/) {}
    virtual void stopMusic() {}
    virtual void releaseMusic() {}
};

Shell& shell();
// Installs the program's shell; null restores the silent one.
void setShell(Shell* s);

}  // namespace trail
