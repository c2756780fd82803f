/*
 * Creates the main window and its palette, paints it, and lets the engine use it through
 * MainWindowShell. The constructor registers the class, opens and centres the window and fills
 * gMainWnd, gMainDC and gGamePalette, which painting then relies on. gInstance has to be set
 * before cursors, buttons or the palette are loaded. The shell's window calls do nothing while
 * gMainWindow is null, and its music calls hold at most one cached object at a time.
 */
#include "trail/engine/mainwindow.h"

#include "trail/engine/gameshell.h"
#include "trail/engine/port.h"
#include "trail/engine/resourcefile.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/soundmanager.h"
#include "trail/engine/stage.h"
#include "trail/game/game_document.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace trail {

using namespace win16;

MainWindow* gMainWindow = nullptr;
HINSTANCE gInstance;
HINSTANCE gPrevInstance;
HWND gMainWnd;
HDC gMainDC;
HPALETTE gGamePalette;
HACCEL gAccelerators;
uint32_t gNextTick = 0;
uint16_t gClickActivated = 0;
PAINTSTRUCT gPaint;

namespace {

constexpr int kClientWidth = 600;
constexpr int kClientHeight = 400;

HCURSOR gCurrentCursor;
HCURSOR gGameCursors[9];  // resources 1000-1008

HCURSOR cursorOfKind(int kind) {
    switch (kind) {
    case 0: return LoadCursor(HINSTANCE{}, IDC_ARROW);
    case 1: return LoadCursor(HINSTANCE{}, IDC_WAIT);
    case 2: return LoadCursor(HINSTANCE{}, IDC_IBEAM);
    case 1000: case 1001: case 1002: case 1003: case 1005: case 1006: case 1007: case 1008:
        return gGameCursors[kind - 1000];
    default: return HCURSOR{};  // 1004 is loaded, but no kind selects it
    }
}

uint16_t rd16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

// Slot i holds resource 1000 + i, so kind 1005 is found in slot 5.
void loadCursors() {
    for (int i = 0; i < 9; ++i) gGameCursors[i] = LoadCursor(gInstance, MAKEINTRESOURCE(static_cast<WORD>(1000 + i)));
}

// Clearing the slots makes a second call harmless; a later setCursor for one of these kinds finds
// no cursor and changes nothing.
void destroyCursors() {
    for (HCURSOR& c : gGameCursors) {
        if (c) DestroyCursor(c);
        c = HCURSOR{};
    }
}

MainWindow::MainWindow(HINSTANCE instance, HINSTANCE previous, WNDPROC proc) {
    setCursor(1);
    // In 16-bit Windows the instances of a program share its window class, so only the first one
    // registers it.
    if (!previous) {
        WNDCLASS wc;
        // CS_OWNDC gives the window one device context for its whole life, which is why gMainDC
        // can be kept and the palette selected into it stays selected.
        wc.style = CS_OWNDC | CS_BYTEALIGNWINDOW;
        wc.lpfnWndProc = proc;
        wc.cbClsExtra = 0;
        wc.cbWndExtra = 4;
        wc.hInstance = instance;
        wc.hIcon = LoadIcon(instance, MAKEINTRESOURCE(100));
        wc.hCursor = LoadCursor(HINSTANCE{}, IDC_ARROW);
        wc.hbrBackground = GetStockObject(WHITE_BRUSH);
        wc.lpszMenuName = "MAINMENU";
        wc.lpszClassName = "TavikTrail";
        if (!RegisterClass(&wc)) FatalAppExit(0, "Couldn't register the main window!");
    }
    // CreateWindow wants the outer size, so the frame is added to the client area. With borders of
    // 1, a caption of 20 and a menu bar of 18, the window is 602 x 440.
    const int width = kClientWidth + 2 * GetSystemMetrics(SM_CXBORDER);
    const int height = kClientHeight + 2 * GetSystemMetrics(SM_CYBORDER) + GetSystemMetrics(SM_CYCAPTION) +
                       GetSystemMetrics(SM_CYMENU);
    // Messages reach the window procedure before CreateWindow returns, and so before this line
    // sets hwnd. The last argument hands the procedure this object with the creation message.
    hwnd = CreateWindow("TavikTrail", "The Tavik Trail", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 100, 50, width,
                        height, HWND{}, HMENU{}, instance, this);
    if (!hwnd) FatalAppExit(0, "Couldn't create the main window!");
    gMainWnd = hwnd;
    gMainDC = GetDC(hwnd);
    // Enabled later by the menu state.
    HMENU menu = GetMenu(hwnd);
    for (UINT id : {1000u, 1001u, 1002u, 1003u, 1004u, 1006u}) EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED);

