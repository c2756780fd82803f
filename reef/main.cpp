// The reef game's process: start-up, the main window, the idle loop by state,
// the menu commands and the input routing, the splash and Bonus dialogs.
#include "reef/main.h"

#include <algorithm>
#include <ctime>
#include <string>

#include "platform/crt/crt.h"
#include "platform/win16/mmsystem.h"
#include "reef/about.h"
#include "reef/attract.h"
#include "reef/bytes.h"
#include "reef/game.h"
#include "reef/music.h"
#include "reef/pickfish.h"
#include "reef/rule.h"
#include "reef/statinfo.h"
#include "reef/status.h"
#include "reef/swim.h"

namespace reef {

using namespace win16;

// Starts the process, routes its messages and spends the idle time on whatever mainWndState calls
// for. States 0 and 1 run the attract screens, 2 swims on a 50 ms tick, 3 is the pause, 4 follows
// an info click, and 5 means that another program is active while oldState keeps the state to
// return to. WINMAIN loads the libraries, builds buffer and window, then loops with messages ahead
// of idle work. MAINWNDPROC passes input to handlers that act by the same state. On closing,
// Terminate must release everything before the window goes.
int mainWndState = 0, oldState = 0;
// Tick count of the last return from another program. Clicks within 500 ms of it are dropped, so
// the click that activates the window doesn't also act in the game.
uint32_t activeAt = 0;
// A request to close the game, cleared by the main loop before each Swim and looked at right after
// it.
bool LetMeOut = false;
HWND hWndMain, hInfoButton;
HINSTANCE hInst, hImgInst;
OFFSCREENBUFFER* pBuff = nullptr;
IMAGE_LIST* screenImg = nullptr;
// hLastCursor remembers the cursor of play or pause while state 4 hides it.
HCURSOR hArrowCursor, hQuestCursor, hPlayCursor, hHideCursor, hLastCursor;
bool verbose = true, metric = false;
std::string rule_list;
const char* const szAppName = "Pelko Down Under";

HFONT hDiagFont;

namespace {

constexpr int kInfoButton = 5000;
// NewGame and SaveGame receive these values and compare them with the constants in game.cpp, so
// the two sets must agree.
enum Command : int {
    kNewGame = 108, kLoadGame = 101, kSaveGame = 104, kSaveAs = 120, kExit = 105, kCloseGame = 109,
    kIntroduction = 110, kInstructions = 111, kAbout = 114, kEditRulers = 112, kFieldGuide = 113,
    kViewRulers = 117, kMusic = 115, kSound = 116, kVerbose = 119, kMetric = 121,
};

// Changing the state is enough to stop the fish, because the main loop calls Swim only in state 2.
void Pause(bool pause) {
    mainWndState = pause ? 3 : 2;
    if (hInfoButton) SetWindowText(hInfoButton, pause ? "Continue" : "Info");
}

void HandleKey(int key) {
    if (key == 27) {
        if (mainWndState == 2) Pause(true);
        else if (mainWndState == 3) Pause(false);
    } else if (key == 32 && mainWndState == 2) {
        UserFishDoSpecial();
    }
}

void HandleBtnClick(UINT message, WPARAM w, LPARAM l) {
    // The casts through int16_t keep the sign of coordinates left of or above the client area.
    const POINT p{static_cast<int16_t>(LOWORD(l)), static_cast<int16_t>(HIWORD(l))};
    const bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
    // An info click ends on a release that leaves no mouse button and no Shift held; letting go of
    // one of two buttons doesn't end it.
    if (mainWndState == 4 && !press && !(w & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_SHIFT))) {
        StopClick(hWndMain);
        MySetCursor(hLastCursor);
        return;
    }
    if ((mainWndState == 2 || mainWndState == 3) && press) ContentFishWindow(p);
    else if ((mainWndState == 0 || mainWndState == 1) && press) NewGame(hWndMain, kNewGame);
}

void HandleMouseMove(LPARAM l) {
    HCURSOR c = hArrowCursor;
    if (mainWndState == 2) c = (fish[0].status & kHiding) ? hHideCursor : hPlayCursor;
    if (mainWndState == 3) {
        const POINT p{static_cast<int16_t>(LOWORD(l)), static_cast<int16_t>(HIWORD(l))};
        int slot = -1;
        // In the pause, the question cursor shows only over something in the play area that one of
        // the three searches finds.
        if (p.y < kPlayHeight && (CheckFishLocs(p) >= 0 || CheckBackLocs(p) >= 0 || FindSponge(p, &slot))) c = hQuestCursor;
    }
    if (mainWndState == 4) c = HCURSOR{};
    // State 4 is left out, or its empty cursor would overwrite the one to be restored afterwards.
    if (mainWndState == 2 || mainWndState == 3) hLastCursor = c;
    MySetCursor(c);
}

void Flip(int id, bool& option) {
    option = !option;
    CheckMenuItem(GetMenu(hWndMain), static_cast<UINT>(id), option ? MF_CHECKED : MF_UNCHECKED);
}

void Command(int id) {
    switch (id) {
    case kNewGame:
    case kLoadGame:
        if (mainWndState <= 1) NewGame(hWndMain, id);
        break;
    case kSaveGame:
    case kSaveAs:
        if (mainWndState >= 2 && mainWndState <= 4 && game.gamType != kPractice) SaveGame(hWndMain, id);
        break;
    // Posting WM_CLOSE sends the menu's exit through the same clean-up as the title bar's close
    // box.
    case kExit: PostMessage(hWndMain, WM_CLOSE, 0, 0); break;
    case kCloseGame:
        if (mainWndState >= 2 && mainWndState <= 4) QuitGame(kQuitClosed);
        break;
    case kIntroduction: DialogBox(hInst, MAKEINTRESOURCE(112), hWndMain, INTRO); break;
    case kInstructions: DialogBoxParam(hInst, MAKEINTRESOURCE(114), hWndMain, INSTRUCT, 0); break;
    case kAbout: DialogBox(hInst, MAKEINTRESOURCE(107), hWndMain, ABOUT); break;
    case kEditRulers: DialogBox(hInst, MAKEINTRESOURCE(108), hWndMain, EDITRULER); break;
    case kFieldGuide:
        // A negative result means that nothing was chosen, so no item dialog follows.
        if (const int list = DialogBox(hInst, MAKEINTRESOURCE(123), hWndMain, LOGCONTENTS); list >= 0)
            DialogBoxParam(hInst, MAKEINTRESOURCE(125), hWndMain, SHOWITEM, list);
        break;
    case kViewRulers:
        if (mainWndState <= 1)
            if (const int list = DialogBox(hInst, MAKEINTRESOURCE(110), hWndMain, PICKRULER); list >= 0)
                ShowHiScorePhase(list);
        break;
    case kMusic:
        Flip(id, musicOn);
        // Turning the option off must also silence what is already playing; the sound option does
        // the same.
        if (!musicOn) StopMusic();
        break;
    case kSound:
        Flip(id, soundOn);
        if (!soundOn) KillSounds();
        break;
    case kVerbose: Flip(id, verbose); break;
    case kMetric: Flip(id, metric); break;
    case kInfoButton:
        // The button acts as Escape, so it both pauses and continues. It took the focus when
        // clicked, and the main window needs that back to receive keys.
        HandleKey(27);
        SetFocus(hWndMain);
        break;
    default: break;  // the dialogs of the coming pages
    }
}

// Takes the state as an argument because mainWndState may be 5 while a game is still running
// underneath.
void Terminate(int state) {
    StopMusic();
    KillSounds();
    if (state <= 1) AttractKill();
    // QuitGame may ask about saving and takes the reef down, so it runs while window, buffer and
    // images still exist.
    if (state >= 2 && state <= 4) QuitGame(kQuitProgram);
    DeleteObject(hDiagFont);
    DeleteBuffer(pBuff);
    pBuff = nullptr;
    LoadAnimShutdown();
    DisposeImages(screenImg);
    screenImg = nullptr;
    FreePtr();
    // Values up to 32 are load errors or empty handles, not libraries to free.
    for (HINSTANCE* h : {&hImgInst, &hAnimImgInst, &hFAnimInst, &hPntInst})
        if (h->value > 32) FreeLibrary(*h);
    if (hWndMain) {
        HDC dc = GetDC(hWndMain);
        DeletePalette(dc);
        ReleaseDC(hWndMain, dc);
    }
}

BOOL SPLASH(HWND d, UINT m, WPARAM, LPARAM) {
    switch (m) {
    case WM_INITDIALOG:
        CenterDialog(d);
        // The splash closes after 4 seconds, or sooner on a key or click; all of these share one
        // exit that also stops the timer.
        SetTimer(d, 399, 4000, nullptr);
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(d, &ps);
        PaintLogo(dc);
        EndPaint(d, &ps);
        return TRUE;
    }
    case WM_TIMER:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_COMMAND:
        KillTimer(d, 399);
        EndDialog(d, 0);
        return TRUE;
    default: return FALSE;
    }
}

