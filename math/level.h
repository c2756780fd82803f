// A level of the maths game: the play field (the level's sprite world with
// the dog, drawn into a child window), the level map, the running encounter,
// the calculator panel beside it and, while one is open, a puzzle chamber.
#pragma once

#include <memory>

#include "math/actors.h"
#include "math/backdrop.h"
#include "math/chamber.h"
#include "math/frimpane.h"
#include "math/shell.h"

namespace frimble {

class CWorldMap;
class CEncounter;
class CSpSafe;
class CWrldScn;

// Scene messages of a level beyond the keys (3 resume, 4 key down, 5 key up).
enum LevelMessage : int {
    kLevelResume = 3,
    kLevelKeyDown = 4,
    kLevelKeyUp = 5,
    kOpenChamber = 6,
    kCloseChamber = 7,
    kLevelText = 8,
};

// The play field: a 392 x 310 child window at (4, 3) of the main window.
class CAnimPane : public CPane {
public:
    explicit CAnimPane(CWrldScn& scene);
    ~CAnimPane() override;

    // Builds the world over the level map, adds the dog at its start and
    // populates the level.
    void Build(CWorldMap& map);
    void Activate();
    void Deactivate();
    // Steers the encounter, walks the dog towards a held mouse and draws.
    void Step() override;
    void MouseDown(int y, int x) override;
    // The release, wherever it happens (the window holds the mouse).
    void MouseUp(int y, int x) override;
    void Paint() override;
    void Invalidate() override;

    CSpriteWorld* world() { return world_.get(); }
    CSpDog* dog() { return dog_; }
    bool active = false;
    bool mouseHeld = false;

private:
    CWrldScn& scene_;
    std::unique_ptr<CSpriteWorld> world_;
    std::unique_ptr<CBackGnd> backdrop_;
    CSpDog* dog_ = nullptr;
};

class CInfoPane;

class CWrldScn : public CModule, public CFrimLevel, public CLevelEvents, public ChamberHost {
public:
    explicit CWrldScn(int16_t mapId);
    ~CWrldScn() override;

    void Tick() override;
    void Message(int code, int argument) override;
    // Writes where the level's figures stand into the record's level state,
    // before a save.
    void KeepState(CFrimGame& game);
    CFrimbulatorPane* Calculator() override { return calculator_.get(); }

    // A creature reached the dog.
    void Catch() override;
    // The chamber's reward beside the dog: the goal item or a crystal.
    void PlaceReward(bool goal) override;
    // A running encounter ends with its creatures frimbulated.
    void EndEncounter() override;
    int16_t MapId() override { return sceneId; }

    // The calculator's calls.
    bool HasCreatures() override;
    int GroupNumber() override;
    void ShowBeams(bool on) override;
    void Frimbulated(int value) override;
    void TooBig(int value) override;
    void TooSmall(int value) override;
    void QuizRight() override;
    void QuizWrong() override;

    // The figures' calls.
    int CreatureCount() override;
    int CalculatorState() override { return calculator_ ? calculator_->State() : 1; }
    void GiveCount(int n) override;
    void MetWanderer() override;
    void WandererGone() override;
    bool BeamShown(int id) override;
    void AddEnergy(int n) override;

    int16_t mapId() const { return sceneId; }
    CWorldMap* map() { return map_.get(); }
    CAnimPane* playField() { return playField_.get(); }
    CEncounter* encounter() { return encounter_.get(); }
    TProblemGenerator* generator() { return generator_.get(); }
    bool puzzleOpen() const { return puzzleOpen_; }
    CPuzzlePane* puzzle() { return puzzle_.get(); }
    CInfoPane* statusBar() { return status_.get(); }
    int openChamber() const { return chamber_; }
    int scrollX() const { return scrollX_; }
    int scrollY() const { return scrollY_; }

private:
    void StartEncounter();
    void OpenChamber(int chamber);
    void CloseChamber();
    void RemoveBeams();
    void CheckGameEnd();

    std::unique_ptr<TProblemGenerator> generator_;
    std::unique_ptr<CWorldMap> map_;
    std::unique_ptr<CFrimbulatorPane> calculator_;
    std::unique_ptr<CAnimPane> playField_;
    std::unique_ptr<CEncounter> encounter_;
    std::unique_ptr<CInfoPane> status_;
    std::unique_ptr<CPuzzlePane> puzzle_;
    std::unique_ptr<CMusic> music_;
    CSpSafe* beamA_ = nullptr;
    CSpSafe* beamB_ = nullptr;
    bool puzzleOpen_ = false;
    int chamber_ = 0;
    int scrollX_ = 0, scrollY_ = 0;
    bool ended_ = false;
    bool sawFinale_ = false;
};

// The running level (null outside one).
CWrldScn* CurrentLevel();
// Registers the play field's window class ("ANIMWINDOW").
void RegisterLevelClasses(win16::HINSTANCE instance);

}  // namespace frimble