    HDC screen = GetDC(HWND{});
    // Half of what the screen has left over: 602 x 440 on a 640 x 480 screen goes to 19, 20.
    const int x = (GetDeviceCaps(screen, HORZRES) - width) / 2;
    const int y = (GetDeviceCaps(screen, VERTRES) - height) / 2;
    ReleaseDC(HWND{}, screen);
    SetWindowPos(hwnd, HWND{}, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);

    // Must come after GetDC, because the palette is realized in gMainDC.
    createGamePalette();
    active = 1;
    setCursor(0);
}

MainWindow::~MainWindow() {
    if (gMainWindow == this) gMainWindow = nullptr;
}

// An unknown kind, or one whose cursor did not load, leaves the present cursor in place.
void MainWindow::setCursor(int kind) {
    if (kind != 0 && kind != 1 && kind != 2 && (kind < 1000 || kind > 1008)) return;
    HCURSOR c = cursorOfKind(kind);
    if (!c || c == gCurrentCursor) return;
    SetCursor(c);
    // Windows puts the class cursor back as the mouse moves over the client area, so the class has
    // to change too. hwnd is still null on the constructor's first call.
    if (hwnd) SetClassWord(hwnd, GCW_HCURSOR, c.value);
    gCurrentCursor = c;
}

void MainWindow::invalidate(const Rect* rect) {
    if (!rect || rect->isEmpty()) {
        InvalidateRect(hwnd, nullptr, TRUE);
        return;
    }
    const RECT r = rect->toRECT();
    InvalidateRect(hwnd, &r, TRUE);
}

// Starts a paint and brings palette and picture up to date. After a 1 the caller must call
// endPaint; after a 0 there is nothing to end.
int MainWindow::beginPaint(int redrawStage) {
    HDC dc = BeginPaint(hwnd, &gPaint);
    if (!dc) return 0;
    gMainDC = dc;
    if (gGamePalette) {
        // Makes the next RealizePalette map the colours afresh, since another program may have
        // changed the system palette meanwhile.
        UnrealizeObject(gGamePalette);
        SelectPalette(dc, gGamePalette, FALSE);
        RealizePalette(dc);
    }
    // The stage redraws its whole picture through the window port when asked.
    if (redrawStage && gMainStage && gWindowPort) {
        gMainStage->markAllDirty();
        gMainStage->update(nullptr, false);
        gWindowPort->drawPictureAt(*gMainStage->offscreen, gMainStage->origin, 0);
    }
    return 1;
}

// Uses the gPaint that beginPaint filled, so the two must come in pairs and never nest.
void MainWindow::endPaint() { EndPaint(hwnd, &gPaint); }

// Ask before beginPaint: BeginPaint validates the update region, and the rectangle would then come
// back empty.
void MainWindow::getUpdateRect(Rect& rect) {
    RECT r;
    GetUpdateRect(hwnd, &r, FALSE);
    rect = Rect(r);
}

// Without WS_VISIBLE the button stays hidden until showChild. For a child window the menu argument
// carries the control id.
HWND MainWindow::createButton(const char* caption, Point position, Point size, uint16_t controlId) {
    return CreateWindow("button", caption, WS_CHILD, position.h, position.v, size.h, size.v, hwnd,
                        HMENU{controlId}, gInstance, nullptr);
}

void MainWindow::destroyChild(HWND child) { DestroyWindow(child); }
void MainWindow::hideChild(HWND child) { ShowWindow(child, SW_HIDE); }
void MainWindow::showChild(HWND child) { ShowWindow(child, SW_SHOW); }

