// The intro: the story that leads into the game, in four acts on a sprite
// world: an opening animation, a narration ending in a question, on Yes a
// guided tutorial of the calculator panel, and a closing narration with a
// Play button into "Start a New Game". Every wait ends at a deadline on the
// game clock, or sooner on a click or Space.
#pragma once

#include <memory>
#include <string>

#include "math/backdrop.h"
#include "math/pane.h"
#include "math/shell.h"

namespace frimble {

class CFrimbulatorPane;
class TProblemGenerator;
class CSpNS;
class CSpIntroFrim;
class CSpChomple;
class CSpNewspaper;
class CSpStaticSet;
class CSpWords;
class CSpButton;

class CIntroPane : public CPane {
public:
    explicit CIntroPane(CModule* owner);
    ~CIntroPane() override;
    void Step() override;
    void Paint() override;
    void MouseDown(int y, int x) override;
    void MouseUp(int y, int x) override;
    void Key(int key) override;

    int state() const { return state_; }
    int tutorialStep() const { return tutorialStep_; }
    int32_t deadline() const { return deadline_; }
    CFrimbulatorPane* calculator() { return calculator_.get(); }
    CSpWords* words() { return words_; }
    CSpWords* tutorialWords() { return tutorialWords_; }
    CSpButton* yesButton() { return yesButton_; }
    CSpButton* noButton() { return noButton_; }
    CSpButton* playButton() { return playButton_; }
    CSpriteWorld* world() { return world_.get(); }
    // The grade level the game record had when the intro began; it is put
    // back, with its tables, when the intro ends.
    int16_t gradeFound() const { return gradeFound_; }

private:
    void BuildWorld(int16_t pictureId);
    bool WaitOver();
    void PaintAll();
    void DrawWorld();
    bool Tutorial();
    bool NextTutorialWords();
    // 0 hit, 1 miss, -1 none.
    int TakeOutcome();
    void StartTutorial();
    // Presses key `index` of the panel, clearing an allowed-keys text that
    // would refuse it.
    void Press(int index);
    void Allow(const std::string& keys);
    void TutorialGrade();
    void NextWords(CSpWords* w);
    CSpButton* pressedButton();

    std::unique_ptr<CSpriteWorld> world_;
    std::unique_ptr<CBackGnd> backdrop_;
    CSpIntroFrim* introFigure_ = nullptr;
    CSpChomple* chompleFigure_ = nullptr;
    CSpNewspaper* newspaper_ = nullptr;
    CSpStaticSet* figure511_ = nullptr;
    CSpStaticSet* figure512_ = nullptr;
    CSpWords* words_ = nullptr;
    CSpWords* tutorialWords_ = nullptr;
    CSpStaticSet* pointerFigure_ = nullptr;
    CSpButton* yesButton_ = nullptr;
    CSpButton* noButton_ = nullptr;
    CSpButton* playButton_ = nullptr;
    int state_ = 0;
    int tutorialStep_ = 0;
    int32_t deadline_ = 0;
    bool skip_ = false;
    int extension_ = 0;
    int pressed_ = 0;
    bool yes_ = false;
    bool play_ = false;
    bool answered_ = false;
    bool left_ = false;          // the scene change is posted
    bool restoreGrade_ = false;  // the tutorial changed the grade
    int16_t gradeFound_ = 300;
    std::unique_ptr<TProblemGenerator> generator_;
    std::unique_ptr<CFrimbulatorPane> calculator_;
};

class CIntroScn : public CModule {
public:
    explicit CIntroScn(int16_t id);
    ~CIntroScn() override;
    void Tick() override;
    void Message(int code, int argument) override;
    CIntroPane& pane() { return *pane_; }

private:
    std::unique_ptr<CIntroPane> pane_;
};

}  // namespace frimble
