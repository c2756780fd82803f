// The puzzle chamber: a full picture of one of the level's three chambers
// in place of the play field, a story problem to answer on the calculator
// (in its pop quiz) and an exit button. Each right answer moves the chamber
// a stage on; the third places its reward beside the dog.
#pragma once

#include <memory>

#include "math/image.h"
#include "math/pane.h"
#include "math/textbox.h"

namespace frimble {

class CFrimbulatorPane;
class TProblemGenerator;

// What the chamber asks of the level scene that opened it.
class ChamberHost {
public:
    virtual ~ChamberHost() = default;
    // The level's map id (1000 .. 5000).
    virtual int16_t MapId() = 0;
    // The level's calculator panel.
    virtual CFrimbulatorPane* Calculator() = 0;
    // The goal item (goal) or an energy crystal, 64 pixels left of and 80
    // below the dog.
    virtual void PlaceReward(bool goal) = 0;
    // A running encounter: all its creatures frimbulated, the encounter gone.
    // Nothing without one.
    virtual void EndEncounter() = 0;
};

// Scene messages of the level: 6 opens chamber n (1..3), 7 closes it.
constexpr int kOpenChamberMessage = 6;
constexpr int kCloseChamberMessage = 7;

class CPuzzlePane : public CPane {
public:
    // Opened by the level scene's message 6 for chamber 1..3; the panel
    // must be in its pop quiz.
    CPuzzlePane(CModule* scene, ChamberHost* host, TProblemGenerator* generator, int chamber);
    ~CPuzzlePane() override;
    void Step() override;
    void Paint() override;
    void MouseDown(int y, int x) override;
    void MouseUp(int y, int x) override;
    // The calculator's judgement of an answer.
    void RightAnswer();
    void WrongAnswer();
    void NewProblem();

    int chamber() const { return chamber_; }
    int wrongCount() const { return wrongCount_; }
    bool showTexts() const { return showTexts_; }
    bool finishing() const { return finishing_; }
    // The stage picture now held (its resource id), 0 without.
    int16_t stagePicture() const;

private:
    int stage() const;
    void SetStage(int s);
    // Stage picture k of the chamber, loaded.
    std::unique_ptr<CImage> LoadStage(int k);
    void DrawStage(CImage& picture);
    void DrawChamber();
    ChamberHost* host_;
    TProblemGenerator* generator_;
    std::unique_ptr<CTextBox> storyBox_, questionBox_;
    std::unique_ptr<CImage> chamberPicture_, stagePicture_;
    CelRect stageRect_{}, buttonRect_{};
    int pressState_ = -1;
    int wrongCount_ = 0;
    int chamber_ = 0;
    bool mouseHeld_ = false;
    bool finishing_ = false;
    bool showTexts_ = true;
};

}  // namespace frimble