// Builds gGamePalette in two passes: a temporary palette is realized first, then the system's
// static colours are read back into the entries and the final palette is made from them. If the
// resource is missing or too short, gGamePalette stays as it was, and beginPaint skips a null one.
void createGamePalette() {
    HRSRC r = FindResource(gInstance, MAKEINTRESOURCE(100), MAKEINTRESOURCE(2000));
    if (!r) return;
    HGLOBAL g = LoadResource(gInstance, r);
    const auto* riff = static_cast<const uint8_t*>(g ? LockResource(g) : nullptr);
    const DWORD size = SizeofResource(gInstance, r);
    if (!riff || size < 24) {
        if (g) FreeResource(g);
        return;
    }
    // The entry count is the word at byte 22; the entries follow from byte 24.
    const WORD count = std::min<WORD>(rd16(riff + 22), static_cast<WORD>(std::min<DWORD>((size - 24) / 4, 256)));
    std::vector<uint8_t> buffer(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * (count ? count : 1));
    auto* lp = new (buffer.data()) LOGPALETTE;
    lp->palVersion = 0x300;
    lp->palNumEntries = count;
    PALETTEENTRY* e = lp->palPalEntry;
    for (WORD i = 0; i < count; ++i) {
        e[i].peRed = riff[24 + 4 * i];
        e[i].peGreen = riff[25 + 4 * i];
        e[i].peBlue = riff[26 + 4 * i];
        // Asks for an entry of its own in the system palette instead of a match with a colour
        // already there.
        e[i].peFlags = PC_NOCOLLAPSE;
    }
    // Only now may the resource go, since riff pointed into it until the entries were copied.
    FreeResource(g);

    HPALETTE temporary = CreatePalette(lp);
    SelectPalette(gMainDC, temporary, FALSE);
    RealizePalette(gMainDC);
    // The static colours of the system stay where they are.
    HDC screen = GetDC(HWND{});
    // Covers entries 0-9 and 246-255, so it needs a full table of 256.
    if (count >= 256) {
        GetSystemPaletteEntries(screen, 0, 10, e);
        GetSystemPaletteEntries(screen, 246, 10, e + 246);
    }
    ReleaseDC(HWND{}, screen);
    gGamePalette = CreatePalette(lp);
    SelectPalette(gMainDC, gGamePalette, FALSE);
    RealizePalette(gMainDC);
    // The final palette has replaced it in gMainDC by now; a palette must not be deleted while it
    // is selected.
    DeleteObject(temporary);
}

void MainWindowShell::setCursor(int kind) {
    if (gMainWindow) gMainWindow->setCursor(kind);
}

void MainWindowShell::invalidateWindow() {
    if (gMainWindow) gMainWindow->invalidate(nullptr);
}

// Throws away the mouse messages waiting for the program's windows, from WM_MOUSEMOVE to
// WM_MBUTTONDBLCLK, so that earlier clicks do not act later.
void MainWindowShell::drainMouseMessages() {
    MSG msg;
    while (PeekMessage(&msg, HWND{}, 0x200, 0x209, PM_REMOVE)) {
    }
}

void MainWindowShell::warning(const char* caption, const char* text) {
    MessageBox(HWND{}, text, caption, MB_ICONEXCLAMATION);
}

void MainWindowShell::fatal(const char* text) {
    FatalAppExit(0, text);
    std::abort();  // FatalAppExit does not come back
}

void MainWindowShell::markGameChanged() {
    if (gGameDocument) gGameDocument->setDirty(1);
}

bool MainWindowShell::speechless() { return gEdition == 2; }

bool MainWindowShell::musicPlaying() { return music_ && music_->state() == kMediaBusy; }

// The old tune is given back first, so any failure below leaves no music held.
void MainWindowShell::startMusic(uint16_t id, bool loop) {
    releaseMusic();
    if (!sounds_) return;
    CachedObject* object = sounds_->acquire(soundKey(kSoundMusic, id));
    music_ = dynamic_cast<MediaObject*>(object);
    if (!music_) {
        // An object of another type was still acquired and has to be given back.
        if (object) releaseCached(object);
        return;
    }
    // The tune's cue table, when the library has one, gives its intro and loop.
    std::optional<std::vector<uint8_t>> cues;
    std::vector<uint8_t> bytes;
    // A missing or unreadable table leaves cues empty, and the tune starts without it.
    if (gResourceFile && gResourceFile->exists(makeTag("SNDQ"), id) &&
        gResourceFile->readAll(makeTag("SNDQ"), id, bytes) == kResOk)
        cues = std::move(bytes);
    startTune(*music_, std::move(cues), loop, gScreenManager ? gScreenManager->musicVolume() : 255);
}

// Stops the sound but keeps the object; releaseMusic is what gives it back.
void MainWindowShell::stopMusic() {
    if (music_) music_->stop();
}

void MainWindowShell::releaseMusic() {
    if (music_) releaseCached(music_);
    music_ = nullptr;
}

void MainWindowShell::setSoundManager(SoundManager* sounds) {
    // The held music came from the old manager and goes back before the switch; setting the same
    // manager again leaves it alone.
    if (sounds != sounds_) releaseMusic();
    sounds_ = sounds;
}

}  // namespace trail
