/*
 * Draws the hi-score list and the status bar. The list's scene passes ticks and keys to its pane,
 * which animates figures behind the rows of text and asks for the title scene after a click, a key
 * or a long idle spell. The status bar remembers the lives, charge and score it last showed; its
 * Paint draws everything, while Step compares those values with the game record and redraws what
 * changed.
 */
#include "math/panes.h"

#include <cstdio>
#include <cstring>

#include "math/dialogs.h"
#include "math/figures.h"
#include "math/scenes.h"
#include "platform/win16/mmsystem.h"

namespace frimble {

using namespace win16;

namespace {

// Counted on GameClock, not on the status bar's tick.
constexpr int kHiScoreIdleTicks = 7500;

// The stars' places, {y, x}.
constexpr Waypoint kTwinkles[20] = {{58, 60},   {94, 56},   {89, 87},   {129, 60},  {204, 23},
                                    {213, 66},  {184, 81},  {212, 81},  {246, 20},  {290, 13},
                                    {58, 445},  {94, 452},  {89, 427},  {129, 449}, {204, 444},
                                    {213, 485}, {184, 426}, {212, 430}, {246, 489}, {290, 496}};
// The holiday figures' places {y, x} by holiday: the first, then the second
// (drawn mirrored).
constexpr Waypoint kHolidayFigures[3][2] = {{{50, 0}, {51, 402}}, {{50, 1}, {51, 402}}, {{50, 0}, {51, 403}}};

// The status bar's tick: timeGetTime / 16.
int32_t barTick() { return static_cast<int32_t>(timeGetTime() / 16); }

}  // namespace

// The result also picks a row of kHolidayFigures and is added to the scene number to get the
// figures' id, so a new holiday needs both a row and a picture.
int HolidayOn(int month, int day) {
    if (month == 2 && day >= 11 && day <= 14) return 1;
    if (month == 7 && day >= 1 && day <= 4) return 2;
    if (month == 10 && day >= 27) return 3;
    return 0;
}

// Gives the places of the strokes that show a charge, two to a row from the bottom up. Odd units
// step left and one pixel up, even units step right: unit 1 starts at left + 1, unit 2 beside it
// at left + 11, and unit 3 is above unit 1. No more than 49 are drawn, and there are none with 0
// or 5 lives, when no cell is filling.
std::vector<CelRect> ChargeStrokes(const CelRect& cell, int lives, int charge) {
    std::vector<CelRect> strokes;
    if (lives < 1 || lives > 4) return strokes;
    CelRect stroke{cell.left + 11, cell.bottom - 5, cell.left + 21, cell.bottom - 4};
    for (int unit = 1; unit <= std::clamp(charge, 0, 49); ++unit) {
        stroke = unit % 2 ? Moved(stroke, -10, -1) : Moved(stroke, 10, 0);
        strokes.push_back(stroke);
    }
    return strokes;
}

// ---- the hi-score list ----

CHslistPane::CHslistPane(CModule* owner) : CPane(owner, {0, 0, 512, 364}) {
    _dosdate_t today;
    _dos_getdate(&today);
    holiday_ = HolidayOn(today.month, today.day);
    // The window comes first, because the sprite world below is built on it.
    CreatePaneWindow("HISCOREWINDOW", 0, 0, 512, 364, WS_CHILD | WS_BORDER, "Couldn't create the animation window");
    if (gConfig) gConfig->CopyHiScoresOut(list_);
    const TextStyle style{program().smallBold, RGB(0, 0, 0)};
    blank_ = std::make_unique<CTextBox>(" ", CelRect{183, 70, 408, 94}, style, true);
    for (int n = 0; n < 10; ++n) {
        names_[static_cast<size_t>(n)] =
            std::make_unique<CTextBox>("Unknown", CelRect{120, 95 + 19 * n, 305, 112 + 19 * n}, style, true);
        scores_[static_cast<size_t>(n)] =
            std::make_unique<CTextBox>("   ", CelRect{308, 95 + 19 * n, 387, 112 + 19 * n}, style, false);
    }
    // Replaces the placeholder texts with the entries copied above.
    FillRows();
    world_ = std::make_unique<CSpriteWorld>(window, rect, rect);
    backdrop_ = std::make_unique<CBackGnd>(6500);
    backdrop_->Load();
    world_->SetBackdrop(backdrop_.get());
    const int16_t scene = owner ? owner->sceneId : kHiScoreScene;
    if (holiday_) {
        for (int k = 0; k < 2; ++k) {
            // The table holds {y, x}, while Add takes x first.
            const Waypoint at = kHolidayFigures[holiday_ - 1][k];
            auto* figure = new CSpOneCell;
            world_->Add(figure, nullptr, at.x, at.y, k == 1, static_cast<int16_t>(scene + holiday_));
            figure->SetState(kFigureShow, 0);
        }
    }
    for (const Waypoint& at : kTwinkles) {
        auto* star = new CSpTwinkle;
        world_->Add(star, nullptr, at.x, at.y, false, 6501);
        star->SetState(0, 0);
    }
    idleDeadline_ = GameClock() + kHiScoreIdleTicks;
    Invalidate();
}

CHslistPane::~CHslistPane() {
    // The world uses the backdrop, so it goes first; both go before the base class destroys the
    // window.
    world_.reset();
    backdrop_.reset();
}

void CHslistPane::FillRows() {
    for (int n = 0; n < 10; ++n) {
        const HiScoreEntry& e = list_.entries[static_cast<size_t>(n)];
        // A name that fills its whole array has no terminating zero, so strnlen limits the length.
        names_[static_cast<size_t>(n)]->SetText(std::string(e.name.data(), ::strnlen(e.name.data(), e.name.size())).c_str());
        char score[24] = "   ";
        // A score of 0 leaves the field blank. Others are shown as unsigned and padded to ten
        // places, enough for the largest 32-bit number.
        if (e.score) std::snprintf(score, sizeof score, "%10lu", static_cast<unsigned long>(static_cast<uint32_t>(e.score)));
        scores_[static_cast<size_t>(n)]->SetText(score);
    }
}

void CHslistPane::Leave() {
    SetWaitCursor();
    // Step keeps calling this after the deadline until the scene really changes, so the flag makes
    // sure the message is posted once.
    if (left_) return;
    left_ = true;
    PostMessage(program().mainWindow, WM_CHANGESCENE, kSceneTitle, kTitleScene);
}

// Takes over changed scores first, then either restarts the idle time, leaves, or draws the next
// frame of the animation.
void CHslistPane::Step() {
    if (gConfig && gConfig->hiScoresChanged) {
        gConfig->hiScoresChanged = 0;
        gConfig->CopyHiScoresOut(list_);
        FillRows();
        Paint();
    }
    const int32_t clock = GameClock();
    if (activity_) {
        idleDeadline_ = clock + kHiScoreIdleTicks;
        activity_ = false;
    } else if (idleDeadline_ < clock) {
        Leave();
    } else {
        world_->DrawFast(nullptr, true, true);
    }
}

void CHslistPane::Paint() {
    // The world is drawn first because the text lies on top of it.
    world_->DrawFast(&rect, false, true);
    blank_->Draw(window);
    for (int n = 0; n < 10; ++n) {
        names_[static_cast<size_t>(n)]->Draw(window);
        scores_[static_cast<size_t>(n)]->Draw(window);
    }
}

void CHslistPane::MouseDown(int, int) {
    activity_ = true;
    Leave();
}

void CHslistPane::Key(int key) {
    if (key == 27) Leave();
}

// The base class is built before pane_, so the pane's constructor can already read the scene's
// number from its owner.
CHslistScn::CHslistScn(int16_t id) : CModule(id), pane_(this) {}

void CHslistScn::Tick() {
    // It moves on while the clock is stopped (the window minimised).
    pane_.Step();
}

void CHslistScn::Message(int code, int argument) {
    if (code == 4) pane_.Key(argument);
}

// ---- the status bar ----

CInfoPane::CInfoPane(CModule* owner) : CPane(owner, {0, 0, 399, 47}) {
    CreatePaneWindow("STATWINDOW", 0, 317, 399, 47, WS_CHILD, "Couldn't create the INFOBAR window");
    for (int k = 0; k < 5; ++k) cellRects_[static_cast<size_t>(k)] = {20 + 28 * k, 1, 47 + 28 * k, 32};
    // Neighbouring rectangles overlap by 3 pixels: the first spans 283 to 293 and the second
    // starts at 290. A press in the overlap counts for the lower level, which MouseDown tests
    // first.
    for (int k = 0; k < 8; ++k) levelRects_[static_cast<size_t>(k)] = {283 + 7 * k, 11, 293 + 7 * k, 37};
    background_ = std::make_unique<CImage>(6000, 1);
    cells_ = std::make_unique<CImage>(6001, 1);
    levels_ = std::make_unique<CImage>(6002, 1);
    spinner_ = std::make_unique<CImage>(6003, 1);
    button_ = std::make_unique<CImage>(6004, 1);
    nextSpin_ = barTick();
    _dostime_t now;
    _dos_gettime(&now);
    lastHour_ = now.hour;
    lastMinute_ = now.minute;
    textBox_ = std::make_unique<CTextBox>("", textRect_, TextStyle{program().bigBold, RGB(0, 0, 0)}, false);
}

CInfoPane::~CInfoPane() = default;

// The rectangle is relative to the pane's own corner.
void CInfoPane::DrawPicture(CImage& picture, int frame, const CelRect& r) {
    picture.SetFrame(frame);
    picture.DrawToWindow(window, Moved(r, rect.left, rect.top));
}

// Notes the values first, so that the next Step does not draw the same state again.
void CInfoPane::Paint() {
    if (const CFrimGame* g = program().game.get()) {
        shownLives_ = g->lives;
        shownCharge_ = g->lifeCharge;
        shownScore_ = g->score;
    }
    DrawPicture(*background_, 0, rect);
    DrawText();
    DrawCells();
    const int level = program().game ? program().game->level : 1;
    for (int n = 1; n <= 8; ++n) {
        const CelRect r = levelRects_[static_cast<size_t>(n - 1)];
        // A level reached shows its own frame and the others show frame 0. The inset makes each
        // picture 6 pixels wide, so at a distance of 7 they do not overlap.
        DrawPicture(*levels_, level >= n ? n : 0, {r.left + 2, r.top + 2, r.right - 2, r.bottom - 4});
    }
}

void CInfoPane::Step() {
    const int32_t tick = barTick();
    if (tick > nextSpin_) {
        // Frames 0 to 4 follow each other in a ring, at least 11 ticks apart.
        spinnerFrame_ %= 5;
        DrawPicture(*spinner_, spinnerFrame_, {184, 10, 204, 20});
        spinnerFrame_ = (spinnerFrame_ + 1) % 5;
        nextSpin_ = tick + 10;
    }
    if (showClock_) {
        _dostime_t now;
        _dos_gettime(&now);
        if (now.hour != lastHour_ || now.minute != lastMinute_) DrawText();
    }
    if (buttonDown_ && tick > buttonUp_) {
        DrawPicture(*button_, 0, buttonRect_);
        buttonDown_ = false;
    }
    const CFrimGame* g = program().game.get();
    if (!g || shownLives_ < 0) return;  // not painted yet
    if (g->score != shownScore_) {
        // The score is noted even while the clock is shown; switching back reads the current score
        // anyway.
        shownScore_ = g->score;
        if (!showClock_) DrawText();
    }
    if (g->lives != shownLives_) {
        const bool won = g->lives > shownLives_;
        shownLives_ = g->lives;
        // The charge is noted along with the lives, because the cell methods draw it too and it
        // would otherwise be drawn twice.
        shownCharge_ = g->lifeCharge;
        if (won) CellAdded();
        else CellLost();
    } else if (g->lifeCharge != shownCharge_) {
        // A charge that went down (a life won, or drained) is drawn afresh.
        if (g->lifeCharge < shownCharge_ && g->lives >= 1 && g->lives <= 4) DrawPicture(*cells_, 0, cellRect(g->lives + 1));
        shownCharge_ = g->lifeCharge;
        DrawCharge();
    }
}

std::string CInfoPane::Text() const {
    char text[16];
    if (showClock_) {
        _dostime_t now;
        _dos_gettime(&now);
        // Twelve-hour time: 0 and 12 both show as 12, and 13 shows as 1.
        const int hour = now.hour % 12 ? now.hour % 12 : 12;
        std::snprintf(text, sizeof text, "%d:%02d", hour, now.minute);
    } else {
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(program().game ? program().game->score : 0));
    }
    return text;
}

