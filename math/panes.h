// Two panes that show how the player is doing: the hi-score list with its
// twinkling stars (the whole screen of the hi-score scene), and the status
// bar under a level's play field with the score or the time of day, the
// lives and their charge, the level markers and a spinner.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "math/backdrop.h"
#include "math/config.h"
#include "math/image.h"
#include "math/pane.h"
#include "math/shell.h"
#include "math/textbox.h"

namespace frimble {

class CSpNS;

// 0 none, 1 from 11 to 14 February, 2 from 1 to 4 July, 3 from 27 October
// to the end of October.
int HolidayOn(int month, int day);

// The charge strokes the status bar draws into the charging cell (cell
// lives + 1, whose rectangle is `cell`) for `charge` units: two 10-pixel
// strokes a row from the bottom up. None unless 1 <= lives <= 4.
std::vector<CelRect> ChargeStrokes(const CelRect& cell, int lives, int charge);

class CHslistPane : public CPane {
public:
    explicit CHslistPane(CModule* owner);
    ~CHslistPane() override;
    void Step() override;
    void Paint() override;
    void MouseDown(int y, int x) override;
    void Key(int key) override;
    int holiday() const { return holiday_; }
    int32_t idleDeadline() const { return idleDeadline_; }
    const CTextBox& nameBox(int n) const { return *names_[static_cast<size_t>(n)]; }
    const CTextBox& scoreBox(int n) const { return *scores_[static_cast<size_t>(n)]; }
    CSpriteWorld* world() { return world_.get(); }

private:
    void FillRows();
    void Leave();
    std::unique_ptr<CBackGnd> backdrop_;
    std::unique_ptr<CSpriteWorld> world_;
    HiScoreList list_;
    std::array<std::unique_ptr<CTextBox>, 10> names_, scores_;
    std::unique_ptr<CTextBox> blank_;
    int holiday_ = 0;
    bool activity_ = false;
    bool left_ = false;
    int32_t idleDeadline_ = 0;
};

class CHslistScn : public CModule {
public:
    explicit CHslistScn(int16_t id);
    void Tick() override;
    void Message(int code, int argument) override;
    CHslistPane& pane() { return pane_; }

private:
    CHslistPane pane_;
};

// The status bar: a child of the main window at (0, 317), 399 x 47. The
// level scene makes it and steps it; each step draws what changed in the
// record since the last (the score, a life won or lost, the charge) through
// DrawText, CellAdded, CellLost and DrawCharge.
class CInfoPane : public CPane {
public:
    explicit CInfoPane(CModule* owner);
    ~CInfoPane() override;
    void Step() override;
    void Paint() override;
    void MouseDown(int y, int x) override;
    // All the lives, with the charge of the next one.
    void DrawCells();
    // After the record gained a life / lost one.
    void CellAdded();
    void CellLost();
    // The charging cell's strokes.
    void DrawCharge();
    // The score, or the time of day when the clock is shown.
    void DrawText();
    bool showClock() const { return showClock_; }
    // The text the bar shows now.
    std::string Text() const;

private:
    void DrawPicture(CImage& picture, int frame, const CelRect& r);
    CelRect cellRect(int k) const { return cellRects_[static_cast<size_t>(k - 1)]; }
    std::unique_ptr<CImage> background_, cells_, levels_, spinner_, button_;
    std::unique_ptr<CTextBox> textBox_;
    CelRect buttonRect_{236, 9, 263, 21}, textRect_{185, 23, 262, 39};
    std::array<CelRect, 5> cellRects_{};
    std::array<CelRect, 8> levelRects_{};
    bool showClock_ = false;
    bool buttonDown_ = false;
    int spinnerFrame_ = 5;
    int32_t nextSpin_ = 0, buttonUp_ = 0;
    int lastHour_ = -1, lastMinute_ = -1;
    // The record as last drawn: a change is drawn at the next step.
    int shownLives_ = -1, shownCharge_ = -1;
    int32_t shownScore_ = -1;
};

}  // namespace frimble
