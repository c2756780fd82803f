// The trail game's main window: a 600 x 400 client area under a one-row menu
// bar, the game palette, the cursor table, and painting through the shared
// paint structure. The window procedure, start-up, message loop and shutdown
// belong to the program (program/tavik.cpp).
#pragma once

#include <cstdint>

#include "platform/win16/windows.h"
#include "trail/engine/foundation.h"
#include "trail/engine/shell.h"

namespace trail {

class MediaObject;
class SoundManager;

class MainWindow : public RootObject {
public:
    // Registers the class (first instance only) and creates the window; a
    // failure ends the program.
    MainWindow(win16::HINSTANCE instance, win16::HINSTANCE previous, win16::WNDPROC proc);
    ~MainWindow() override;

    void setCursor(int kind);
    // A null or empty rectangle invalidates the whole client area.
    void invalidate(const Rect* rect);
    // 0 when no device context was obtained.
    int beginPaint(int redrawStage);
    void endPaint();
    void paintHook() {}
    void getUpdateRect(Rect& rect);
    win16::HWND createButton(const char* caption, Point position, Point size, uint16_t controlId);
    void destroyChild(win16::HWND child);
    void hideChild(win16::HWND child);
    void showChild(win16::HWND child);

    win16::HWND hwnd;
    uint16_t active = 1;  // the application-active flag
};

// Program-wide state of the main window and the message loop.
extern MainWindow* gMainWindow;
extern win16::HINSTANCE gInstance;
extern win16::HINSTANCE gPrevInstance;
extern win16::HWND gMainWnd;
extern win16::HDC gMainDC;
extern win16::HPALETTE gGamePalette;
extern win16::HACCEL gAccelerators;
extern uint32_t gNextTick;
extern uint16_t gClickActivated;
extern win16::PAINTSTRUCT gPaint;

// The game palette from the program's palette resource (type 2000, id 100).
void createGamePalette();
// Loads the program's cursors 1000-1008 into the cursor table; destroys them.
void loadCursors();
void destroyCursors();

// The shell the engine's screens, caches and alarms talk to while the main
// window exists.
class MainWindowShell : public Shell {
public:
    void setCursor(int kind) override;
    void invalidateWindow() override;
    void drainMouseMessages() override;
    void warning(const char* caption, const char* text) override;
    [[noreturn]] void fatal(const char* text) override;
    // Screen switches mark the saved game as changed.
    void markGameChanged() override;

    // Background music: the sound manager's music object, started with its
    // cue table when the library holds one.
    bool speechless() override;
    bool musicPlaying() override;
    void startMusic(uint16_t id, bool loop) override;
    void stopMusic() override;
    void releaseMusic() override;
    // The sound manager the music comes from (null: none, and the music held
    // is given back).
    void setSoundManager(SoundManager* sounds);

private:
    SoundManager* sounds_ = nullptr;
    MediaObject* music_ = nullptr;
};

}  // namespace trail