void CInfoPane::DrawText() {
    // This picture wipes out the old text, which is needed because the new one is drawn with a
    // transparent background.
    DrawPicture(*button_, 2, textRect_);
    if (showClock_) {
        _dostime_t now;
        _dos_gettime(&now);
        // Noting the time here keeps Step from drawing again until the minute changes.
        lastHour_ = now.hour;
        lastMinute_ = now.minute;
    }
    const std::string text = Text();
    HDC dc = GetDC(window);
    if (!dc) return;
    HGDIOBJ previous = SelectObject(dc, program().bigBold);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    RECT r{textRect_.left, textRect_.top, textRect_.right, textRect_.bottom - 2};
    // The namespace is needed because the method of the same name hides the Windows function.
    win16::DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The old font must be back in place before the device context is released.
    if (previous) SelectObject(dc, previous);
    ReleaseDC(window, dc);
}

// With 3 lives, cells 1 to 3 are full and cell 4 is the one filling up with the charge. With 5 all
// are full and no charge is shown.
void CInfoPane::DrawCells() {
    const CFrimGame* g = program().game.get();
    const int c = g ? g->lives : 0;
    if (c <= 0) return;
    for (int k = 1; k <= std::min(c, 5); ++k) DrawPicture(*cells_, 1, cellRect(k));
    if (c < 5) {
        DrawPicture(*cells_, 0, cellRect(c + 1));
        DrawCharge();
    }
}

