/*
 * Runs the game from start-up to shutdown. WinMain fills the shared Program state, opens the
 * window and libraries and enters a loop that handles waiting messages first and otherwise steps
 * the current scene once per game tick. Keys and scene events also go to that scene alone, through
 * its Message method. Panes ask for a new scene by posting WM_CHANGESCENE, so the old scene is not
 * deleted while its own code is running. Pausing, menus, lost focus and minimising stop the same
 * game clock, and flags in Program remember which stops may be undone.
 */
#include "math/shell.h"

#include <cstring>
#include <utility>
#include <vector>

#include "math/config.h"
#include "math/crossover.h"
#include "math/intro.h"
#include "math/panes.h"
#include "math/dialogs.h"
#include "math/figures.h"
#include "math/frimpane.h"
#include "math/gamefiles.h"
#include "math/level.h"
#include "math/problems.h"
#include "math/qbllib.h"
#include "math/scenes.h"
#include "math/splash.h"
#include "platform/crt/crt.h"
#include "platform/win16/help.h"
#include "platform/win16/mmsystem.h"

namespace frimble {

using namespace win16;

// Starts from the 256 system entries and replaces 10 to 245, so the first and last ten keep the
// system's colours. Entry i takes its three colour bytes from offsets 8 * i + 10, + 12 and + 14:
// entry 10 reads bytes 90, 92 and 94, and entry 245 ends at byte 1974. The table must be at least
// that long, which InitPalette checks. The caller owns the palette returned.
HPALETTE CreateGamePalette(HDC dc, const uint8_t* table) {
    std::vector<uint8_t> bytes(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto* log = reinterpret_cast<LOGPALETTE*>(bytes.data());
    log->palVersion = 0x300;
    log->palNumEntries = 256;
    GetSystemPaletteEntries(dc, 0, 256, log->palPalEntry);
    for (int i = 10; i <= 245; ++i)
        log->palPalEntry[i] = {table[8 * i + 10], table[8 * i + 12], table[8 * i + 14], PC_NOCOLLAPSE};
    return CreatePalette(log);
}

namespace {

constexpr const char* kTitle = "Frimble Trouble Math";
constexpr UINT kSizeMinimized = 1;
// Counted on the game clock, which the title pane compares with its deadline.
constexpr int kIdleTicks = 7500;
constexpr int32_t kMaxCatchUp = 8;
constexpr const char* kHelpFile = "FRIMHELP.HLP";
constexpr int kCloseCalculator = 606;

// The title pane on screen, or null. The pane sets it when built and clears it when destroyed.
CTitlePane* gTitle = nullptr;

// The title scene ties one pane to its music. The pane is declared first, so it is built before
// the music and destroyed after it.
class CTtlScn : public CModule {
public:
    explicit CTtlScn(int16_t id) : CModule(id), pane_(this), music_(id) { music_.Play(true); }
    // The title moves only while the game clock runs.
    void Tick() override {
        if (program().timer && program().timer->running()) pane_.Step();
    }
    void Message(int code, int argument) override {
        // Code 4 is a key press, as mainWindowProc sends it; releases come as code 5 and are
        // ignored here.
        if (code == 4) pane_.Key(argument);
    }

private:
    CTitlePane pane_;
    CMusic music_;
};

// Must run before the first scene is built, because the panes create their windows by these class
// names.
void registerPaneClasses(HINSTANCE instance) {
    const HCURSOR arrow = LoadCursor(HINSTANCE{}, IDC_ARROW);
    // The status bar and the puzzle chamber show the panel's pointer.
    HCURSOR panel = LoadCursor(instance, MAKEINTRESOURCE(1001));
    if (!panel) panel = arrow;
    RegisterPaneClass(instance, "TITLEWINDOW", arrow);
    RegisterFrimbulatorClass(instance);
    RegisterLevelClasses(instance);
    RegisterPaneClass(instance, "XOVERWINDOW", LoadCursor(HINSTANCE{}, IDC_WAIT));
    RegisterPaneClass(instance, "HISCOREWINDOW", arrow);
    RegisterPaneClass(instance, "STATWINDOW", panel);
    RegisterPaneClass(instance, "PUZZLEWINDOW", panel);
    RegisterPaneClass(instance, "INTROWINDOW", arrow);
}

void InitPalette(Program& p) {
    HRSRC found = FindResource(p.instance, MAKEINTRESOURCE(6112), MAKEINTRESOURCE(500));
    HGLOBAL loaded = found ? LoadResource(p.instance, found) : HGLOBAL{};
    const auto* table = static_cast<const uint8_t*>(loaded ? LockResource(loaded) : nullptr);
    // Checked before any use, since CreateGamePalette indexes the table without knowing its size.
    if (!table || SizeofResource(p.instance, found) < kColourTableBytes) {
        FatalAppExit(0, "Can't load palette resource in InitPalette.");
        return;
    }
    if (!p.palette) p.palette = CreateGamePalette(p.dc, table);
    // RealizePalette maps whatever palette is selected into the device context, so the selection
    // has to come first.
    SelectPalette(p.dc, p.palette, FALSE);
    RealizePalette(p.dc);
}

void CreateGameFonts(Program& p) {
    auto arial = [](int height, int width, int weight, BYTE underline) {
        return CreateFont(height, width, 0, 0, weight, 0, underline, 0, 0, OUT_TT_ONLY_PRECIS, 0, PROOF_QUALITY, 0,
                          "Arial");
    };
    p.bigBold = arial(20, 8, 700, 0);
    p.bigNormal = arial(20, 8, 400, 0);
    p.bigUnderlined = arial(20, 8, 700, 1);
    p.smallBold = arial(14, 6, 700, 0);
    // The big bold font stays selected in the long-lived device context, which is why Shutdown
    // selects a stock font before it deletes this one.
    SelectObject(p.dc, p.bigBold);
}

}  // namespace

CTitlePane* TitlePane() { return gTitle; }

// Stops this scene's own effect, so that it does not play on into the next scene.
CModule::~CModule() {
    if (effect_ && effect_->IsPlaying()) effect_->Stop();
}

// Plays one effect at a time. While one is playing, a request of lower priority is dropped; one of
// equal or higher priority stops it and waits in a single slot, replacing what waited there. With
// priority 3 playing, a request of 2 is lost and another 3 is queued. The queued sound does not
// start here but when MM_WOM_DONE leads to PlayQueuedSound.
void CModule::PlaySound(int16_t id, int priority) {
    if (!gConfig || !gConfig->soundFlag) return;
    if (effect_) {
        if (effect_->IsPlaying()) {
            if (priority >= soundPriority_) {
                effect_->Stop();
                queuedSound_ = id;
                queuedPriority_ = priority;
                // Raised at once, so that while the stopped effect still counts as playing a
                // weaker request cannot take the slot.
                soundPriority_ = priority;
            }
            return;
        }
        // The old effect is played again only if it has the id asked for and is also the current
        // sound; otherwise a new one is made below.
        if (id != CurrentSoundId() || id != effect_->id()) effect_.reset();
    }
    if (!effect_) effect_ = std::make_unique<CSndEffect>(id);
    effect_->Play();
    soundPriority_ = priority;
}

bool CModule::SoundPlaying() const { return effect_ && effect_->IsPlaying(); }

// Id 0 means an empty slot. The slot is emptied before PlaySound runs, because PlaySound may fill
// it again.
void CModule::PlayQueuedSound() {
    if (!queuedSound_) return;
    const int16_t id = queuedSound_;
    queuedSound_ = 0;
    PlaySound(id, queuedPriority_);
}

// Never destroyed: a run that the layer ends from inside the loop leaves the
// objects to the process's end, after the layer itself is gone.
Program& program() {
    static Program* p = new Program;
    return *p;
}

// Replaces the scene: the old one goes first, then the clock is brought up to date, because a new
// scene may read it while being built, as the title pane does for its idle deadline. An unlisted
// type builds no scene, yet its type and id are still recorded.
void CModuleManager::Change(int type, int id) {
    DeleteAll();
    if (program().timer) program().timer->Update(GameTicks());
    switch (type) {
        case kSceneTitle:
            scene_ = std::make_unique<CTtlScn>(static_cast<int16_t>(id));
            break;
        case kSceneCrossover:
            scene_ = std::make_unique<CXovrScn>(static_cast<int16_t>(id));
            break;
        case kSceneLevel:
            scene_ = std::make_unique<CWrldScn>(static_cast<int16_t>(id));
            break;
        case kSceneHiScores:
            scene_ = std::make_unique<CHslistScn>(static_cast<int16_t>(id));
            break;
        case kSceneIntro:
            scene_ = std::make_unique<CIntroScn>(static_cast<int16_t>(id));
            break;
        default:
            break;
    }
    // Recorded only after the new scene is built, so its constructor still sees the previous
    // values here. inLevel and the menu rely on these fields.
    if (CFrimGame* g = program().game.get()) {
        g->sceneType = static_cast<int16_t>(type);
        g->sceneId = static_cast<int16_t>(id);
    }
    // Repaints the whole window, since WM_PAINT draws the black frame for levels only.
    if (program().mainWindow) InvalidateRect(program().mainWindow, nullptr, TRUE);
}

// The window comes first because the sprite world is built on it, and the backdrop and figures
// then go into that world. The idle deadline starts 7500 ticks from the present clock, or from 0
// without a timer.
CTitlePane::CTitlePane(CModule* owner) : CPane(owner, {0, 0, 512, 364}) {
    CreatePaneWindow("TITLEWINDOW", 0, 0, 512, 364, WS_CHILD | WS_BORDER, "Couldn't create the animation window");
    world_ = std::make_unique<CSpriteWorld>(window, rect, rect);
    backdrop_ = std::make_unique<CBackGnd>(kTitleScene);
    backdrop_->Load();
    world_->SetBackdrop(backdrop_.get());
    AddTitleFigures();
    idleDeadline_ = (program().timer ? program().timer->clock() : 0) + kIdleTicks;
    gTitle = this;
    InvalidateRect(window, nullptr, FALSE);
}

CTitlePane::~CTitlePane() {
    // Clears the pointer only if it is still this pane's, so that a pane built later is not
    // forgotten.
    if (gTitle == this) gTitle = nullptr;
    // The calculator was given a plain pointer to the generator, so it has to go before the
    // generator does.
    calculator_.reset();
    generator_.reset();
    world_.reset();
}

// Finds a button among those now on the pane. The result is null for an unknown id, for 0 (nothing
// pressed) and for buttons removed while the calculator is open, so callers have to test it.
CSpButton* CTitlePane::button(int id) {
    if (id == kCloseCalculator) return closeButton_;
    for (CSpButton* b : buttons_)
        if (b && b->id() == id) return b;
    return nullptr;
}

namespace {
constexpr int kDecorations[3][3] = {{607, 56, 54}, {608, 93, 127}, {609, 380, 109}};
// The first column is the id that button() and MouseUp go by. The position in row 0 is used again
// for the button that closes the calculator.
constexpr int kButtons[5][3] = {{601, 67, 306}, {605, 295, 237}, {604, 127, 237}, {603, 216, 306}, {602, 370, 306}};
}  // namespace

// Used when the pane is built and again when the calculator closes, filling the slots that Step
// emptied.
void CTitlePane::AddTitleFigures() {
    for (int i = 0; i < 3; ++i)
        decorations_[i] = AddFigure<CSpStaticSet>(*world_, kDecorations[i][0], kDecorations[i][1],
                                                  kDecorations[i][2], kFigureShow, 0);
    for (int i = 0; i < 5; ++i)
        buttons_[i] = AddFigure<CSpButton>(*world_, kButtons[i][0], kButtons[i][1], kButtons[i][2], kFigureShow, 0);
}

// Advances the title by one tick, following mode_: 0 is the plain title, 1 asks for the
// calculator, 2 has it open and 3 asks for its closing. MouseUp only sets 1 or 3; the change
// itself is made here, moving 1 on to 2 and 3 back to 0.
void CTitlePane::Step() {
    if (!world_) return;
    // A pressed button shows its pressed look only while the pointer is over it.
    if (CSpButton* b = button(pressed_)) b->SetState(kFigurePlay, b->ContainsPoint(pointerX, pointerY) ? 1 : 0);
    const int32_t clock = program().timer ? program().timer->clock() : 0;
    // A click or a mode other than 0 moves the deadline on. A click seen at clock 10000 sets it to
    // 17500, and if nothing more happens the intro is asked for at 17501.
    if (activity_ || mode_ != 0) {
        idleDeadline_ = clock + kIdleTicks;
        activity_ = false;
    } else if (idleDeadline_ < clock) {
        SetCursor(LoadCursor(HINSTANCE{}, IDC_WAIT));
        PostMessage(program().mainWindow, WM_CHANGESCENE, kSceneIntro, kIntroScene);
        idleDeadline_ = clock + kIdleTicks;  // posted once
    }
    // Only the rectangles around figures that changed are copied.
    world_->DrawFast(nullptr, true, true);
    // The figures are hidden and drawn once more before they are removed, so that they leave the
    // screen while the world still holds them.
    if (mode_ == 1) {
        for (CSpButton* f : buttons_)
            if (f) f->Hide();
        for (CSpStaticSet* f : decorations_)
            if (f) f->Hide();
        closeButton_ = AddFigure<CSpButton>(*world_, kCloseCalculator, kButtons[0][1], kButtons[0][2], kFigureShow, 0);
        world_->DrawFast(nullptr, true, true);
        // Each slot is set to null as its figure is removed, so button() cannot return a figure
        // that is gone.
        for (CSpStaticSet*& f : decorations_) world_->Remove(std::exchange(f, nullptr));
        for (CSpButton*& f : buttons_) world_->Remove(std::exchange(f, nullptr));
        OpenCalculator();
        mode_ = 2;
    } else if (mode_ == 2) {
        if (calculator_) calculator_->Step();
    } else if (mode_ == 3) {
        // In the same order as the destructor: the calculator first, then the generator it points
        // to.
        calculator_.reset();
        generator_.reset();
        if (closeButton_) closeButton_->Hide();
        AddTitleFigures();
        // Stepped as well as drawn: the figures added again show themselves
        // in their first step.
        const CelRect pane{0, 0, 512, 364};
        world_->DrawFast(&pane, true, true);
        world_->Remove(std::exchange(closeButton_, nullptr));
        mode_ = 0;
    }
    // Set at the end of a step; until the first one is done, mouse and key input is ignored.
    ready_ = true;
}

// Draws the whole pane without stepping the figures, so a repaint does not speed up the animation.
// The calculator is invalidated afterwards because it has to be painted again over the pane.
void CTitlePane::Paint() {
    const CelRect pane{0, 0, 512, 364};
    if (world_) world_->DrawFast(&pane, false, true);
    if (calculator_) calculator_->Invalidate();
}

// The stand-alone calculator for the grade of the settings, with a full
// gauge and the whole countdown.
void CTitlePane::OpenCalculator() {
    // Without settings the grade is 300, which gives the generator 300 / 10 - 10 = 20.
    const int grade = gConfig ? gConfig->gradeLevel : 300;
    LoadGradeTables(grade);
    generator_ = std::make_unique<TProblemGenerator>(grade / 10 - 10);
    CModule* owner = program().scenes ? program().scenes->current() : nullptr;
    calculator_ = std::make_unique<CFrimbulatorPane>(owner, generator_.get(), gDataLib, 15, 100);
}

void CTitlePane::Key(int key) {
    if (ready_ && calculator_) calculator_->Key(key);
}

// Takes y before x. A press goes to the calculator while it is open, unless it falls on the close
// button; otherwise the first button under the pointer becomes the pressed one.
void CTitlePane::MouseDown(int y, int x) {
    if (!ready_) return;
    activity_ = true;
    pointerX = x;
    pointerY = y;
    // Until the first press is released, another only updates the pointer position that Step uses
    // for the pressed look.
    if (pressed_) return;
    if (mode_ == 2 && calculator_ && !(closeButton_ && closeButton_->ContainsPoint(x, y))) {
        // The calculator counts x from its own left edge, so pane x 420 becomes 21.
        calculator_->MouseDown(y, x - 399);
        return;
    }
    for (int id : {kCloseCalculator, 601, 605, 604, 603, 602}) {
        CSpButton* b = button(id);
        if (b && b->ContainsPoint(x, y)) {
            pressed_ = id;
            b->SetState(kFigurePlay, 1);
            // With the mouse captured, the release reaches this pane even if the pointer has left
            // it; otherwise the button could stay pressed.
            SetCapture(window);
            return;
        }
    }
}

// A button acts only if the pointer is still over it at release, so a press can be called off by
// sliding away. The pressed id and the capture are cleared before any action, so a dialog opened
// below does not start with the mouse still held.
void CTitlePane::MouseUp(int y, int x) {
    if (!ready_) return;
    activity_ = true;
    CSpButton* b = button(pressed_);
    const int id = pressed_;
    pressed_ = 0;
    if (GetCapture() == window) ReleaseCapture();
    if (!b) return;
    b->SetState(kFigurePlay, 0);
    if (!b->ContainsPoint(x, y)) return;
    switch (id) {
        case 602:
            SetCursor(LoadCursor(HINSTANCE{}, IDC_WAIT));
            PostMessage(program().mainWindow, WM_CHANGESCENE, kSceneIntro, kIntroScene);
            break;
        case 603:
            PostMessage(program().mainWindow, WM_CHANGESCENE, kSceneHiScores, kHiScoreScene);
            break;
        case 601:
            mode_ = 1;
            RunDialog(kNewGameDialog, LOGINDLGPROC);
            break;
        case 604:
            // Posted: a load changes the scene, and with it this pane.
            PostMessage(program().mainWindow, WM_COMMAND, 101, 0);
            break;
        case 605:
            SetCursor(LoadCursor(HINSTANCE{}, IDC_WAIT));
            RunDialog(kNewGameDialog, LOGINDLGPROC);
            break;
        case kCloseCalculator:
            // The button that was clicked is itself removed by this mode, so the work is left to
            // the next Step.
            mode_ = 3;
            break;
        default:
            break;
    }
}

namespace {

// Stops the clock and notes whether it ran, so the caller can later restart only what it stopped.
// The timer must exist.
void stopClock(Program& p, bool& remembered) {
    remembered = p.timer->running();
    if (remembered) p.timer->Stop(GameTicks());
}

// The quit message ends RunMessageLoop, after which WinMain calls Shutdown. Scenes and libraries
// therefore still exist while the window is being destroyed.
void Quit(HWND h) {
    WinHelp(h, kHelpFile, HELP_QUIT, 0);
    DestroyWindow(h);
    PostQuitMessage(0);
}

bool inLevel(const Program& p) { return p.game && p.game->sceneType == kSceneLevel; }

CFrimbulatorPane* sceneCalculator(const Program& p) {
    return p.scenes && p.scenes->current() ? p.scenes->current()->Calculator() : nullptr;
}

// The player's pause. A half-entered call (state 4) is cancelled before the calculator shows its
// paused look. The flag set at the end keeps a returning focus or a closing menu from restarting
// the clock.
void PauseGame(Program& p) {
    if (!p.timer) return;
    if (CFrimbulatorPane* c = sceneCalculator(p)) {
        if (c->State() == 4) c->Cancel();
        c->ShowPaused();
    }
    p.timer->Stop(GameTicks());
    PauseSound();
    p.pausedByPlayer = true;
}

void ResumeGame(Program& p) {
    if (!p.timer) return;
    // The calculator leaves its paused look only after a pause that went through PauseGame; other
    // stops never gave it that look.
    if (p.pausedByPlayer)
        if (CFrimbulatorPane* c = sceneCalculator(p)) c->LeavePaused();
    p.pausedByPlayer = false;
    p.timer->Start(GameTicks());
    ResumeSound();
}

// Context 0 means no particular page and opens the index.
void showHelp(HWND h, int context) {
    if (context) WinHelp(h, kHelpFile, HELP_CONTEXT, static_cast<DWORD>(context));
    else WinHelp(h, kHelpFile, HELP_INDEX, 0);
}

// Before a menu opens: what can be chosen in the current scene.
void UpdateMenuState(HWND h) {
    const Program& p = program();
    HMENU menu = GetMenu(h);
    if (!menu) return;
    const bool level = inLevel(p);
    const bool crossover = p.game && p.game->sceneId == kCrossoverScene;
    auto enable = [&](UINT id, bool on) { EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
    auto check = [&](UINT id, bool on) { CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED)); };
    // Pausing is barred while a puzzle is open; Command tests the same before it acts.
    enable(303, level && !(CurrentLevel() && CurrentLevel()->puzzleOpen()));
    enable(103, level);
    enable(102, level);
    enable(110, level);
    // A new game or a load is offered only outside levels and the crossover.
    enable(100, !level && !crossover);
    enable(101, !level && !crossover);
    enable(301, gConfig && gConfig->soundAvailable);
    enable(302, gConfig && gConfig->musicAvailable);
    check(301, gConfig && gConfig->soundFlag);
    check(302, gConfig && gConfig->musicFlag);
    // WM_INITMENU comes before the open menu goes idle, so the tick shows the clock as it was
    // before the menu itself stops it.
    check(303, p.timer && !p.timer->running());
    enable(104, p.game && p.game->gameStarted);
    DrawMenuBar(h);
}

void Command(Program& p, HWND h, int id) {
    switch (id) {
        case 100:
            SetCursor(LoadCursor(HINSTANCE{}, IDC_WAIT));
            RunDialog(kNewGameDialog, LOGINDLGPROC);
            break;
        case 101:
            // Zero means the game was loaded. The grade tables follow the loaded grade and must be
            // in place before Change builds the scene. Change is called directly here, so the help
            // context that WM_CHANGESCENE would set is set by hand.
            if (p.game && LoadGame(*p.game) == 0) {
                LoadGradeTables(p.game->gradeLevel);
                if (p.scenes) p.scenes->Change(p.game->sceneType, p.game->sceneId);
                p.helpContext = p.game->sceneType == kSceneLevel ? 508 : 0;
                InvalidateRect(h, nullptr, TRUE);
            }
            break;
        case 102:
        case 110:
            if (!p.game) break;
            // Command 102 saves under the current name if there is one; 110 never does, and 102
            // without a name acts just like 110.
            SetSaveToCurrentName(id == 102 && HasGameName());
            // The level puts its running state into the game record first, because SaveGame is
            // handed only that record.
            if (CWrldScn* level = CurrentLevel(); level && inLevel(p)) level->KeepState(*p.game);
            SaveGame(*p.game);
            break;
        case 103:
            // The game ends here: a good score joins the heroes first.
            RecordHiScore();
            PostMessage(h, WM_CHANGESCENE, kSceneTitle, kTitleScene);
            break;
        case 104:
            RunDialog(kReportDialog, STUDENTREPORTDLGPROC);
            break;
        case 105:
            Quit(h);
            break;
        case 107:
            RunDialog(kSettingsDialog, DISPLAYOPTIONSDLGPROC);
            break;
        case 301:
            if (!gConfig) break;
            // Makes the same call as a finished wave does, while the sound flag is still on.
            if (gConfig->soundFlag) OnWaveDone();
            gConfig->SetSound(gConfig->soundFlag ? 0 : 1);
            SetSoundOn(gConfig->soundFlag);
            break;
        case 302:
            if (!gConfig) break;
            gConfig->SetMusic(gConfig->musicFlag ? 0 : 1);
            SetMusicOn(gConfig->musicFlag);
            break;
        case 303:
            // A command can arrive without the menu having been opened, so the conditions that
            // grey the item are tested again.
            if (!inLevel(p) || !p.timer || (CurrentLevel() && CurrentLevel()->puzzleOpen())) break;
            if (p.timer->running()) PauseGame(p);
            else ResumeGame(p);
            break;
        case 500:
            WinHelp(h, kHelpFile, HELP_INDEX, 0);
            break;
        case 501:
            showHelp(h, p.helpContext);
            break;
        case 502:
            WinHelp(h, "winhelp.hlp", HELP_HELPONHELP, 0);
            break;
        case 4300:
            RunDialog(kAboutDialog, AboutDlgProc);
            break;
        default:
            break;
    }
}

}  // namespace

void CentreGameWindow() {
    const Program& p = program();
    if (!p.mainWindow || IsIconic(p.mainWindow)) return;
    RECT r{};
    GetWindowRect(p.mainWindow, &r);
    // Moving the window raises WM_MOVE, which calls this function again when the border is on; the
    // comparison ends that second call.
    if (r.left != p.centreX || r.top != p.centreY)
        SetWindowPos(p.mainWindow, HWND{}, p.centreX, p.centreY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void PauseGame() { PauseGame(program()); }
void ResumeGame() { ResumeGame(program()); }

// Handles the main window's messages and passes the rest on: a case that breaks goes to
// DefWindowProc, while one that returns is finished. The timer, settings and scenes are tested
// before use because messages also arrive while they do not exist.
LRESULT mainWindowProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    Program& p = program();
    switch (msg) {
        case WM_CREATE:
            return 0;
        case WM_SIZE:
            if (!p.timer) break;
            if (w == kSizeMinimized) {
                // A level minimised is paused as the player pauses it.
                p.minimised = true;
                // Read before PauseGame stops the clock. A game already paused when minimised
                // therefore stays paused when the window comes back.
                p.runningAtMinimise = p.timer->running();
                if (p.runningAtMinimise) {
                    if (inLevel(p)) PauseGame(p);
                    p.timer->Stop(GameTicks());
                    PauseSound();
                }
                if (gConfig) gConfig->HideBorder();
                break;
            }
            if (gConfig) gConfig->ShowBorder();
            // The flag is cleared as it is read, so only the first size message after minimising
            // restarts the clock; later ones leave it alone.
            if (std::exchange(p.minimised, false) && p.runningAtMinimise) {
                p.timer->Start(GameTicks());
                ResumeSound();
                if (inLevel(p)) ResumeGame(p);
            }
            break;
        case WM_MOVE:
            // With the screen border the window stays in the middle.
            if (gConfig && gConfig->borderFlag && !IsIconic(h)) {
                CentreGameWindow();
                return 0;
            }
            break;
        case WM_ACTIVATEAPP:
            if (HWND border = gConfig ? gConfig->borderWindow() : HWND{}) {
                if (w) {
                    // The border is raised first and the game window second, which leaves the game
                    // on top. The border is disabled while the game is active, as a disabled
                    // window takes no mouse or keyboard input.
                    SetWindowPos(border, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                    SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                    EnableWindow(border, FALSE);
                } else {
                    EnableWindow(border, TRUE);
                }
            }
            return 0;
        case WM_ENTERIDLE:
            // The value 2 is MSGF_MENU, an open menu waiting for input. It stops the clock just as
            // a lost focus does.
            if (w != 2) break;
            [[fallthrough]];
        case WM_KILLFOCUS:
            // The focus given to the border window stays in the game.
            if (msg == WM_KILLFOCUS && gConfig && gConfig->borderWindow() &&
                HWND{static_cast<WORD>(w)} == gConfig->borderWindow())
                return 0;
            // Only the first stop remembers whether the clock ran.
            if (p.timer && !p.menuStopped) {
                stopClock(p, p.runningAtFocusLoss);
                if (p.runningAtFocusLoss) PauseSound();
                p.menuStopped = true;
            }
            return 0;
        case WM_SETFOCUS:
        case WM_MENUSELECT:
            // In the 16-bit layout the low word of l holds the flags and the high word the menu.
            // Flags of 0xFFFF with a null menu mean that the menu has closed, which is handled
            // like a regained focus.
            if (msg == WM_MENUSELECT &&
                !(LOWORD(static_cast<uintptr_t>(l)) == 0xFFFF && HIWORD(static_cast<uintptr_t>(l)) == 0)) {
                // A menu item chosen in a level leaves a half-entered call.
                CFrimbulatorPane* c = inLevel(p) ? sceneCalculator(p) : nullptr;
                if (c && c->State() == 4) c->Cancel();
                break;
            }
            // Restart only a clock that ran; the player's own pause stays.
            if (p.timer && p.menuStopped) {
                if (p.runningAtFocusLoss && !p.pausedByPlayer) {
                    p.timer->Start(GameTicks());
                    ResumeSound();
                }
                // Cleared even when the clock was not restarted, so that the next stop records the
                // clock's state afresh.
                p.menuStopped = false;
            }
            // A release missed while the focus was away lets the dog go.
            if (msg == WM_SETFOCUS && inLevel(p))
                if (CWrldScn* level = CurrentLevel(); level && level->playField()) level->playField()->mouseHeld = false;
            break;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            SelectPalette(dc, p.palette, FALSE);
            RealizePalette(dc);
            RECT r;
            GetClientRect(h, &r);
            FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            if (inLevel(p)) {
                // The black frame around the play field.
                const RECT sides[4] = {{0, 0, 400, 3}, {0, 313, 400, 317}, {0, 0, 4, 317}, {396, 0, 400, 317}};
                for (const RECT& side : sides) FillRect(dc, &side, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            }
            EndPaint(h, &ps);
            return 0;
        }
        case WM_CLOSE:
            Quit(h);
            return 0;
        // Nothing to do here: the message has done its work by waking the loop from WaitMessage.
        case WM_TIMER:
            return 1;
        case WM_KEYDOWN: {
            if (w == VK_F1) {
                showHelp(h, p.helpContext);
                return 0;
            }
            // Shift and Control are not keys of their own for the game; their state is read with
            // GetKeyState, which is negative while a key is down.
            if (w == VK_SHIFT || w == VK_CONTROL) break;
            int key = TranslateGameKey(static_cast<int>(w), GetKeyState(VK_SHIFT) < 0);
            if (!key) break;
            key = ApplyControlKey(key, GetKeyState(VK_CONTROL) < 0);
            if (p.scenes && p.scenes->current()) p.scenes->current()->Message(4, key);
            return 0;
        }
        case WM_KEYUP: {
            const int key = TranslateGameKey(static_cast<int>(w), GetKeyState(VK_SHIFT) < 0);
            if (!key) break;
            if (p.scenes && p.scenes->current()) p.scenes->current()->Message(5, key);
            return 0;
        }
        case MM_WOM_DONE:
            // The finished wave is dealt with first, so that the queued sound does not meet it as
            // still playing.
            OnWaveDone();
            if (p.scenes && p.scenes->current()) p.scenes->current()->PlayQueuedSound();
            return 0;
        case MM_MCINOTIFY:
            OnMciNotify(w, static_cast<MCIDEVICEID>(l));
            return 0;
        case WM_COMMAND:
            Command(p, h, static_cast<int>(w));
            return 0;
        case WM_INITMENU:
            UpdateMenuState(h);
            break;
        case WM_PARENTNOTIFY:
            // A click into any pane of a paused level resumes it; the pane
            // then takes the click as usual.
            if (w == WM_LBUTTONDOWN && inLevel(p) && p.timer && !p.timer->running()) ResumeGame(p);
            return 0;
        case WM_QUERYENDSESSION:
            return 1;
        case WM_CHANGESCENE:
            // Carries the scene type in w and the id in l. The message is posted, so by now the
            // pane that asked for the change has returned and can be deleted.
            if (p.scenes) p.scenes->Change(static_cast<int>(w), static_cast<int>(l));
            p.helpContext = w == kSceneLevel ? 508 : 0;
            return 0;
        case WM_SCENEEVENT:
            if (p.scenes && p.scenes->current()) p.scenes->current()->Message(static_cast<int>(w), static_cast<int>(l));
            return 0;
        case WM_SCENETEXT:
            // Reaches the scene as code 8, with only l passed on.
            if (p.scenes && p.scenes->current()) p.scenes->current()->Message(8, static_cast<int>(l));
            return 0;
        default:
            break;
    }
    return DefWindowProc(h, msg, w, l);
}

// Returns only on WM_QUIT. Waiting messages are all handled before a scene step is made, so input
// and scene changes come ahead of animation.
int RunMessageLoop() {
    Program& p = program();
    int32_t lastTick = GameTicks();
    for (;;) {
        MSG msg;
        if (PeekMessage(&msg, HWND{}, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            continue;
        }
        // One scene step per game tick; between ticks the loop rests in the
        // layer's wait until the tick timer or input wakes it. The layer's
        // timer wakes it every 55 ms at best, so the ticks that passed are
        // stepped then (a long stall only up to a few).
        const int32_t now = GameTicks();
        // Ticks beyond the limit are dropped: with the last step at 100 and the time now 150,
        // lastTick becomes 142 and eight steps follow.
        if (now - lastTick > kMaxCatchUp) lastTick = now - kMaxCatchUp;
        bool stepped = false;
        while (lastTick < now && p.scenes && p.scenes->current()) {
            ++lastTick;
            p.timer->Update(lastTick);
            p.scenes->current()->Tick();
            stepped = true;
            // The ticks not yet stepped are kept, because lastTick has advanced only as far as the
            // steps made.
            if (PeekMessage(&msg, HWND{}, 0, 0, PM_NOREMOVE)) break;  // a scene change or input first
        }
        // After a step the queue may hold a message that the peek above has already seen, and
        // WaitMessage would not wake for that one. The loop therefore goes round again before it
        // rests.
        if (!stepped) WaitMessage();
    }
}

// Takes the game down in order of use: scenes first, since their panes draw on the libraries,
// palette and hooks. The globals are set back to null or empty as their objects go.
void Shutdown() {
    Program& p = program();
    p.scenes.reset();
    ResetSound();
    gTitle = nullptr;
    gSpriteHooks = {};
    gToScreenPalette = HPALETTE{};
    if (p.palette) DeleteObject(p.palette);
    p.palette = HPALETTE{};
    // A font must not be deleted while it is selected, so a stock font takes its place first.
    if (p.dc) SelectObject(p.dc, GetStockObject(SYSTEM_FONT));
    for (HFONT* f : {&p.bigBold, &p.bigNormal, &p.bigUnderlined, &p.smallBold}) {
        if (*f) DeleteObject(*f);
        *f = HFONT{};
    }
    // The timer holds a plain pointer to the game and so goes before it.
    p.timer.reset();
    p.game.reset();
    delete gDataLib;
    gDataLib = nullptr;
    delete gSoundLib;
    gSoundLib = nullptr;
    delete gConfig;
    gConfig = nullptr;
    p.mainWindow = HWND{};
    p.dc = HDC{};
}

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR, int show) {
    if (previous) return 0;
    Program& p = program();
    // Clears whatever an earlier run in the same process left in the shared state.
    p = Program{};
    ResetSound();
    p.instance = instance;
    SetSavedGameProduct(kTitle);
    crt::srandFromClock(static_cast<uint32_t>(timeGetTime()));
    timeBeginPeriod(10);

    CLogo logo(instance);
    if (logo.Start(show) != 0) return 1;

    // The timer and game are made before the window, because the settings and the window procedure
    // use them. The timer is given only a plain pointer; Program owns the game.
    p.timer = std::make_unique<GameTimer>(GameTicks());
    p.game = std::make_unique<CFrimGame>();
    p.timer->game = p.game.get();
    p.timer->view.random = crt::rand;
    p.game->Reset(ReadGradeSetting());
    gConfig = new CConfig(p.game.get(), instance);
    ClearGameName();

    WNDCLASS wc{};
    // With CS_OWNDC the window keeps one device context for life, so the palette and font selected
    // into p.dc stay selected.
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = mainWindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, MAKEINTRESOURCE(8000));
    wc.hCursor = LoadCursor(HINSTANCE{}, IDC_ARROW);
    wc.lpszMenuName = "MAINMENU";
    wc.lpszClassName = "FRIMBLE";
    if (!RegisterClass(&wc)) FatalAppExit(0, "Couldn't register the main window!");
    // The 512 by 364 title pane with one pixel on each side makes 514 by 366, to which the caption
    // and menu are added. On a screen 1024 wide, x is (1024 - 514) / 2 = 255.
    const int height = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU) + 366;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - 514) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    p.centreX = x;
    p.centreY = y;
    p.mainWindow = CreateWindow("FRIMBLE", kTitle, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, x, y, 514, height,
                                HWND{}, HMENU{}, instance, nullptr);
    if (!p.mainWindow) FatalAppExit(0, "Couldn't create the main window.");
    // Both the palette and the fonts are set up on this device context, so it has to be fetched
    // before them.
    p.dc = GetDC(p.mainWindow);
    InitPalette(p);
    CreateGameFonts(p);
    p.paneCursor = LoadCursor(instance, MAKEINTRESOURCE(1000));
    gToScreenPalette = p.palette;
    // The hooks look up the program at each call and hold no scene or game pointer, so they stay
    // usable across scene changes and give 0 or 1 when the object is absent.
    gSpriteHooks.gameClock = [] { return program().timer ? program().timer->clock() : 0; };
    gSpriteHooks.milliseconds = [] { return static_cast<uint32_t>(timeGetTime()); };
    gSpriteHooks.playSound = [](int16_t id, int priority) {
        if (program().scenes && program().scenes->current()) program().scenes->current()->PlaySound(id, priority);
    };
    gSpriteHooks.highestLevel = [] { return program().game ? static_cast<int>(program().game->highestLevel) : 1; };
    registerPaneClasses(instance);
    ProbeMidi();
    CheckVideoMode();

