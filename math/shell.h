// The maths game's process: start-up, the main window, the message loop that
// steps the current scene once per game tick, the scenes and shutdown.
#pragma once

#include <memory>

#include "math/backdrop.h"
#include "math/gameclock.h"
#include "math/gamerecord.h"
#include "math/pane.h"
#include "math/sound.h"
#include "math/spriteworld.h"
#include "platform/win16/windows.h"

namespace frimble {

class CFrimbulatorPane;
class CSpButton;
class CSpStaticSet;
class TProblemGenerator;

constexpr win16::UINT WM_CHANGESCENE = 1124;
constexpr win16::UINT WM_SCENEEVENT = 1125;
constexpr win16::UINT WM_SCENETEXT = 1126;

// A scene: stepped once per game tick, told of keys; it plays its sound
// effects by priority.
class CModule {
public:
    explicit CModule(int16_t id) : sceneId(id) {}
    virtual ~CModule();
    virtual void Tick() = 0;
    virtual void Message(int code, int argument) = 0;
    // An effect of equal or higher priority stops the one playing and waits
    // for the device's end; a lower one while an effect plays is dropped.
    void PlaySound(int16_t id, int priority);
    // The device finished: the waiting effect, if any, plays.
    void PlayQueuedSound();
    // The scene's calculator panel, if it has one.
    virtual CFrimbulatorPane* Calculator() { return nullptr; }
    // The scene's effect is still playing.
    bool SoundPlaying() const;
    int16_t sceneId;

private:
    std::unique_ptr<CSndEffect> effect_;
    int soundPriority_ = 0;
    int16_t queuedSound_ = 0;
    int queuedPriority_ = 0;
};

class CModuleManager {
public:
    void Change(int type, int id);
    void DeleteAll() { scene_.reset(); }
    CModule* current() { return scene_.get(); }

private:
    std::unique_ptr<CModule> scene_;
};

// The title: the title picture, three decorations and five buttons; left
// alone for 7500 ticks it gives way to the intro.
class CTitlePane : public CPane {
public:
    explicit CTitlePane(CModule* owner);
    ~CTitlePane() override;
    void Step() override;
    void Paint() override;
    void MouseDown(int y, int x) override;
    void MouseUp(int y, int x) override;
    // A game key, for the calculator when it is shown.
    void Key(int key) override;
    CFrimbulatorPane* calculator() { return calculator_.get(); }
    int32_t idleDeadline() const { return idleDeadline_; }
    // 0 title, 1 calculator asked for, 2 calculator shown, 3 closing it.
    int mode() const { return mode_; }
    void SetMode(int mode) { mode_ = mode; }
    // The button of that id now on the title, or null.
    CSpButton* button(int id);

private:
    void AddTitleFigures();
    void OpenCalculator();
    std::unique_ptr<CBackGnd> backdrop_;
    std::unique_ptr<CSpriteWorld> world_;
    CSpStaticSet* decorations_[3] = {};
    CSpButton* buttons_[5] = {};
    CSpButton* closeButton_ = nullptr;
    int pressed_ = 0;
    int mode_ = 0;
    bool activity_ = false;
    bool ready_ = false;
    int32_t idleDeadline_ = 0;
    std::unique_ptr<TProblemGenerator> generator_;
    std::unique_ptr<CFrimbulatorPane> calculator_;
};

// Program-wide objects, made at start-up and freed at shutdown.
struct Program {
    win16::HINSTANCE instance{};
    win16::HWND mainWindow{};
    win16::HDC dc{};
    win16::HPALETTE palette{};
    // The game's fonts: "Arial" 20 high and 8 wide (bold, normal, underlined)
    // and 14 high and 6 wide (bold).
    win16::HFONT bigBold{}, bigNormal{}, bigUnderlined{}, smallBold{};
    // The play field's pointer (cursor 1000).
    win16::HCURSOR paneCursor{};
    // Where the main window sits centred on the screen.
    int centreX = 0, centreY = 0;
    std::unique_ptr<CFrimGame> game;
    std::unique_ptr<GameTimer> timer;
    std::unique_ptr<CModuleManager> scenes;
    bool runningAtFocusLoss = true;
    bool runningAtMinimise = true;
    bool minimised = false;
    bool menuStopped = false;
    bool pausedByPlayer = false;
    int helpContext = 0;
};
Program& program();
// The title's pane while the title is the scene, else null.
CTitlePane* TitlePane();

// The game palette: entries 10..245 from a colour table of
// kColourTableBytes (8 bytes a colour after an 8-byte head), the static
// colours from the system palette, so that it realises as an identity palette.
constexpr int kColourTableBytes = 8 + 8 * 256;
win16::HPALETTE CreateGamePalette(win16::HDC dc, const uint8_t* table);

int WinMain(win16::HINSTANCE instance, win16::HINSTANCE previous, win16::LPSTR commandLine, int show);
win16::LRESULT mainWindowProc(win16::HWND, win16::UINT, win16::WPARAM, win16::LPARAM);
// The message loop: one scene step per game tick, resting in the layer's
// wait in between; returns at WM_QUIT.
int RunMessageLoop();
void Shutdown();
// The main window moved back to its centred place (when it is elsewhere).
void CentreGameWindow();
// The player's pause of a level and its end.
void PauseGame();
void ResumeGame();

}  // namespace frimble