// Expects the lives to have risen already: the cell that was filling becomes full, and the next
// one, if any, starts to fill.
void CInfoPane::CellAdded() {
    const int c = program().game ? program().game->lives : 0;
    if (c < 1 || c > 5) return;
    DrawPicture(*cells_, 1, cellRect(c));
    if (c < 5) {
        DrawPicture(*cells_, 0, cellRect(c + 1));
        DrawCharge();
    }
}

// Expects the lives to have dropped already. Going from 3 to 2, cell 4 was the one filling and
// gets frame 3, while cell 3, full until now, becomes the one that fills. With 4 lives left there
// is no cell 6 to change.
void CInfoPane::CellLost() {
    const int c = program().game ? program().game->lives : 0;
    if (c < 0 || c > 4) return;
    if (c < 4) DrawPicture(*cells_, 3, cellRect(c + 2));
    if (c > 0) {
        DrawPicture(*cells_, 0, cellRect(c + 1));
        DrawCharge();
    } else {
        // With no lives left the whole bar is repainted, and DrawCells then draws no cells.
        InvalidateRect(window, nullptr, FALSE);
    }
}

// Only adds strokes. When the charge has gone down, the caller must first draw the cell empty.
void CInfoPane::DrawCharge() {
    const CFrimGame* g = program().game.get();
    const int c = g ? g->lives : 0;
    if (c < 1 || c > 4) return;
    for (const CelRect& stroke : ChargeStrokes(cellRect(c + 1), c, g->lifeCharge)) DrawPicture(*cells_, 2, stroke);
}

