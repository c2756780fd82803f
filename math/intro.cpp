/*
 * Plays the game's introduction and its calculator lesson as a state machine moved on by timer
 * ticks. While the timer runs, a tick reaches Step, which does the work of the current state,
 * draws the figures and then lengthens the wait. During the lesson Step hands over to Tutorial,
 * which has its own step number and presses the calculator's keys itself. Mouse and keyboard
 * handlers leave marks, such as a request to skip or an answer, that a later tick acts on. The
 * lesson changes the game's grade, and the pane's destructor puts the old one back unless a new
 * game was begun.
 */
#include "math/intro.h"

#include <cstdlib>
#include <utility>

#include "math/config.h"
#include "math/dialogs.h"
#include "math/figures.h"
#include "math/frimpane.h"
#include "math/problems.h"
#include "math/qbllib.h"
#include "math/scenes.h"

namespace frimble {

using namespace win16;

namespace {

constexpr int16_t kTutorialGrade = 340;
constexpr int kTutorialGradeIndex = 24;  // grade 3.4
// Keys of the grade-3.4 keypad the tutorial presses.
constexpr int kKeyEquals = 3, kKey3 = 6, kKeyPlus = 7, kKeyC = 16, kKeyT = 28, kKeyP = 29, kKeyE = 30;

const std::string& allKeys() {
    static const std::string s = std::string("0.=123+456-789") + kTimesKey + kDivideKey + "C<" + kNegativeKey +
                                 "%()ASDFT";
    return s;
}
// Lacks the times and divide keys and T, which the list above has. Tutorial steps 11 to 13 allow
// these keys.
const std::string& digitKeys() {
    static const std::string s = std::string("0.=123+456-789C<") + kNegativeKey + "%()ASDF";
    return s;
}

// The world is given the figure and the pane keeps only a plain pointer, which has to be cleared
// when the figure is removed or the world is replaced. Nothing here deletes a figure.
template <class Figure>
Figure* addFigure(CSpriteWorld& world, int id, int x, int y) {
    auto* f = new Figure;
    world.Add(f, nullptr, x, y, false, static_cast<int16_t>(id));
    return f;
}

}  // namespace

CIntroPane::CIntroPane(CModule* owner) : CPane(owner, {0, 0, 512, 364}) {
    if (program().game) gradeFound_ = program().game->gradeLevel;
    CreatePaneWindow("INTROWINDOW", 0, 0, 512, 364, WS_CHILD | WS_BORDER, "Couldn't create the animation window");
    BuildWorld(owner ? owner->sceneId : kIntroScene);
    introFigure_ = addFigure<CSpIntroFrim>(*world_, 508, 0, 0);
    chompleFigure_ = addFigure<CSpChomple>(*world_, 503, 104, 276);
    newspaper_ = addFigure<CSpNewspaper>(*world_, 501, 256, 180);
    introFigure_->SetState(0, 0);
    chompleFigure_->SetState(0, 0);
    newspaper_->SetState(kFigureIdle, 0);
    introFigure_->partner = chompleFigure_;
    Invalidate();
}

CIntroPane::~CIntroPane() {
    // The calculator was given the generator's address and the world the backdrop's, so each user
    // goes before the thing it points to.
    calculator_.reset();
    generator_.reset();
    world_.reset();
    backdrop_.reset();
    // The grade the intro found comes back, with its tables.
    if (restoreGrade_ && program().game) {
        program().game->gradeLevel = gradeFound_;
        LoadGradeTables(gradeFound_);
    }
}

void CIntroPane::BuildWorld(int16_t pictureId) {
    // The old world goes first because it points to the backdrop replaced on the next line. A
    // caller must also let go of its pointers to figures of the old world.
    world_.reset();
    backdrop_ = std::make_unique<CBackGnd>(pictureId);
    backdrop_->Load();
    world_ = std::make_unique<CSpriteWorld>(window, rect, rect);
    world_->SetMap(nullptr);
    world_->SetBackdrop(backdrop_.get());
}

bool CIntroPane::WaitOver() {
    // skip_ is used up here, so one click or space ends one wait and not the next as well. At the
    // exact deadline the wait still goes on, because the clock has to be past it.
    if (GameClock() > deadline_ || skip_) {
        skip_ = false;
        return true;
    }
    return false;
}

// The calculator's window lies over the picture's right part: a copy that
// reached under it is painted over again by the panel.
void CIntroPane::PaintAll() {
    world_->DrawFast(&rect, false, true);
    if (calculator_) calculator_->Invalidate();
}

void CIntroPane::DrawWorld() {
    world_->DrawFast(nullptr, true, true);
    if (!calculator_) return;
    // The calculator covers x from 399 on, so a changed rectangle whose right edge is 399 or less
    // needs no repaint of it. One hit is enough.
    for (const CelRect& r : world_->dirtyList().rects())
        if (r.right > 399) {
            calculator_->Invalidate();
            break;
        }
}

void CIntroPane::Paint() {
    if (world_) PaintAll();
    if (calculator_) calculator_->Invalidate();
}

CSpButton* CIntroPane::pressedButton() {
    switch (pressed_) {
        case 515: return yesButton_;
        case 516: return noButton_;
        case 517: return playButton_;
        default: return nullptr;
    }
}

void CIntroPane::NextWords(CSpWords* w) {
    if (w) w->SetState(kFigureNextWords, 0);
}

void CIntroPane::Step() {
    if (!world_ || !(program().timer && program().timer->running())) return;
    if (CSpButton* b = pressedButton()) b->SetState(kFigurePlay, b->ContainsPoint(pointerX, pointerY) ? 1 : 0);
    const int32_t clock = GameClock();
    switch (state_) {
        case 0:
            if ((introFigure_ && introFigure_->state == kFigureIdle) || skip_) {
                skip_ = false;
                world_->Remove(std::exchange(introFigure_, nullptr));
                world_->Remove(std::exchange(chompleFigure_, nullptr));
                newspaper_->SetState(0, 0);
                backdrop_->Clear(160);
                if (owner) owner->PlaySound(1085, 100);
                world_->SetBackdrop(backdrop_.get());
                Invalidate();
                state_ = 1;
            }
            break;
        case 1:
            if (newspaper_->state == kFigureIdle || skip_) {
                skip_ = false;
                newspaper_ = nullptr;
                BuildWorld(510);
                figure512_ = addFigure<CSpStaticSet>(*world_, 512, 225, 130);
                figure511_ = addFigure<CSpStaticSet>(*world_, 511, 160, 330);
                words_ = addFigure<CSpWords>(*world_, 513, 225, 131);
                figure511_->SetState(kFigureShow, 1);
                Invalidate();
                deadline_ = clock + 50;
                state_ = 2;
            }
            break;
        case 2:
            if (WaitOver()) {
                words_->SetState(kFigureShow, 0);
                figure512_->SetState(kFigureShow, 1);
                extension_ = 1;
                state_ = 3;
            }
            break;
        case 3:
            if (WaitOver()) {
                // Read before NextWords moves the words on, so the tests are about the sentence
                // whose time has just ended. Sentences 0 and 1 stay in this state; 2 adds the two
                // answer buttons and moves on.
                const int sentence = std::abs(words_->sequence);
                NextWords(words_);
                extension_ = 1;
                if (sentence == 0) figure511_->SetState(kFigurePlay, 2);
                else if (sentence == 1) figure511_->SetState(kFigurePlay, 3);
                else if (sentence >= 2) {
                    figure511_->SetState(kFigurePlay, 4);
                    yesButton_ = addFigure<CSpButton>(*world_, 515, 360, 247);
                    noButton_ = addFigure<CSpButton>(*world_, 516, 360, 310);
                    state_ = 4;
                }
            }
            break;
        case 4:
            if (WaitOver()) {
                const int sentence = std::abs(words_->sequence);
                NextWords(words_);
                extension_ = 1;
                skip_ = false;
                if (sentence == 3) figure511_->SetState(kFigurePlay, 3);
                else if (sentence >= 4) {
                    // The 300 of extension_ is added at the end of this same Step, so the question
                    // stays open until clock + 1680: asked at 5000, it runs out after 6680.
                    deadline_ = clock + 1380;
                    yesButton_->SetState(kFigureShow, 0);
                    noButton_->SetState(kFigureShow, 0);
                    figure511_->SetState(kFigurePlay, 4);
                    state_ = 6;
                }
            }
            break;
        case 6:
            if (WaitOver()) {
                // A button can still be held when the wait runs out. If pressed_ kept 515 or 516
                // once the buttons are gone, MouseUp would find no button and return before
                // clearing it, and MouseDown would then ignore the play button.
                pressed_ = 0;
                noButton_->Hide();
                yesButton_->Hide();
                // yes_ is set only by a release over the yes button, so giving no answer in time
                // counts as no.
                if (yes_) {
                    StartTutorial();
                    state_ = 7;
                } else {
                    words_->SetState(kFigurePlay, 6);
                    extension_ = 1;
                    figure511_->SetState(kFigurePlay, 5);
                    state_ = 8;
                    DrawWorld();
                }
                // Removed only now: they were hidden above and both branches have drawn the world
                // since, so they are already off the picture.
                world_->Remove(std::exchange(noButton_, nullptr));
                world_->Remove(std::exchange(yesButton_, nullptr));
            }
            break;
        case 7:
            // The end of the lesson sets the same words, figure and wait as the answer no, so both
            // ways go on alike in state 8.
            if (Tutorial()) {
                skip_ = false;
                words_->Show();
                words_->SetState(kFigurePlay, 6);
                extension_ = 1;
                figure511_->SetState(kFigurePlay, 5);
                state_ = 8;
                calculator_.reset();
                generator_.reset();
                Invalidate();
            }
            break;
        case 8:
            if (WaitOver()) {
                const int sentence = std::abs(words_->sequence);
                NextWords(words_);
                extension_ = 1;
                if (sentence >= 6) {
                    figure511_->SetState(kFigurePlay, 6);
                    state_ = 9;
                }
            }
            break;
        case 9:
            if (WaitOver()) {
                const int sentence = std::abs(words_->sequence);
                NextWords(words_);
                extension_ = 1;
                if (sentence == 8) figure511_->SetState(kFigurePlay, 7);
                else if (sentence >= 9) {
                    playButton_ = addFigure<CSpButton>(*world_, 517, 390, 310);
                    playButton_->SetState(kFigureShow, 0);
                    figure511_->SetState(kFigurePlay, 6);
                    play_ = false;
                    state_ = 10;
                }
            }
            break;
        case 10:
            if (WaitOver()) {
                figure512_->SetState(kFigureHide, 0);
                words_->SetState(kFigureHide, 0);
                figure511_->SetState(kFigureHide, 0);
                skip_ = false;
                deadline_ = clock + 1380;
                state_ = 11;
            }
            break;
        case 11:
            if (WaitOver()) state_ = 12;
            break;
        case 12:
            if (!play_) {
                // left_ keeps the message from being posted again on every further tick, or a
                // second time after Escape.
                if (!left_) PostMessage(program().mainWindow, WM_CHANGESCENE, kSceneTitle, kTitleScene);
                left_ = true;
            } else if (playButton_) {
                SetWaitCursor();
                // Clearing the pointer before the dialog opens makes this branch run once: a tick
                // that comes in while the dialog is up finds no button.
                world_->Remove(std::exchange(playButton_, nullptr));
                pressed_ = 0;
                // After OK the destructor must leave the grade alone, since putting the old one
                // back would overwrite the grade in the new game's record.
                if (RunDialog(kNewGameDialog, LOGINDLGPROC) == IDOK) restoreGrade_ = false;
                else PostMessage(program().mainWindow, WM_CHANGESCENE, kSceneTitle, kTitleScene);
                SetWaitCursor();
                left_ = true;
            }
            break;
        default:
            break;
    }
    if (!world_) return;
    DrawWorld();
    // The extension is added to the old deadline, not to the present time. With a deadline of
    // 1000, a skip at 700 gives 1300, so the next wait can last 600.
    if (extension_ == 1) deadline_ += 300;
    else if (extension_ == 2) deadline_ += 480;
    extension_ = 0;
}

void CIntroPane::TutorialGrade() {
    if (CFrimGame* g = program().game.get()) g->gradeLevel = kTutorialGrade;
    LoadGradeTables(kTutorialGrade);
    restoreGrade_ = true;
}

void CIntroPane::StartTutorial() {
    TutorialGrade();
    yes_ = false;
    words_->Hide();
    figure512_->Hide();
    figure511_->SetState(kFigurePlay, 3);
    words_->SetState(kFigureIdle, std::abs(words_->sequence));
    DrawWorld();
    generator_ = std::make_unique<TProblemGenerator>(kTutorialGradeIndex);
    calculator_ = std::make_unique<CFrimbulatorPane>(owner, generator_.get(), gDataLib, 15, 100);
    // Neither key list above contains N, so this shuts out the player's keys while the lesson
    // makes its own presses.
    calculator_->SetAllowedKeys("N");
    tutorialStep_ = 0;
}

// Presses a key for the lesson even when the player may not. If the list lacks the key, the limit
// is lifted and stays lifted, so a caller that wants it back calls Allow afterwards: with "N" in
// force, pressing T leaves the list empty, which sets no limit.
void CIntroPane::Press(int index) {
    if (!calculator_) return;
    const std::string& allowed = calculator_->allowedKeys();
    if (!allowed.empty() && allowed.find(calculator_->keyAt(index)) == std::string::npos)
        calculator_->SetAllowedKeys("");
    calculator_->PressKey(index);
}

void CIntroPane::Allow(const std::string& keys) {
    if (calculator_) calculator_->SetAllowedKeys(keys);
}

// Moves the lesson on by one step once the wait is over. The step number has already grown when
// the caller's own work runs, and the end of this Step puts the deadline 480 later.
bool CIntroPane::NextTutorialWords() {
    if (!WaitOver()) return false;
    NextWords(tutorialWords_);
    extension_ = 2;
    ++tutorialStep_;
    return true;
}

int CIntroPane::TakeOutcome() {
    const int word = calculator_ ? calculator_->resultWord() : 8;
    const int outcome = word == 0 ? 0 : (word == 1 || word == 2) ? 1 : -1;
    if (outcome >= 0) {
        skip_ = false;
        // Writing 8, which maps to -1, makes one result count once; otherwise the next tick would
        // take it again.
        calculator_->SetResultWord(8);
    }
    return outcome;
}

// Does one tick of the lesson; true means it is over or there is no calculator. The steps run from
// 0 to 4, branch through 5 and 6 by the answer, meet at 99 and go on from 8 to 15.
bool CIntroPane::Tutorial() {
    if (!calculator_) return true;
    calculator_->Step();
    const int32_t clock = GameClock();
    switch (tutorialStep_) {
        case 0:
            figure512_->SetState(kFigureShow, 1);
            tutorialWords_ = addFigure<CSpWords>(*world_, 518, 225, 131);
            pointerFigure_ = addFigure<CSpStaticSet>(*world_, 540, 290, 310);
            tutorialWords_->SetState(kFigureShow, 0);
            // The first wait sets its deadline outright: 797 from now, or 1277 when soundFlag is
            // 0.
            deadline_ = clock + 797 + (gConfig && !gConfig->soundFlag ? 480 : 0);
            figure511_->SetState(kFigurePlay, 4);
            calculator_->BlinkKeyT(true);
            tutorialStep_ = 1;
            break;
        case 1:
            if (NextTutorialWords()) {
                Press(kKeyT);
                Allow("N");
                calculator_->BlinkKeyT(false);
            }
            break;
        case 2:
            if (NextTutorialWords()) {
                for (int k : {kKey3, kKeyPlus, kKey3, kKeyT}) Press(k);
                Allow("N");
            }
            break;
        case 3:
            if (NextTutorialWords()) {
                // T and C are both in this list, so the two presses below leave it in force and
                // the player can then answer. With the extension of 480 the time runs to clock +
                // 1860.
                Allow(allKeys());
                Press(kKeyT);
                deadline_ = clock + 1380;
                Press(kKeyC);
                pointerFigure_->SetState(kFigureShow, 1);
            }
            break;
        case 4:
            // Waits for the player's answer. Running out of time goes straight to 99, result 0
            // goes on to step 5, result 1 opens a second try in step 6, and -1 keeps waiting.
            if (WaitOver()) {
                if (answered_) answered_ = false;
                else {
                    calculator_->Reset();
                    Press(kKeyC);
                }
                tutorialStep_ = 99;
                break;
            }
            switch (TakeOutcome()) {
                case 0:
                    Allow("N");
                    answered_ = true;
                    tutorialStep_ = 5;
                    extension_ = 2;
                    tutorialWords_->SetState(kFigurePlay, 4);
                    break;
                case 1:
                    answered_ = true;
                    calculator_->Reset();
                    Press(kKeyC);
                    // No Allow is needed here: C and T are in the list set in step 3, so the keys
                    // stay open for the second try.
                    Press(kKeyT);
                    figure511_->SetState(kFigurePlay, 3);
                    deadline_ = clock + 1380;
                    extension_ = 2;
                    tutorialStep_ = 6;
                    tutorialWords_->SetState(kFigurePlay, 5);
                    break;
                default:
                    answered_ = false;
                    break;
            }
            break;
        case 5:
            pointerFigure_->Hide();
            if (WaitOver()) tutorialStep_ = 99;
            break;
        case 6:
            if (WaitOver()) {
                if (answered_) answered_ = false;
                else {
                    calculator_->Reset();
                    Press(kKeyC);
                }
                Allow("N");
                tutorialStep_ = 5;
                tutorialWords_->SetState(kFigurePlay, 6);
                extension_ = 2;
                break;
            }
            switch (TakeOutcome()) {
                case 0:
                    tutorialStep_ = 5;
                    tutorialWords_->SetState(kFigurePlay, 4);
                    extension_ = 2;
                    break;
                case 1:
                    Allow("N");
                    figure511_->SetState(kFigurePlay, 3);
                    tutorialStep_ = 5;
                    tutorialWords_->SetState(kFigurePlay, 6);
                    extension_ = 2;
                    break;
                default:
                    break;
            }
            break;
        case 99:
            // Lasts one tick. It brings the ways out of steps 4 and 5 together, clears the
            // calculator and a pending skip, and returns to the counted steps at 8.
            figure511_->SetState(kFigurePlay, 4);
            pointerFigure_->Hide();
            skip_ = false;
            extension_ = 2;
            calculator_->Reset();
            tutorialWords_->SetState(kFigurePlay, 7);
            Press(kKeyC);
            Allow("N");
            calculator_->Speak(2601);
            tutorialStep_ = 8;
            break;
        case 8:
            if (NextTutorialWords()) {
                Press(kKeyP);
                Allow("N");
            }
            break;
        case 9:
            if (NextTutorialWords()) {
                figure511_->SetState(kFigurePlay, 3);
                Press(kKeyEquals);
                Allow("N");
                calculator_->Reset();
                calculator_->FlashGauge(true);
            }
            break;
        case 10:
            if (NextTutorialWords()) {
                calculator_->FlashGauge(false);
                calculator_->BlinkKeyE(true);
            }
            break;
        case 11:
            if (NextTutorialWords()) {
                TutorialGrade();
                Press(kKeyE);
                Allow(digitKeys());
                pointerFigure_->SetState(kFigureShow, 2);
                deadline_ = clock + 1380;
                calculator_->BlinkKeyE(false);
            }
            break;
        case 12:
        case 13:
        case 14:
            // Three rounds of practice, one for each step number, each ended by = or by its time
            // running out. Steps 12 and 13 open another round that lasts until clock + 1860; step
            // 14 closes the practice.
            if (WaitOver() || calculator_->LastKey() == '=') {
                if (tutorialStep_ == 14) {
                    calculator_->Reset();
                    pointerFigure_->Hide();
                    NextWords(tutorialWords_);
                    extension_ = 2;
                    tutorialStep_ = 15;
                    skip_ = false;
                    TutorialGrade();
                    break;
                }
                // E is not in digitKeys, so the first press lifts the limit and the second finds
                // none; Allow then sets it again.
                Press(kKeyE);
                Press(kKeyE);
                Allow(digitKeys());
                if (tutorialStep_ == 12) NextWords(tutorialWords_);
                extension_ = 2;
                deadline_ = clock + 1380;
                ++tutorialStep_;
            }
            break;
        case 15:
            if (WaitOver()) {
                skip_ = false;
                tutorialWords_->Hide();
                DrawWorld();
                world_->Remove(std::exchange(tutorialWords_, nullptr));
                world_->Remove(std::exchange(pointerFigure_, nullptr));
                tutorialStep_ = 0;
                Invalidate();
                return true;
            }
            break;
        default:
            break;
    }
    return false;
}

void CIntroPane::MouseDown(int y, int x) {
    if (calculator_ && x >= 399 && x <= 511 && y >= 0 && y <= 363) {
        // The calculator counts x from its own left edge: 420 here is 21 there.
        calculator_->MouseDown(y, x - 399);
        return;
    }
    if (pressed_) return;
    auto press = [&](CSpButton* b) {
        if (!b || !b->ContainsPoint(x, y)) return false;
        pressed_ = b->id();
        b->SetState(kFigurePlay, 1);
        return true;
    };
    if (state_ == 6) press(yesButton_) || press(noButton_);
    else if (state_ == 11) press(playButton_);
}

void CIntroPane::MouseUp(int y, int x) {
    // A release on this figure while it is visible is swallowed: it neither skips nor reaches the
    // calculator.
    if (pointerFigure_ && pointerFigure_->visible && pointerFigure_->ContainsPoint(x, y)) return;
    if (calculator_ && x >= 399 && x <= 511 && y >= 0 && y <= 363) calculator_->MouseUp(y, x - 399);
    CSpButton* b = pressedButton();
    if (!b) {
        // A click with no button held asks for a skip, which the current state uses up on a later
        // tick.
        if (program().timer && program().timer->running()) skip_ = true;
        return;
    }
    const bool over = b->ContainsPoint(x, y);
    b->SetState(kFigurePlay, 0);
    // Yes and no both end the wait even when released off the button, and a release off yes leaves
    // yes_ false, so it counts as no. The play button differs: released off it, the wait goes on
    // and it can be pressed again.
    if (b == yesButton_) {
        if (over) {
            PaintAll();
            yes_ = true;
        }
        skip_ = true;
    } else if (b == noButton_) {
        skip_ = true;
    } else if (b == playButton_ && over) {
        play_ = true;
        skip_ = true;
        PaintAll();
        SetWaitCursor();
    }
    pressed_ = 0;
}

void CIntroPane::Key(int key) {
    if (calculator_) calculator_->Key(key);
    if (key == 27) {
        if (!left_) PostMessage(program().mainWindow, WM_CHANGESCENE, kSceneTitle, kTitleScene);
        left_ = true;
        SetWaitCursor();
    } else if (key == 32 && (tutorialStep_ < 4 || tutorialStep_ > 7)) {
        skip_ = true;
    }
}

CIntroScn::CIntroScn(int16_t id) : CModule(id), pane_(std::make_unique<CIntroPane>(this)) {}

CIntroScn::~CIntroScn() { pane_.reset(); }

void CIntroScn::Tick() {
    if (program().timer && program().timer->running()) pane_->Step();
}

void CIntroScn::Message(int code, int argument) {
    if (code == 4) pane_->Key(argument);
}

}  // namespace frimble
