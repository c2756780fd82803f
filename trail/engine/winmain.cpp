// The trail game's process: WinMain, the message loop whose idle tick drives
// the game, the main window's procedure, and shutdown. The program's main()
// (program/tavik.cpp) hands WinMain to the Windows layer.
//
// Start-up makes the objects that exist in this build; the resource library,
// sound manager, splash, preferences, window port, stage, fonts and the game's
// own objects join here as they are built, in the order the comments mark.
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/crt/crt.h"
#include "platform/win16/windows.h"
#include "trail/engine/alarmset.h"
#include "trail/engine/celsource.h"
#include "trail/engine/gamedialogs.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/graphicsstart.h"
#include "trail/engine/mainwindow.h"
#include "trail/engine/menucommands.h"
#include "trail/engine/menustate.h"
#include "trail/engine/port.h"
#include "trail/engine/preferences.h"
#include "trail/engine/resourcefile.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/soundmanager.h"
#include "trail/engine/soundmixer.h"
#include "trail/engine/splash.h"
#include "trail/engine/stage.h"
#include "trail/engine/stringlist.h"
#include "trail/engine/winmain.h"
#include "trail/game/screen_classes.h"
#include "trail/game/screens.h"

namespace trail {

using namespace win16;

namespace {

// The main window's shell, with the menu state and the music permission.
class ProgramShell : public MainWindowShell {
public:
    void updateMenuState() override {
        if (gMainWindow) trail::updateMenuState(gMainWindow->hwnd);
    }
    bool musicAllowed() override { return gPreferences && gPreferences->musicOn(); }
};

ProgramShell gShell;
SoundManager* gSoundManager = nullptr;
std::unique_ptr<LibrarySounds> gLibrarySounds;
CachedObject* gTitleSound = nullptr;

// The title sound: speech and music of the title, in the library as PSND 36010.
constexpr uint32_t kTitleSoundKey = (1002u << 16) | 36010u;

void playTitleSound() {
    if (!gSoundManager) return;
    gTitleSound = gSoundManager->acquire(kTitleSoundKey);
    if (auto* sound = dynamic_cast<MediaObject*>(gTitleSound)) sound->play(false);
}

void releaseTitleSound() {
    if (gTitleSound) releaseCached(gTitleSound);
    gTitleSound = nullptr;
}

// The multimedia timer's millisecond count.
uint32_t multimediaMs() { return GetTickCount(); }

Screen* currentScreen() { return gScreenManager ? gScreenManager->current() : nullptr; }

LRESULT mouseButton(HWND hwnd, uint16_t code, LPARAM lParam) {
    if (gClickActivated) {
        gClickActivated = 0;  // the click that activated the window goes no further
        return 1;
    }
    (void)hwnd;
    if (!currentScreen()) return 1;
    gScreenManager->postEvent(screenEvent(code, LOWORD(static_cast<uintptr_t>(lParam))),
                              HIWORD(static_cast<uintptr_t>(lParam)));
    return 0;
}

void selectGamePalette(HWND hwnd) {
    if (!gMainDC) gMainDC = GetDC(hwnd);
    if (!gGamePalette) return;
    SelectPalette(gMainDC, gGamePalette, FALSE);
    RealizePalette(gMainDC);
    InvalidateRect(hwnd, nullptr, TRUE);
}

}  // namespace

SoundManager* gameSoundManager() { return gSoundManager; }

LRESULT mainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return 0;
    case WM_ACTIVATE:
        if (wParam == WA_CLICKACTIVE) gClickActivated = 1;
        return 1;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        if (currentScreen()) {
            gScreenManager->postEvent(screenEvent(kEventPaint), 0);
        } else {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
        }
        return 0;
    case WM_CLOSE:
        if (!askToSave()) return 0;  // as Exit: an unsaved game may keep the program running
        shutdownGame();
        PostQuitMessage(0);
        return 0;
    case WM_QUERYENDSESSION:
        if (!askToSave()) return 0;
        shutdownGame();
        // Everything is released now; should the session go on after all,
        // the program ends rather than run on without its objects.
        PostQuitMessage(0);
        return 1;
    case WM_ACTIVATEAPP:
        if (gMainWindow) gMainWindow->active = wParam ? 1 : 0;
        // Sounds stop while the program is in the background and go on after.
        if (gSoundManager) {
            if (wParam) gSoundManager->resumeAll();
            else gSoundManager->pauseAll();
        }
        break;
    case WM_COMMAND: {
        const WORD id = static_cast<WORD>(wParam);
        if (isMenuCommand(id)) {
            handleMenuCommand(hwnd, id);
        } else if (gScreenManager) {
            gScreenManager->postEvent(screenEvent(kEventCommand, id), LOWORD(static_cast<uintptr_t>(lParam)));
        }
        return 0;
    }
    case WM_MENUSELECT:
        updateMenuState(hwnd);
        DrawMenuBar(hwnd);
        return 0;
    case WM_MOUSEMOVE:
        if (!gScreenManager || !IsWindowEnabled(hwnd)) return 0;
        if (!currentScreen()) return 1;
        currentScreen()->mouseMoved(Point(static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam))),
                                          static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lParam)))));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        return mouseButton(hwnd, kEventMouseDown, lParam);
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        return mouseButton(hwnd, kEventMouseUp, lParam);
    case WM_PALETTECHANGED:
        if (HWND{static_cast<WORD>(wParam)} == hwnd) return 0;
        selectGamePalette(hwnd);
        return 0;
    case WM_QUERYNEWPALETTE:
        selectGamePalette(hwnd);
        return 0;
    default:
        break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Releases the global objects in order; a second call finds nothing to do.
