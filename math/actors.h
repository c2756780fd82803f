// The figures of a level: the player's dog, the creatures of an encounter,
// the props, stuck items and pick-ups of the map, the wanderer of level 4,
// the villain of level 8, the calculator's beams and floating digits. Each
// replaces a few of the actor's operations; the cel-set id of a figure is
// its kind and its mark in the level map.
#pragma once

#include <array>
#include <cstdint>

#include "math/sprite.h"

namespace frimble {

class CWorldMap;
struct CFrimGame;

// What the figures of a level ask of the level scene around them.
class CLevelEvents {
public:
    virtual ~CLevelEvents() = default;
    // A creature reached the dog.
    virtual void Catch() = 0;
    // The creatures of the running encounter (0 without one).
    virtual int CreatureCount() = 0;
    // The calculator panel's state (1 .. 5).
    virtual int CalculatorState() = 0;
    // The dog was clicked while the panel waits for an equation: the panel
    // is told how many creatures there are.
    virtual void GiveCount(int n) = 0;
    // The dog met the wanderer: the encounter ends frimbulated, the stuck
    // items are placed, the panel's keys are held.
    virtual void MetWanderer() = 0;
    // The wanderer left: the panel is reset and its keys freed.
    virtual void WandererGone() = 0;
    // Another beam of this id is still shown by the panel.
    virtual bool BeamShown(int id) = 0;
    // The panel gains energy (a crystal taken).
    virtual void AddEnergy(int n) = 0;
};
// The running level's scene (null outside a level).
extern CLevelEvents* gLevelEvents;
// The game record the figures read and change (the shell's).
CFrimGame* LevelGame();
// Posts a message to the main window.
void PostToMain(unsigned message, int wParam, long lParam);
// The level map of a figure's world (null without one).
CWorldMap* MapOf(const CSprite& s);

// Kinds (cel-set ids).
enum ActorKind : int16_t {
    kDogKind = 2,
    kBeamAKind = 6,
    kBeamBKind = 7,
    kBiscuitKind = 8,
    kWandererKind = 9,
    kVillainKind = 10,
    kCompanionKind = 29,
    kCrystalKind = 26,
    kDigitKind = 100,
};
bool IsCreatureKind(int kind);
bool IsStuckKind(int kind);

class CSpNum;

class CSpDog : public CSprite {
public:
    CSpDog();
    void Update() override;
    void MarkMap() override;
    void SetTarget(int x, int y) override;
    // Point in world coordinates {v, h}.
    int Click(int v, int h, int keys) override;

    void Eat();
    void Collect();
    void Give();
    void Hurt();
    void Alert();
    void Freeze();
    void Dance();
    void RemoveDigits();
    // Stops, clears steering, plays n and records it as the reaction.
    void React(int n);

    // The heading of a walk by the signs of the distance still to go.
    static int HeadingFor(int dx, int dy);

    CSpNum* tens = nullptr;
    CSpNum* ones = nullptr;
    int32_t idleCounter = 0;
    int idleChoice = 0;
    bool busy = false;
    bool metWanderer = false;
    int reaction = 0;

private:
    void walk(int heading);
    void code(int c, int heading);
    void forwardExit(int heading);
    void backwardExit();
    void meetWanderer();
    void jumpEnded();
    bool standsOn(int c) const { return under == c; }
};

class CFrimGrp;

class CSpFrim : public CSprite {
public:
    ~CSpFrim() override;
    int TestMove(int heading) override;
    void Update() override;
    void SetSequence(int n) override;

private:
    bool stepOutOfBeam();
    int quadrant_ = -1;

public:
    // The group whose list holds it (null once it left the list).
    CFrimGrp* group = nullptr;
};

class CSpProp : public CSprite {
public:
    CSpProp();
    // Chooses the prop's zone code and first look when it is placed.
    void Setup(int zoneIndex);
    void Update() override;
    void MarkMap() override;
    void SetTarget(int, int) override { heading = 0; }
    int Click(int, int, int) override { return 0; }
    bool IsSwitchable() const { return switchable; }

    int objectCode = 0;
    int zoneCode = 0;
    bool switchable = false;
    int32_t charge = 3;

protected:
    void stamp(bool on);
    void switchTo(int n);
};

class CSpStuck : public CSpProp {
public:
    void MarkMap() override;
    void SetTarget(int, int) override {}
};

class CSpBisc : public CSpProp {
public:
    void Update() override;
    void MarkMap() override;
    void SetTarget(int, int) override {}
};

// The wanderer's companion: it walks at the wanderer's side and plays what
// the wanderer cues; it leaves no mark in the map (the wanderer's block
// covers it).
class CSpFrimb;
class CSpCompanion : public CSprite {
public:
    ~CSpCompanion() override;
    void Update() override;
    void MarkMap() override {}
    void SetTarget(int, int) override { heading = 0; }
    int Click(int, int, int) override { return 0; }
    CSpFrimb* leader = nullptr;
};

class CSpFrimb : public CSprite {
public:
    CSpFrimb();
    ~CSpFrimb() override;
    int TestMove(int heading) override;
    void Update() override;
    void MarkMap() override;
    void SetSequence(int n) override;
    // Adds the companion at the wanderer's side (once it stands in a world).
    void AddCompanion();

    // Where the companion stands from the wanderer.
    static constexpr int kCompanionDx = 14, kCompanionDy = -2;

    CSpCompanion* companion = nullptr;
    int wanderCounter = 0;
    std::array<int, 6> saved{};
    bool marked = false;

private:
    void cells(int px, int py, std::array<std::array<int, 2>, 6>& out) const;
    void cue(int n);
    int cued_ = 0;
};

class CSpFrank : public CSprite {
public:
    CSpFrank();
    int TestMove(int heading) override;
    void Update() override;
    void MarkMap() override;
    void SetSequence(int n) override;

    int steps = 0;
    CSprite* prop = nullptr;
    CSprite* balloon = nullptr;

private:
    void addBalloon();
    void removeBalloon();
};

class CSpSafe : public CSprite {
public:
    explicit CSpSafe(int kind);
    void Update() override;
    void MarkMap() override;
    void SetTarget(int, int) override { heading = 0; }
    int Click(int, int, int) override { return 0; }

    CSprite* companion = nullptr;
    // The codes the beams covered: A and B for id 6, C for id 7.
    static std::array<std::array<int, 9>, 3> covered;

private:
    int kind_;
    bool marked_ = false;
    int markX_ = 0, markY_ = 0;
};

class CSpNum : public CSprite {
public:
    ~CSpNum() override;
    void Update() override;
    void MarkMap() override {}
    void SetTarget(int, int) override { heading = 0; }
    int Click(int, int, int) override { return 0; }
    // The holder's pointer, cleared when the world deletes the figure.
    CSpNum** holder = nullptr;
};

}  // namespace frimble
