/*
 * Runs one level from construction to teardown. The scene builds the calculator, map and play
 * field, and its Tick then drives them: it starts a pending encounter or steps the play field,
 * then steps the calculator, an open chamber and the status bar, and last looks for the end of the
 * game. Mouse clicks reach the play field and keys come in through Message; both end as a walking
 * target for the dog or as calculator input. The calculator and the figures call back into the
 * scene, which changes or drops the running encounter. While a chamber is open the play field is
 * deactivated and not stepped, and the game record carries progress between levels.
 */
#include "math/level.h"

#include <algorithm>

#include "math/config.h"
#include "math/dialogs.h"
#include "math/encounters.h"
#include "math/levelmap.h"
#include "math/panes.h"
#include "math/problems.h"
#include "math/qbllib.h"
#include "math/scenes.h"
#include "math/sound.h"
#include "math/spriteworld.h"

namespace frimble {

using namespace win16;

namespace {

// Set by the scene's constructor and cleared by its destructor, so it is null when no level
// exists. It does not own the scene.
CWrldScn* gLevel = nullptr;

constexpr int kPaneX = 4, kPaneY = 3, kPaneWidth = 392, kPaneHeight = 310;

CFrimGame* game() { return program().game.get(); }
int32_t gameClock() { return program().timer ? program().timer->clock() : 0; }
// Without a timer the clock counts as running, so the level still ticks and clicks are not taken
// for a request to resume.
bool clockRunning() { return !program().timer || program().timer->running(); }

// The plain colour of a level in the faster-graphics mode.
uint8_t blandColour(int level) {
    // The colours mirror around level 4: levels 1 and 7 share one, as do 2 and 6, and 3 and 5.
    // Other values, such as 8, get the default.
    switch (level) {
        case 1: case 7: return 126;
        case 2: case 6: return 85;
        case 3: case 5: return 27;
        case 4: return 100;
        default: return 161;
    }
}

}  // namespace

CWrldScn* CurrentLevel() { return gLevel; }

void RegisterLevelClasses(HINSTANCE instance) { RegisterPaneClass(instance, "ANIMWINDOW", program().paneCursor); }

// ---- the play field ----

CAnimPane::CAnimPane(CWrldScn& scene) : CPane(&scene, {0, 0, kPaneWidth, kPaneHeight}), scene_(scene) {
    CreatePaneWindow("ANIMWINDOW", kPaneX, kPaneY, kPaneWidth, kPaneHeight, WS_CHILD,
                     "Couldn't create the animation window");
}

CAnimPane::~CAnimPane() {
    // The world holds a raw pointer to the backdrop, so it goes first.
    world_.reset();
    backdrop_.reset();
}

// Order matters here: the world needs its map and the dog before the map is populated, and
// Activate comes last to attach the backdrop. The dog's start comes from the SPOS resource for the
// current level, or for level 1 without a game record.
void CAnimPane::Build(CWorldMap& map) {
    CFrimGame* g = game();
    const int level = g ? g->level : 1;
    CRsrc spos(makeTag("SPOS"), 1);
    LoadOrDie(spos);
    const StartPosition start = ReadStartPosition(spos.loaded() ? spos.data() : nullptr, spos.storedSize(), level);
    active = true;
    mouseHeld = false;
    world_ = std::make_unique<CSpriteWorld>(window, CelRect{0, 0, 512, 448}, CelRect{0, 0, kPaneWidth, kPaneHeight});
    world_->SetMap(&map);
    auto* dog = static_cast<CSpDog*>(world_->Add(new CSpDog, nullptr, start.x, start.y, false, kDogKind));
    // dog_ is set once the world has accepted the sprite. After a failed load it stays null, which
    // Step and MouseDown test before they use it.
    if (dog && dog->added) {
        dog_ = dog;
        dog_->Show();
        world_->SetTracked(dog_);
        world_->CenterOn(dog_->x, dog_->y);
    } else {
        world_->Remove(dog);
        FatalAppExit(0, "Couldn't load the dog's pictures.");
        return;
    }
    if (g) map.Populate(*g);
    Activate();
}

// Counterpart of Deactivate, also used by Build for the first start. It brings the work buffer
// back before choosing a backdrop, because the picture backdrop is made from the buffer's
// rectangle. BlandMode is read again here, so a changed setting shows up when a chamber closes.
void CAnimPane::Activate() {
    active = true;
    if (!world_) return;
    world_->RestoreWorkBuffer();
    const CFrimGame* g = game();
    if (BlandMode()) {
        backdrop_ = std::make_unique<CBlandBk>(blandColour(g ? g->level : 1));
    } else {
        CelRect buffer = world_->buffer();
        backdrop_ = std::make_unique<CCellBG>(static_cast<int16_t>(scene_.mapId() + 1), buffer);
    }
    world_->SetBackdrop(backdrop_.get());
    Invalidate();
}

void CAnimPane::Deactivate() {
    active = false;
    if (!world_) return;
    // The world must let go of the backdrop before it is destroyed. The work buffer is then given
    // up until Activate restores it.
    world_->SetBackdrop(nullptr);
    backdrop_.reset();
    world_->ReleaseWorkBuffer();
}

void CAnimPane::Step() {
    if (!active || !world_ || !dog_) return;
    // Creatures are steered by the dog's position before this step gives it a new target.
    if (CEncounter* e = scene_.encounter()) e->SteerAll(dog_->x, dog_->y);
    // A window that lost the mouse (a box opened, another program took it)
    // never sees the release.
    if (mouseHeld && GetCapture() != window) mouseHeld = false;
    const CFrimGame* g = game();
    if (mouseHeld && scene_.CalculatorState() != 4 && g && g->lives > 0) {
        const CelRect& view = world_->view();
        const CelRect& screen = world_->screen();
        // The target is worked out afresh each step, so a held mouse keeps leading the dog even
        // when the view scrolls under a pointer at rest. Window to world is pointer plus view
        // minus screen: with view.left 200, screen.left 0 and pointerX 50, the target x is 250.
        dog_->SetTarget(pointerX + view.left - screen.left, pointerY + view.top - screen.top);
    }
    if (BlandMode()) world_->DrawFast(nullptr, true, true);
    else world_->Draw(nullptr, true, true);
}

void CAnimPane::MouseDown(int py, int px) {
    if (scene_.puzzleOpen() || !world_ || !dog_) return;
    // A click during a pause resumes the game and does nothing else, so the dog does not walk off
    // to where the player clicked.
    if (!clockRunning()) {
        ResumeGame();
        return;
    }
    pointerX = px;
    pointerY = py;
    const CelRect& view = world_->view();
    const CelRect& screen = world_->screen();
    const int wx = px + view.left - screen.left, wy = py + view.top - screen.top;
    // The dog gets the click first; if it takes it, no walk starts. Coordinates go in as y, x here
    // but as x, y to SetTarget.
    if (dog_->Click(wy, wx, 0)) return;
    if (px < screen.left || px >= screen.right || py < screen.top || py >= screen.bottom) return;
    const int state = scene_.CalculatorState();
    // State 3 brings up the reminder but does not stop the walk. State 4, a missing game record or
    // no lives left does.
    if (state == 3 && scene_.Calculator()) scene_.Calculator()->ShowMustEnter();
    const CFrimGame* g = game();
    if (state == 4 || !g || g->lives == 0) return;
    dog_->SetTarget(wx, wy);
    mouseHeld = true;
}

void CAnimPane::MouseUp(int py, int px) {
    pointerX = px;
    pointerY = py;
    mouseHeld = false;
}

void CAnimPane::Paint() {
    if (scene_.puzzleOpen() || !world_ || !program().palette) return;
    HDC dc = GetDC(window);
    // Blackens slightly more than the pane, 396 by 314, and then draws with a rectangle larger
    // than the 512 by 448 world, so the whole view is redrawn and not just what changed.
    RECT r{0, 0, kPaneWidth + 4, kPaneHeight + 4};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(window, dc);
    const CelRect all{0, 0, 512, 512};
    world_->Draw(&all, false, true);
}

void CAnimPane::Invalidate() {
    if (!window || !world_) return;
    const CelRect& s = world_->screen();
    RECT r{s.left, s.top, s.right, s.bottom};
    // FALSE leaves the background unerased, which avoids a flash before the repaint.
    InvalidateRect(window, &r, FALSE);
}

// ---- the level scene ----

CWrldScn::CWrldScn(int16_t mapId) : CModule(mapId) {
    // Both globals are set before the map is populated, so code run during the build can already
    // reach this level.
    gLevel = this;
    gLevelEvents = this;
    CFrimGame* g = game();
    music_ = std::make_unique<CMusic>(mapId);
    music_->Play(true);
    const int grade = g ? g->gradeLevel : 300;
    // Turns the grade into a table index from 0 to 59: grade 300 gives 300 / 10 - 10 = 20, grade
    // 100 gives 0, and anything from 690 up stays at 59.
    generator_ = std::make_unique<TProblemGenerator>(std::clamp(grade / 10 - 10, 0, 59));
    calculator_ = std::make_unique<CFrimbulatorPane>(this, generator_.get(), gDataLib, g ? g->calcEnergy : 15,
                                                     g ? g->calcCountdownLimit : 100, this);
    status_ = std::make_unique<CInfoPane>(this);
    map_ = std::make_unique<CWorldMap>(mapId);
    if (map_->ok()) {
        playField_ = std::make_unique<CAnimPane>(*this);
        playField_->Build(*map_);
    } else {
        FatalAppExit(0, map_->error().c_str());
    }
    // Everything below writes to the game record. Without one the level still stands, using the
    // default grade and calculator values above.
    if (!g) return;
    g->chamberStages.fill(0);
    if (g->level == 1) PostMessage(program().mainWindow, WM_SCENETEXT, 0, 2301);
    else g->encounterGate = g->highestLevel;
    g->encountersArmed = 1;
    // A loaded level starts without the encounter it was saved with.
    g->encounterActive = 0;
    g->encounterPending = 0;
    // Stamps the present clock, so time spent before this level does not count as time since its
    // last encounter.
    g->lastEncounterClock = gameClock();
    g->lastEncounterFrame = 0;
}

CWrldScn::~CWrldScn() {
    // Cleared only if it still points here, so a level that has registered itself in the meantime
    // keeps its place. The same holds for gLevel below.
    if (gLevelEvents == this) gLevelEvents = nullptr;
    if (program().timer) program().timer->view.haveWorld = false;
    // Users go before what they use: the chamber and calculator hold the generator's raw pointer,
    // and the encounter was built on the play field's world. The calculator must outlive the lines
    // that copy its energy and countdown limit into the record for the next level.
    puzzle_.reset();
    status_.reset();
    encounter_.reset();
    playField_.reset();
    map_.reset();
    if (CFrimGame* g = game(); g && calculator_) {
        // Energy(0) reads the level without changing it; AddEnergy calls the same method with an
        // amount.
        g->calcEnergy = calculator_->Energy(0);
        g->calcCountdownLimit = calculator_->CountdownLimit();
    }
    calculator_.reset();
    generator_.reset();
    if (music_) music_->Stop();
    music_.reset();
    if (gLevel == this) gLevel = nullptr;
}

// Clears the saved fields first, so figures that are gone leave no old positions behind. Positions
// are packed into one number, and entries beyond an array's size are dropped.
void CWrldScn::KeepState(CFrimGame& g) {
    g.biscuitCount = g.stuckCount = g.savedCreatureCount = g.savedGroupCount = 0;
    g.biscuitPositions = {};
    g.crystalPositions = {};
    g.stuckPositions = {};
    g.creaturePositions = {};
    g.groupCelSet = g.groupSize = g.groupValue = {};
    g.dogPosition = g.goalItemPosition = g.wandererPosition = 0;
    g.frimbulateFlag = static_cast<int16_t>(CalculatorState() == 2);
    if (CSpDog* dog = playField_ ? playField_->dog() : nullptr) g.dogPosition = PackPosition(dog->x, dog->y);
    if (!map_) return;
    size_t crystals = 0;
    for (int i = 0; i < kMapObjects; ++i) {
        const CSprite* o = map_->object(i);
        // Objects already marked for removal are skipped, or a load would bring them back.
        if (!o || o->removeMe) continue;
        const int32_t at = PackPosition(o->x, o->y);
        const int k = o->id();
        if (k == kBiscuitKind && g.biscuitCount < static_cast<int>(g.biscuitPositions.size()))
            g.biscuitPositions[static_cast<size_t>(g.biscuitCount++)] = at;
        else if (k == kCrystalKind && crystals < g.crystalPositions.size())
            g.crystalPositions[crystals++] = at;
        else if (IsStuckKind(k) && g.stuckCount < static_cast<int>(g.stuckPositions.size()))
            g.stuckPositions[static_cast<size_t>(g.stuckCount++)] = at;
        else if (k == map_->id() + 522 || k == map_->id() + 523)
            g.goalItemPosition = at;
    }
    if (const CSprite* w = map_->wanderer()) g.wandererPosition = PackPosition(w->x, w->y);
    if (!encounter_) return;
    for (int i = 0; i < encounter_->groupCount(); ++i) {
        const CFrimGrp* group = encounter_->group(i);
        if (!group) continue;
        const auto n = static_cast<size_t>(g.savedGroupCount++);
        g.groupCelSet[n] = static_cast<int16_t>(group->kind());
        g.groupSize[n] = static_cast<int16_t>(group->count());
        g.groupValue[n] = static_cast<int16_t>(group->formation());
        // Creatures are counted from 1. Their positions go into one flat list in group order, and
        // groupSize tells where to split it: sizes 2 and 3 mean entries 0 and 1 belong to the
        // first group and 2 to 4 to the second.
        for (int j = 1; j <= group->count(); ++j) {
            const CSprite* c = group->creature(j);
            if (c && g.savedCreatureCount < static_cast<int>(g.creaturePositions.size()))
                g.creaturePositions[static_cast<size_t>(g.savedCreatureCount++)] = PackPosition(c->x, c->y);
        }
    }
}

void CWrldScn::StartEncounter() {
    CSpDog* dog = playField_ ? playField_->dog() : nullptr;
    if (!dog || !playField_->world()) return;
    dog->Alert();
    // Draws a step with the alerted dog before the creatures are added. Tick does not step the
    // play field itself on this path.
    playField_->Step();
    CFrimGame* g = game();
    encounter_ = std::make_unique<CEncounter>(*playField_->world(), playField_->world()->view());
    int operation = 1;
    const int n = encounter_->Populate(*generator_, g ? g->level : 1, g ? g->highestLevel : 1, operation);
    // No creatures means no encounter: the object is dropped, so that encounter_ being set can
    // stand for a running one, and the calculator keeps its operation.
    if (n <= 0) {
        encounter_.reset();
        return;
    }
    calculator_->SetOperation(operation);
}

void CWrldScn::Tick() {
    if (!clockRunning()) return;
    CFrimGame* g = game();
    if (program().timer && playField_ && playField_->world()) {
        EncounterView& v = program().timer->view;
        v.calculatorState = CalculatorState();
        v.haveWorld = true;
        v.worldFrames = playField_->world()->frameCount();
    }
    if (!puzzleOpen_ && playField_) {
        const bool pending = g && g->encounterPending;
        // The request is used up even if it cannot be met. One that arrives during an encounter or
        // in calculator state 3 is dropped, not postponed.
        if (g) g->encounterPending = 0;
        if (pending && !encounter_ && CalculatorState() != 3) StartEncounter();
        else playField_->Step();
        if ((scrollX_ || scrollY_) && playField_->dog()) {
            if (CalculatorState() == 3) calculator_->ShowMustEnter();
            if (CalculatorState() != 4 && g && g->lives > 0) {
                CSpDog* dog = playField_->dog();
                // The target is set 16 units ahead of the dog again each tick, so it walks while
                // an arrow is held. Two arrows on different axes give a diagonal.
                dog->SetTarget(dog->x + scrollX_, dog->y + scrollY_);
            }
        }
    }
    if (calculator_) calculator_->Step();
    if (puzzle_) puzzle_->Step();
    if (status_) status_->Step();
    if (g && g->lifeSoundDue) {
        g->lifeSoundDue = false;
        PlaySound(1100, 11);
    }
    CheckGameEnd();
}

// The game ends when the last life is lost (once the dog has shown it) and
// when the finale is over: the score is offered to the heroes first.
void CWrldScn::CheckGameEnd() {
    CFrimGame* g = game();
    CSpDog* dog = playField_ ? playField_->dog() : nullptr;
    // Scene changes are posted, so ticks can still arrive before the change happens. ended_ keeps
    // the score from being recorded twice.
    if (ended_ || !g || !dog) return;
    const int seq = std::abs(dog->sequence);
    if (g->lives <= 0) {
        // Waits while sequence 31 or 35 plays, in either sign, or while 35 is next in the queue.
        if (seq == 31 || seq == 35 || dog->queue[0] == 35) return;
        ended_ = true;
        RecordHiScore();
        PostMessage(program().mainWindow, WM_CHANGESCENE, kSceneTitle, kTitleScene);
        return;
    }
    if (g->highestLevel >= 9 && map_ && !map_->villain()) {
        // The finale counts as over once sequence 34 has been seen and has then stopped. Without
        // sawFinale_, the ticks before it begins would look the same as those after it.
        if (seq == 34) {
            sawFinale_ = true;
            return;
        }
        if (!sawFinale_) return;
        // Zoruviz's last words are heard out before the heroes' list.
        if (calculator_ && calculator_->speaking()) return;
        ended_ = true;
        RecordHiScore();
        PostMessage(program().mainWindow, WM_CHANGESCENE, kSceneHiScores, kHiScoreScene);
    }
}

void CWrldScn::Message(int code, int argument) {
    switch (code) {
        case kLevelResume:
            if (!clockRunning()) {
                ResumeGame();
            } else if (!puzzleOpen_) {
                // When the game is not paused, this message just lets go of held input, so the dog
                // does not keep walking for a release that was missed.
                if (playField_) playField_->mouseHeld = false;
                scrollX_ = scrollY_ = 0;
            }
            return;
        case kLevelKeyDown:
            if (!clockRunning()) {
                ResumeGame();
                return;
            }
            if (!puzzleOpen_) {
                switch (argument) {
                    case 37: scrollX_ = -16; return;
                    case 38: scrollY_ = -16; return;
                    case 39: scrollX_ = 16; return;
                    case 40: scrollY_ = 16; return;
                    case 'P':
                    case 'p':
                        PauseGame();
                        return;
                    default:
                        break;
                }
            }
            // Takes keys not handled above. With a chamber open that includes the arrows and P, so
            // P does not pause there.
            if (calculator_) calculator_->Key(argument);
            return;
        case kLevelKeyUp:
            if (puzzleOpen_) return;
            if (argument == 38 || argument == 40) scrollY_ = 0;
            if (argument == 37 || argument == 39) scrollX_ = 0;
            return;
        case kOpenChamber:
            OpenChamber(argument);
            return;
        case kCloseChamber:
            CloseChamber();
            return;
        case kLevelText:
            if (calculator_) calculator_->Speak(static_cast<int16_t>(argument));
            return;
        default:
            return;
    }
}

void CWrldScn::OpenChamber(int chamber) {
    if (puzzleOpen_ || !playField_ || chamber < 1 || chamber > 3) return;
    playField_->mouseHeld = false;
    playField_->Deactivate();
    puzzleOpen_ = true;
    chamber_ = chamber;
    calculator_->PopQuiz(true);
    // Key releases are ignored while a chamber is open, so an arrow held on entry would otherwise
    // keep the dog walking after it closes.
    scrollX_ = scrollY_ = 0;
    puzzle_ = std::make_unique<CPuzzlePane>(this, this, generator_.get(), chamber);
}

void CWrldScn::CloseChamber() {
    if (!puzzleOpen_ || !playField_) return;
    puzzleOpen_ = false;
    chamber_ = 0;
    puzzle_.reset();
    calculator_->PopQuiz(false);
    playField_->Activate();
    CSpDog* dog = playField_->dog();
    CFrimGame* g = game();
    if (!dog) return;
    // Finishing the third chamber on level 8 starts the finale. Raising highestLevel to 9 arms the
    // finale test in CheckGameEnd, which stays quiet as long as the map has its villain, so the
    // villain is added in the same call.
    if (g && g->level == 8 && g->chamberStages[2] >= 3) {
        g->encountersArmed = 0;
        g->highestLevel = 9;
        map_->ClearFinalProps();
        map_->AddVillain();
        dog->MoveBy(0, -64);
        dog->SetTarget(dog->x + 32, dog->y);
        playField_->world()->SetMargins(108, BlandMode() ? 122 : 202, 108, 15);
        PlaySound(1101, 14);
    } else {
        // Walks the dog 48 units down, away from where it entered.
        dog->SetTarget(dog->x, dog->y + 48);
    }
    playField_->Invalidate();
    dog->hidden = false;
}

// Marks the beams for removal instead of deleting them, since the world holds them. The pointers
// are nulled, so a second call does nothing.
void CWrldScn::RemoveBeams() {
    // The last shown goes first.
    for (CSpSafe** b : {&beamB_, &beamA_}) {
        if (*b) {
            (*b)->Hide();
            (*b)->removeMe = true;
        }
        *b = nullptr;
    }
}

void CWrldScn::Catch() {
    // The encounter is dropped below, so a second catch ends here and one encounter costs at most
    // one life.
    if (!encounter_) return;
    RemoveBeams();
    CFrimGame* g = game();
    if (g) g->LoseLife();
    if (CSpDog* dog = playField_ ? playField_->dog() : nullptr) dog->Hurt();
    encounter_->DismissAll();
    PlaySound(1027, 10);
    encounter_.reset();
    if (calculator_) calculator_->Reset();
}

void CWrldScn::PlaceReward(bool goal) {
    CSpDog* dog = playField_ ? playField_->dog() : nullptr;
    if (!dog || !map_) return;
    map_->PlaceReward(dog->x - 64, dog->y + 80, goal);
}

void CWrldScn::EndEncounter() {
    if (!encounter_) return;
    // Passing the full count clears the whole encounter, whereas Catch dismisses the creatures
    // instead.
    encounter_->Frimbulate(encounter_->TotalCount());
    encounter_.reset();
}

bool CWrldScn::HasCreatures() { return encounter_ && encounter_->TotalCount() > 0; }
// Gives the total number of creatures, the same as CreatureCount, and not the number of groups.
int CWrldScn::GroupNumber() { return encounter_ ? encounter_->TotalCount() : 0; }
int CWrldScn::CreatureCount() { return encounter_ ? encounter_->TotalCount() : 0; }

void CWrldScn::ShowBeams(bool on) {
    // Old beams go first, so showing twice does not leave an extra pair behind. With on false this
    // is all that happens.
    RemoveBeams();
    CSpDog* dog = playField_ ? playField_->dog() : nullptr;
    if (!on || !dog || !playField_->world()) return;
    dog->Freeze();
    CSpriteWorld& w = *playField_->world();
    for (int kind : {kBeamAKind, kBeamBKind}) {
        CSprite* s = w.Add(new CSpSafe(kind), nullptr, dog->x, dog->y, false, static_cast<int16_t>(kind));
        if (!s || !s->added) {
            w.Remove(s);
            continue;
        }
        s->Show();
        (kind == kBeamAKind ? beamA_ : beamB_) = static_cast<CSpSafe*>(s);
    }
}

void CWrldScn::Frimbulated(int) {
    RemoveBeams();
    if (CSpDog* dog = playField_ ? playField_->dog() : nullptr) dog->Dance();
    EndEncounter();
}

// Removes nobody: the creatures just play sequence 30 and the encounter goes on.
void CWrldScn::TooBig(int) {
    if (encounter_) encounter_->PlayAll(30);
}

void CWrldScn::TooSmall(int value) {
    if (!encounter_) return;
    // The answer still takes its toll before the remaining creatures react. If none remain, the
    // encounter is dropped so that a new one can start.
    encounter_->Frimbulate(value);
    encounter_->PlayAll(30);
    if (encounter_->TotalCount() == 0) encounter_.reset();
}

void CWrldScn::QuizRight() {
    if (puzzle_) {
        puzzle_->RightAnswer();
        return;
    }
    CFrimGame* g = game();
    if (!g || chamber_ < 1) return;
    int16_t& stage = g->chamberStages[static_cast<size_t>(chamber_ - 1)];
    // The test for 3 comes first, so the reward is placed once, on the step from 2 to 3, and later
    // right answers leave the stage alone. It is the goal item if goalChoiceA names this chamber,
    // otherwise a crystal.
    if (stage < 3 && ++stage == 3) PlaceReward(g->goalChoiceA == chamber_);
    calculator_->NewQuiz();
    EndEncounter();
}

void CWrldScn::QuizWrong() {
    if (puzzle_) puzzle_->WrongAnswer();
}

void CWrldScn::GiveCount(int n) { calculator_->ShowCount(n); }

void CWrldScn::MetWanderer() {
    // Any encounter ends before the stuck figures are placed and the calculator's keys are
    // limited. WandererGone resets the calculator and replaces that key text.
    EndEncounter();
    if (CFrimGame* g = game(); g && map_) map_->PlaceStuck(*g);
    calculator_->SetAllowedKeys("N");
}

void CWrldScn::WandererGone() {
    calculator_->Reset();
    calculator_->SetAllowedKeys("");
}

bool CWrldScn::BeamShown(int) { return false; }

void CWrldScn::AddEnergy(int n) { calculator_->Energy(n); }

}  // namespace frimble