void shutdownGame() {
    delete gScreenManager;
    gScreenManager = nullptr;
    // The game's objects go once no screen is left to use them.
    releaseGameObjects();
    delete gAlarmSet;
    gAlarmSet = nullptr;
    delete gPreferences;  // written whenever they changed
    gPreferences = nullptr;
    releaseTitleSound();
    gShell.setSoundManager(nullptr);
    delete gSoundManager;
    gSoundManager = nullptr;
    gLibrarySounds.reset();
    releasePortAndStage();
    if (gPictureCache) gPictureCache->purgeAll();
    closeResourceLibrary();
    if (gMainWindow) {
        gMainWindow->setCursor(1);
        gMainWindow->setCursor(0);
        delete gMainWindow;
        gMainWindow = nullptr;
    }
    destroyCursors();
    if (gGamePalette) DeleteObject(gGamePalette);
    gGamePalette = HPALETTE{};
    setShell(nullptr);
}

namespace {

BOOL findPreviousWindow(HWND hwnd, LPARAM previous, HWND& found) {
    if (!GetParent(hwnd) && GetWindowWord(hwnd, GWW_HINSTANCE) == static_cast<WORD>(previous)) {
        found = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND gFound;
BOOL findPreviousWindowProc(HWND hwnd, LPARAM previous) { return findPreviousWindow(hwnd, previous, gFound); }

}  // namespace

int runMessageLoop() {
    MSG msg;
    bool stop = false;
    while (!stop) {
        soundMixer().pump();
        if (PeekMessage(&msg, HWND{}, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                stop = true;
            } else if (!TranslateAccelerator(msg.hwnd, gAccelerators, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        } else if (gMainWindow && gMainWindow->active) {
            // The tick runs when the time is past the next tick; the signed
            // difference keeps it running when the count wraps.
            const uint32_t now = multimediaMs();
            if (static_cast<int32_t>(now - gNextTick) > 0) {
                gNextTick = multimediaMs() + 55;
                if (gAlarmSet) gAlarmSet->tick();
                // Without a background (no library found) the stage has nothing to show.
                if (gMainStage && gMainStage->showsPicture() && gWindowPort) gMainStage->update(gWindowPort, true);
                if (gScreenManager && gScreenManager->pending() && gScreenManager->step() == 0) {
                    shutdownGame();
                    PostQuitMessage(0);
                }
            }
        }
    }
    return 0;
}

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR, int) {
    gInstance = instance;
    gPrevInstance = previous;
    gNextTick = 0;  // the first idle pass runs the tick
    SetCursor(LoadCursor(HINSTANCE{}, IDC_WAIT));
    if (previous) {
        gFound = HWND{};
        EnumWindows(findPreviousWindowProc, previous.value);
        if (gFound) {
            HWND popup = GetLastActivePopup(gFound);
            ShowWindow(popup, SW_SHOWNORMAL);
            SetActiveWindow(popup);
        }
        return 0;
    }

    HDC desktop = GetDC(HWND{});
    if (GetDeviceCaps(desktop, BITSPIXEL) != 8 || !(GetDeviceCaps(desktop, RASTERCAPS) & RC_PALETTE))
        MessageBox(HWND{},
                   "This video mode does not support 256 color palettes. For optimal performance of The Tavik "
                   "Trail, the Windows video mode should be set for 256 colors.",
                   "Video Mode", MB_ICONEXCLAMATION);
    ReleaseDC(HWND{}, desktop);
    // Without the library in the current directory or on a drive, the No Data
    // File dialog offers Retry and Quit (a test may answer it itself).
    static NoDataFilePrompt noDataFilePrompt;
    if (!libraryPlaces().prompt) libraryPlaces().prompt = &noDataFilePrompt;
    std::string damagedLibrary;
    const int library = openResourceLibrary(&damagedLibrary);
    if (library == 0) return 0;
    if (library < 0) {
        // A library that is there but cannot be read: say so, rather than
        // end without a word.
        const std::string text = "The data file TAVIKRES is damaged and cannot be used:\n\n" + damagedLibrary +
                                 "\n\nPlease install The Tavik Trail again.";
        MessageBox(HWND{}, text.c_str(), "Damaged Data File", MB_ICONSTOP | MB_OK);
        return 1;
    }

    gAccelerators = LoadAccelerators(instance, MAKEINTRESOURCE(100));
    if (gResourceFile) {
        gLibrarySounds = std::make_unique<LibrarySounds>(*gResourceFile);
        gSoundManager = new SoundManager(gLibrarySounds.get(), gEdition == 2);
        playTitleSound();
    }
    // The splash window plays its animation; the objects below are made
    // while it holds, and its hold (which a key or click ends) runs out once
    // they are.
    {
        SplashRecord splash;
        splash.instance = instance;
        const char* error = runSplashToHold(splash);
        if (!error) {
            crt::srandFromClock(static_cast<uint32_t>(std::time(nullptr)));
            setMillisecondSource(multimediaMs);
            setShell(&gShell);
            gScreenManager = new ScreenManager;
            // The journal store, game context, saved-game document and daily simulation.
            makeGameObjects();
            gShell.setSoundManager(gSoundManager);
            gAlarmSet = new AlarmSet;
            error = finishSplash(splash);
        }
        if (error) {
            shutdownGame();
            // Closing the splash ends the program without a word.
            if (std::strcmp(error, kSplashQuit) != 0) MessageBox(HWND{}, error, nullptr, MB_SYSTEMMODAL);
            return 0;
        }
    }

    gMainWindow = new MainWindow(instance, previous, mainWindowProc);
    if (gEdition == 2) {
        // No speech in this edition: its two menu items go.
        DeleteMenu(GetMenu(gMainWindow->hwnd), kCmdBalloons, MF_BYCOMMAND);
        DeleteMenu(GetMenu(gMainWindow->hwnd), kCmdSpeech, MF_BYCOMMAND);
    }
    setAlertOwner(gMainWindow->hwnd);
    // The preferences: read from tavik.ini and written back at once, so the
    // file holds every key from the first start on.
    gPreferences = new Preferences;
    gPreferences->setHooks({[] {
                                if (gScreenManager) gScreenManager->playMusic(gScreenManager->musicIndex());
                            },
                            [] {
                                if (gScreenManager) gScreenManager->stopMusic();
                            }});
    loadCursors();
    // Without a library (nothing found, loose files only) there are no
    // pictures for a stage: the first screen paints the window itself.
    if (gMainDC && gResourceFile && gResourceFile->hasLibrary()) {
        makePortAndStage(gMainDC, gGamePalette);
        registerGameFonts();
    }
    gMainWindow->setCursor(0);

    registerGameScreens();
    registerTravelScreens();
    gScreenManager->goTo(screenKey(1000, 0));
    ShowWindow(gMainWindow->hwnd, SW_SHOW);
    return runMessageLoop();
}

}  // namespace trail