// The first area that contains the point decides, with the edges included.
void CInfoPane::MouseDown(int y, int x) {
    auto in = [&](const CelRect& r) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; };
    const CFrimGame* g = program().game.get();
    auto sound = [&](int16_t id) {
        if (owner) owner->PlaySound(id, 1);
    };
    if (in(buttonRect_)) {
        DrawPicture(*button_, 1, buttonRect_);
        showClock_ = !showClock_;
        DrawText();
        buttonDown_ = true;
        // Step draws the button up again once this tick has passed.
        buttonUp_ = barTick() + 5;
        return;
    }
    if (in(textRect_)) {
        sound(1089);
        return;
    }
    for (int k = 1; k <= 5; ++k) {
        if (!in(cellRect(k))) continue;
        // A cell not yet won swallows the press without a sound.
        if (g && g->lives >= k) sound(1098);
        return;
    }
    for (int n = 1; n <= 8; ++n) {
        if (!in(levelRects_[static_cast<size_t>(n - 1)])) continue;
        // Level 1 sounds even without a game. A higher level must have been reached, and level 3,
        // for example, plays 1092.
        if (n == 1) sound(1090);
        else if (g && g->level >= n) sound(static_cast<int16_t>(1089 + n));
        return;
    }
}

}  // namespace frimble