    gDataLib = new CQUOBLib(2, "data.qbl", "frimlib");
    int code = 0;
    // The game cannot run without its data library: it shows the message, skips the loop and
    // returns 1, but still goes through Shutdown.
    if (gDataLib->Status() != kQuobOk) {
        MessageBox(HWND{},
                   "DATA.QBL is not in the Frimble Trouble Math directory.  Please find it and move it there, or "
                   "re-install Frimble Trouble Math.",
                   nullptr, MB_OK);
        code = 1;
    } else {
        gSoundLib = new CQUOBLib(2, "sound.qbl", "sndlib");
        // The sound library is optional. Without it, PlaySound returns at once and the sound menu
        // item is greyed.
        if (gSoundLib->Status() != kQuobOk) {
            delete gSoundLib;
            gSoundLib = nullptr;
            gConfig->soundFlag = 0;
            gConfig->soundAvailable = 0;
        }
        p.scenes = std::make_unique<CModuleManager>();
        logo.Run();
        // Posted, so the title scene is built by the message loop, after the window has been
        // shown.
        PostMessage(p.mainWindow, WM_CHANGESCENE, kSceneTitle, kTitleScene);
        gConfig->ShowBorder();
        ShowWindow(p.mainWindow, SW_SHOWNORMAL);
        UpdateWindow(p.mainWindow);
        // A tick timer wakes the loop's rest for the next scene step.
        SetTimer(p.mainWindow, 1, 16, nullptr);
        RunMessageLoop();
    }
    Shutdown();
    timeEndPeriod(10);
    return code;
}

}  // namespace frimble