// Bonus dialog state.
int32_t bonusLeft = 0, bonusTotal = 0, newscore = 0;
// BonusDialog leaves its inputs in these variables before it opens the dialog, since DialogBox
// passes no argument to BONUS.
bool bonusFinal = false;

void ShowNumber(HWND d, int id, int32_t v) { SetDlgItemText(d, id, std::to_string(v).c_str()); }

BOOL BONUS(HWND d, UINT m, WPARAM w, LPARAM) {
    switch (m) {
    case WM_INITDIALOG: {
        CenterDialog(d);
        char text[256], word[32];
        LoadString(hInst, bonusFinal ? 1424 : 1420, text, sizeof text);
        std::string msg = text;
        if (size_t at = msg.find("^0"); at != std::string::npos) {
            // Picks one of the 11 strings 1425 to 1435 for the ^0 mark. The mark is looked for
            // first because replacing at npos would throw.
            LoadString(hInst, static_cast<UINT>(1425 + crt::rand() % 11), word, sizeof word);
            msg.replace(at, 2, word);
        }
        if (size_t at = msg.find("^1"); at != std::string::npos) msg.replace(at, 2, std::to_string(game.nextscore));
        SetDlgItemText(d, 1013, msg.c_str());
        ShowNumber(d, 1014, game.score);
        ShowNumber(d, 1015, bonusLeft);
        ShowNumber(d, 1016, bonusTotal);
        SetTimer(d, 398, 20, nullptr);
        return TRUE;
    }
    case WM_TIMER: {
        // Moves up to 100 points on each tick, so a bonus of 10,000 takes 100 ticks. The minimum
        // keeps the last step from going below zero.
        const int32_t step = std::min<int32_t>(100, bonusLeft);
        bonusLeft -= step;
        bonusTotal += step;
        ShowNumber(d, 1015, bonusLeft);
        ShowNumber(d, 1016, bonusTotal);
        PlaySound(316);
        if (bonusLeft <= 0) {
            KillTimer(d, 398);
            game.score = bonusTotal;
        }
        return TRUE;
    }
    case WM_COMMAND:
        if (w == IDOK || w == IDCANCEL) {
            KillTimer(d, 398);
            // Closing the dialog before the count has finished still grants the whole bonus,
            // worked out beforehand in newscore.
            game.score = newscore;
            EndDialog(d, 1);
        }
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

void BonusDialog(bool final) {
    bonusFinal = final;
    const int32_t before = game.score;
    // The target is reckoned from the score before the bonus. In a Tournament at 5,000 with
    // curFish 1 it becomes 20,000, and a bonus of 10,000 then lifts the score to 15,000.
    game.nextscore = game.gamType == 2 ? before + 10000 + (game.curFish > 0 ? 5000 : 0)
                                       : before + 20000 + (game.curFish - 1) * 5000;
    // Keeps QuitGame from working the target out again from the raised score, which would push it
    // up by the bonus.
    NextScoreSet = true;
    bonusLeft = final ? 20000 : 10000;
    bonusTotal = before;
    newscore = before + bonusLeft;
    DialogBox(hInst, MAKEINTRESOURCE(105), hWndMain, BONUS);
}

int BonusRemaining() { return bonusLeft; }

void CenterDialog(HWND d) {
    RECT main{}, box{};
    GetWindowRect(hWndMain, &main);
    GetWindowRect(d, &box);
    // The difference in size is split evenly: a 300-wide dialog over a 514-wide window starts 107
    // pixels in.
    const int w = box.right - box.left, h = box.bottom - box.top;
    MoveWindow(d, main.left + (main.right - main.left - w) / 2, main.top + (main.bottom - main.top - h) / 2, w, h, FALSE);
}

void MySetCursor(HCURSOR c) {
    static HCURSOR current;
    // Mouse moves arrive in a stream, so an unchanged cursor is not set again.
    if (c == current) return;
    current = c;
    SetCursor(c);
}

void LoadScreen() {
    DisposeImages(screenImg);
    if (mainWndState == 0) screenImg = LoadImages(hImgInst, 1000, "IMAGE");
    else if (mainWndState == 1) screenImg = LoadImages(hImgInst, 1002, "IMAGE");
    else {
        InitRects();
        // Screens below 9 map to pictures 1100 to 1108; higher numbers fall back on 1100.
        screenImg = LoadImages(hImgInst, 1100 + (fish[0].screen < 9 ? fish[0].screen : 0), "IMAGE");
    }
}

LRESULT MAINWNDPROC(HWND h, UINT m, WPARAM w, LPARAM l) {
    // While another program is active, painting and closing must still go by the state underneath.
    const int state = mainWndState == 5 ? oldState : mainWndState;
    switch (m) {
    case WM_DESTROY: PostQuitMessage(0); return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        if ((state >= 2 && state <= 4) && hGroup) {
            // A screen just built shows whole: the first repaint also draws its fish.
            waitforupdate = false;
            const RECT play{0, 0, kClientWidth, kPlayHeight};
            AnimatorUpdate(hGroup, pBuff, screenImg, dc, true, &play);
            DrawStatusBar(dc, true);
        } else {
            // During a game only the play area comes from the buffer; the strip below it is left
            // as it is.
            BuffToWind(dc, pBuff, 0, 0, {0, 0}, kClientWidth, state >= 2 ? kPlayHeight : kClientHeight);
        }
        EndPaint(h, &ps);
        return 0;
    }
    case WM_CLOSE:
        // Terminate needs the window for its device context, menus and questions, so it comes
        // before DestroyWindow.
        Terminate(state);
        DestroyWindow(h);
        hWndMain = HWND{};
        return 0;
    case WM_ACTIVATEAPP:
        if (!w) {
            // A second deactivation must not store 5 as the state to return to.
            if (mainWndState != 5) oldState = mainWndState;
            StopMusic();
            mainWndState = 5;
        } else if (mainWndState == 5) {
            mainWndState = oldState;
            activeAt = GetTickCount();
        }
        return 0;
    case WM_CHAR:
        if (mainWndState != 5) HandleKey(static_cast<int>(w));
        return 0;
    case WM_COMMAND:
        if (mainWndState != 5) Command(static_cast<int>(w));
        return 0;
    case WM_MOUSEMOVE: HandleMouseMove(l); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        // The unsigned difference stays right even when the tick count wraps round.
        if (GetActiveWindow() == h && mainWndState != 5 && GetTickCount() - activeAt > 500) HandleBtnClick(m, w, l);
        return 0;
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED: {
        // The window's own RealizePalette also raises this message; answering it would go round in
        // circles.
        if (m == WM_PALETTECHANGED && static_cast<WORD>(w) == h.value) return 0;
        HDC dc = GetDC(h);
        if (hPal) SelectPalette(dc, hPal, FALSE);
        const UINT changed = hPal ? RealizePalette(dc) : 0;
        ReleaseDC(h, dc);
        if (changed) InvalidateRect(h, nullptr, FALSE);
        return changed ? 1 : 0;
    }
    case MM_MCINOTIFY: MusicNotify(w); return 0;
    default: return DefWindowProc(h, m, w, l);
    }
}

int WINMAIN(HINSTANCE instance, HINSTANCE previous, LPSTR, int show) {
    hInst = instance;
    char cwd[260];
    // The full path is fixed at the start because the file dialogs can change the current
    // directory later.
    rule_list = std::string(_getcwd(cwd, sizeof cwd) ? cwd : "C:") + "\\RULE.LST";
    hImgInst = LoadLibrary("IMGRES.DLL");
    hAnimImgInst = LoadLibrary("FISHRES.DLL");
    hFAnimInst = LoadLibrary("DATARES.DLL");
    // Under Win16 a window class is shared by all instances of a program, so only the first one
    // registers it.
    if (!previous) {
        WNDCLASS wc;
        wc.style = CS_CLASSDC;
        wc.lpfnWndProc = MAINWNDPROC;
        wc.hInstance = instance;
        wc.hIcon = LoadIcon(instance, MAKEINTRESOURCE(101));
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszMenuName = MAKEINTRESOURCE(102);
        wc.lpszClassName = szAppName;
        if (!RegisterClass(&wc)) return 1;
    }
    // The buffer comes before the window, whose first paint copies from it.
    pBuff = CreateBuffer(kClientWidth, kClientHeight);
    hDiagFont = CreateFont(10, 0, 0, 0, 100, 0, 0, 0, 0, 4, 0, 2, 0x20, "Arial");
    crt::srandFromClock(static_cast<uint32_t>(std::time(nullptr)));
    InitMusic();
    soundOn = verbose = true;
    metric = false;
    hArrowCursor = LoadCursor(HINSTANCE{}, IDC_ARROW);
    hQuestCursor = LoadCursor(instance, MAKEINTRESOURCE(101));
    hPlayCursor = LoadCursor(instance, MAKEINTRESOURCE(102));
    hHideCursor = LoadCursor(instance, MAKEINTRESOURCE(103));
    MySetCursor(hArrowCursor);
    // The whole 512 x 342 buffer is the client area.
    const int bw = GetSystemMetrics(SM_CXBORDER), bh = GetSystemMetrics(SM_CYBORDER);
    const int width = kClientWidth + 2 * bw;
    const int height = kClientHeight + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU) + 2 * bh;
    hWndMain = CreateWindow(szAppName, szAppName, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                            (GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2,
                            width, height, HWND{}, HMENU{}, instance, nullptr);
    if (hWndMain) {
        RECT client{};
        GetClientRect(hWndMain, &client);
        // The computed size can miss, for instance when the menu wraps to two rows. If the client
        // area comes out 322 high instead of 342, the window grows by the missing 20.
        if (client.right != kClientWidth || client.bottom != kClientHeight)
            MoveWindow(hWndMain, (GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2,
                       width + kClientWidth - client.right, height + kClientHeight - client.bottom, FALSE);
        HDC dc = GetDC(hWndMain);
        LoadPalette(133, dc);
        ReleaseDC(hWndMain, dc);
        // FileDialog relies on the buffers and filter set here, so this has to run before any save
        // or load.
        PopFileInitialize(hWndMain);
        DialogBox(instance, MAKEINTRESOURCE(143), hWndMain, SPLASH);
        ShowWindow(hWndMain, show);
        UpdateWindow(hWndMain);
    }
    LoadAnimInit();
    ReefInit();
    FishInCellInit();
    AttractSetup(0, 0);
    MSG msg;
    for (;;) {
        if (PeekMessage(&msg, HWND{}, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) break;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            // Idle work waits until the queue is empty, so input is handled before the next step
            // of the game.
            continue;
        }
        if (mainWndState == 5) continue;
        CheckMusic();
        if (mainWndState <= 1) {
            AttractPhase();
        } else if (mainWndState == 4) {
            CheckInfoClick();
        } else if (mainWndState == 2) {
            const int now = static_cast<int>(GetTickCount());
            if (now - nextTickAt >= 0) {
                // Counted from now and not from the due time, so a late tick is never made up: one
                // due at 1050 but run at 1080 puts the next at 1130.
                nextTickAt = now + 50;
                LetMeOut = false;
                Swim();
                // The close waits until Swim has returned, because QuitGame takes down what Swim
                // works on.
                if (LetMeOut) QuitGame(kQuitClosed);
            }
        }
    }
    return static_cast<int>(msg.wParam);
}

}  // namespace reef
