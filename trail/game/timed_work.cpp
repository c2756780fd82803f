/*
 * Plays out the working season on a staked claim, where each day that passes adds the same amount
 * of gold until 2 November. The work alarm and draw() both lead to workTick(), which moves the
 * date, the gold total and the sluice and pile pictures on together. At the season's end a flag in
 * the shared screen words stops the days and lets the fourth person figure open the next screen.
 * Clicked scenes are pushed on top of this one, and the suspend and resume events halt and restart
 * the work around them.
 */
#include <algorithm>

#include "trail/engine/alarmset.h"
#include "trail/engine/celsource.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/mainwindow.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/shell.h"
#include "trail/engine/soundmanager.h"
#include "trail/engine/stage.h"
#include "trail/game/claim_screens.h"
#include "trail/game/date_panel.h"
#include "trail/game/game_context.h"
#include "trail/game/game_services.h"

namespace trail {

namespace {

constexpr uint16_t kBackground = 44000, kCamp = 42030, kPeople = 42035, kSluice = 42036, kUnused = 42037;
constexpr ColourIndex kCaptionBack = 108, kCounterBack = 70, kBlack = 0;

// The position of a figure in its table, not its variant, decides what a click does. The fourth
// camp figure has variant 5 but index 3, so it plays sound 42003 and opens scene 42063.
struct Figure {
    int16_t variant, x, y;
};
constexpr Figure kCampFigures[6] = {{0, 86, 210}, {1, 394, 228}, {2, 225, 90}, {5, 275, 250}, {6, 344, 57}, {7, 128, 104}};
constexpr Figure kPeopleFigures[4] = {{0, 137, 210}, {1, 286, 170}, {2, 440, 347}, {4, 50, 150}};
// The first three people lead to the same scenes and sounds as camp figures 5, 4 and 1, so this
// table and the next must change together. The fourth person has no entry because a click on it is
// handled separately.
constexpr uint16_t kPeopleScenes[3] = {42065, 42064, 42061};
constexpr int kPeopleSounds[3] = {5, 4, 1};
// The piles of worked ground, in the order they are made.
const Point kPilePlaces[15] = {
    Point(34, 385),  Point(34, 360),  Point(34, 335),  Point(34, 310),  Point(88, 385),
    Point(88, 360),  Point(88, 335),  Point(88, 310),  Point(141, 385), Point(141, 360),
    Point(141, 335), Point(193, 385), Point(193, 360), Point(248, 385), Point(325, 387),
};
// Entries 0 to 5 follow the order of kCampFigures, and entry 6 is played for a new pile. A camp
// figure added to the table would shift that last index.
constexpr uint16_t kSoundIds[7] = {7008, 42002, 42006, 42003, 42000, 42004, 42001};

// The season ends on 2 November.
bool seasonGoesOn(const DayMonth& d) { return d.month < 11 || (d.month == 11 && d.day < 2); }

}  // namespace

// The counter's rectangle is 20 pixels high, so that the sums of the season
// (six digits and more) fit in it in font 2.
TimedWorkScreen::TimedWorkScreen() : captionRect_(11, 213, 23, 397), counterRect_(89, 507, 109, 577) {
    id = 800;
    GameContext& g = game();
    generation_ = gameGeneration();
    g.setSavedScreenId(800);
    if (gMainStage) gMainStage->pushLayer();
    background_ = acquirePicture(kBackground);
    if (gMainStage && background_) gMainStage->setBackground(background_);
    const uint16_t pictureIds[5] = {kCamp, kPeople, kSluice, kUnused, 0};
    for (int i = 0; i < 4; ++i) pictures_[i] = acquirePicture(pictureIds[i]);
    if (gMainStage) {
        for (const Figure& f : kCampFigures) {
            camp_.push_back(new ClaimAreaSprite(gMainStage, pictures_[0], kCamp, f.variant));
            camp_.back()->place(f.x, f.y);
        }
        for (const Figure& f : kPeopleFigures) {
            people_.push_back(new ClaimAreaSprite(gMainStage, pictures_[1], kPeople, f.variant));
            people_.back()->place(f.x, f.y);
        }
        sluice_ = new ClaimAreaSprite(gMainStage, pictures_[2], kSluice, 4);
        sluice_->place(50, 50);
        sluice_->hide();
        pile_ = new ClaimAreaSprite(gMainStage, pictures_[2], kSluice, 6);
        pile_->place(kPilePlaces[14].h, kPilePlaces[14].v);
        sluice_->showCel(0);
        for (int16_t v = 0; v < 4; ++v) {
            unused_.push_back(new ClaimAreaSprite(gMainStage, pictures_[3], kUnused, v));
            unused_.back()->place(50, 50);
            unused_.back()->hide();
        }
    }
    caption_ = stakedClaimName(g.stakedClaimId());
    // Kept because workTick() changes the port's back colour for the counter and puts this one
    // back before it returns.
    if (gWindowPort) savedBackColour_ = gWindowPort->backColour;
    if (gAlarmSet) {
        workAlarm_ = gAlarmSet->add(30);
        panelAlarm_ = gAlarmSet->add(1);
    }
    // The count starts from what the party already owns, so gold_ is a running total and not the
    // yield of this claim alone.
    gold_ = claims::partyGold(g);
    perDay_ = claims::goldPerDay(g.claimGoldValue(), g.partner());
    // A claim that yields nothing still gives 1 to 3 a day. Even a whole year at 3 is only 1095,
    // too little for a sluice pause or a pile.
    if (perDay_ == 0) perDay_ = static_cast<uint16_t>(randomBelow(3) + 1);
    for (int i = 0; i < 7; ++i) sounds_[i] = acquireSound(kSoundEffect, kSoundIds[i]);
    if (gMainStage) panel_ = std::make_unique<DatePanel>(gMainStage, 498, 166);
    kept_.keep();
    if (gScreenManager) gScreenManager->playMusic(9);
}

TimedWorkScreen::~TimedWorkScreen() {
    // Load Game removes the screen after the new game is in place: nothing
    // found here belongs to that game.
    if (gameGeneration() == generation_) handOverGold();
    // Reset by hand because a member is otherwise destroyed after this body has run, when the
    // stage layer the panel was built on would already be popped.
    panel_.reset();
    if (gAlarmSet) {
        if (workAlarm_ >= 0) gAlarmSet->remove(workAlarm_);
        if (panelAlarm_ >= 0) gAlarmSet->remove(panelAlarm_);
    }
    if (gMainStage) {
        // The sprites go before the pictures they were built with are released further down.
        gMainStage->removeAll();
        if (gMainStage->background == background_) gMainStage->background = nullptr;
        gMainStage->popLayer();
    }
    if (background_) releaseCached(background_);
    for (CelSource* p : pictures_)
        if (p) releaseCached(p);
    for (MediaObject* s : sounds_)
        if (s) releaseCached(s);
}

// Passes the whole total, not the day's find: from 500 at 40 a day the calls carry 540, then 580.
void TimedWorkScreen::handOverGold() { claims::handOverGold(game(), gold_); }

// Works at most one day per call, then redraws the texts if drawAll is set. The day comes first,
// so a full redraw shows the new total.
void TimedWorkScreen::workTick(bool drawAll) {
    GameContext& g = game();
    ScreenWords& words = screenWords();
    Port* port = gWindowPort;
    if (!words.workFinished && gameTick() > due_) {
        g.advanceDate();
        const DayMonth date = g.getDate();
        sinceLastPile_ += perDay_;
        gold_ += perDay_;
        sinceLastPause_ += perDay_;
        counterText_ = std::to_string(gold_);
        if (port) {
            port->selectFont(2);
            port->setTextColor(kBlack);
            port->setBackColor(kCounterBack);
            port->drawFilledRect(counterRect_);
            port->drawTextInRect(counterText_.c_str(), counterRect_, 1, 0);
        }
        if (seasonGoesOn(date)) {
            // The gold found so far is the party's at once, so a game saved
            // during the season keeps it.
            handOverGold();
            if (panel_) {
                panel_->turnPage();
                panel_->drawDate(false);
            }
        } else {
            // The closing day's gold is already in the total here. Setting the flag keeps later
            // ticks from adding days or pushing the closing scene again.
            words.workFinished = 1;
            queueScreen(ScreenRequest::kPush, 1700, 42066);
            g.setClaimGoldValue(0);
            handOverGold();
        }
        // At 100 a day the sum reaches 2000 on the 20th day, which holds the next day back by 30
        // ticks and starts the sum again from 0. The sluice cels shown run 0, 1, 2, 3, 4 and then
        // 1 again; only a new pile brings back 0.
        if (sinceLastPause_ > 1924) {
            due_ = gameTick() + 30;
            if (sluice_) sluice_->showCel(sluiceCel_);
            sinceLastPause_ = 0;
            sluiceCel_ = static_cast<int16_t>(sluiceCel_ >= 4 ? 1 : sluiceCel_ + 1);
        }
        // The first zero entry is the next pile to make. At 100 a day a pile is due after 77 days,
        // as 7700 is the first sum above 7699. Once all entries are set, no more are made.
        const uint8_t* next = std::find(std::begin(pileDone_), std::end(pileDone_), 0);
        if (next != std::end(pileDone_) && sinceLastPile_ > 7699) {
            const auto i = static_cast<int>(next - std::begin(pileDone_));
            Rect r;
            Picture* target = background_ ? background_->picture(r) : nullptr;
            // One sprite serves for all the piles, so the previous pile is painted into the
            // background before the sprite moves on. The first pile has none before it.
            if (i > 0 && target && pictures_[2] && pile_) {
                const Point offset = pile_->celOffset(5);
                const Point at(static_cast<int16_t>(kPilePlaces[i - 1].h - offset.h),
                               static_cast<int16_t>(kPilePlaces[i - 1].v - offset.v));
                pictures_[2]->drawCel(*target, at, 5, 0, false);
            }
            pileDone_[i] = 1;
            // Both sums restart, so the next sluice pause is counted from this pile and not from
            // the last pause.
            sinceLastPile_ = sinceLastPause_ = 0;
            sluiceCel_ = 0;
            if (sluice_) sluice_->showCel(0);
            if (pile_) {
                pile_->moveTo(kPilePlaces[i].h, kPilePlaces[i].v);
                pile_->startSequence(6, 5);
                pile_->show();
            }
            playSoundEffect(sounds_[6]);
        }
    }
    if (drawAll && port) {
        if (panel_) panel_->drawDate(true);
        counterText_ = std::to_string(gold_);
        drawClaimCaption(caption_, captionRect_, kCaptionBack, savedBackColour_);
        drawClaimCaption(counterText_, counterRect_, kCounterBack, savedBackColour_);
    }
    if (port) port->setBackColor(savedBackColour_);
}

uint32_t TimedWorkScreen::handleEvent(uint32_t event, uint32_t parameter) {
    switch (eventCode(event)) {
    case kEventMouseDown: {
        const Point at(static_cast<int16_t>(eventValue(event)), static_cast<int16_t>(parameter));
        Sprite* hit = gMainStage ? gMainStage->spriteAt(at) : nullptr;
        if (!hit) return 1;
        // Stops a calendar page in mid-turn while the pushed scene is up; the resume event lets it
        // go on.
        auto hold = [this] {
            if (panel_ && panel_->turning()) panel_->turning()->hold = 1;
        };
        for (size_t i = 0; i < camp_.size(); ++i) {
            if (hit != camp_[i]) continue;
            hold();
            playSoundEffect(sounds_[i]);
            queueScreen(ScreenRequest::kPush, 1700, static_cast<uint16_t>(42060 + i));
            return 1;
        }
        for (size_t i = 0; i < 3 && i < people_.size(); ++i) {
            if (hit != people_[i]) continue;
            hold();
            playSoundEffect(sounds_[kPeopleSounds[i]]);
            queueScreen(ScreenRequest::kPush, 1700, kPeopleScenes[i]);
            return 1;
        }
        // Before the season is over a click here does nothing, though it still counts as handled.
        if (people_.size() > 3 && hit == people_[3] && screenWords().workFinished == 1)
            queueScreen(ScreenRequest::kPush, 1100, 0);
        return 1;
    }
    case kEventPaint: paintScreen(*this, true); return 1;
    case kEventAlarm: {
        const auto slot = static_cast<int16_t>(eventValue(event));
        if (slot == panelAlarm_ && panel_) panel_->drawDate(false);
        else if (slot == workAlarm_) workTick(false);
        return 1;
    }
    case kEventEdit: return 1;
    case kEventSuspend:
        kept_.keep();
        if (panel_ && panel_->turning()) panel_->turning()->hold = 1;
        // Only the work alarm is paused, so no day comes from it under another screen. The panel's
        // alarm keeps running, which is why a turning page needs its own hold.
        if (gAlarmSet && workAlarm_ >= 0) gAlarmSet->pause(workAlarm_);
        for (ClaimAreaSprite* s : camp_) s->paused = 1;
        for (ClaimAreaSprite* s : people_) s->paused = 1;
        return 1;
    case kEventResume:
        kept_.restore();
        if (panel_ && panel_->turning()) panel_->turning()->hold = 0;
        if (gAlarmSet && workAlarm_ >= 0) gAlarmSet->resume(workAlarm_);
        for (ClaimAreaSprite* s : camp_) s->paused = 0;
        for (ClaimAreaSprite* s : people_) s->paused = 0;
        return 1;
    default: return 0;
    }
}

void TimedWorkScreen::mouseMoved(Point point) {
    // A screen lying on top decides the cursor itself.
    if (!isTopScreen(this)) return;
    Sprite* hit = gMainStage ? gMainStage->spriteAt(point) : nullptr;
    if (hit) {
        for (ClaimAreaSprite* s : camp_)
            if (hit == s) return shell().setCursor(1000);
        for (size_t i = 0; i < 3 && i < people_.size(); ++i)
            if (hit == people_[i]) return shell().setCursor(1000);
        // The same condition as for the click, so the cursor changes over this figure only when a
        // click would lead on.
        if (people_.size() > 3 && hit == people_[3] && screenWords().workFinished == 1) return shell().setCursor(1001);
    }
    shell().setCursor(0);
}

void TimedWorkScreen::draw() {
    // This is a full work tick, so a redraw can also bring in the next day if its time has come.
    workTick(true);
    if (panel_) panel_->drawDate(true);
}

}  // namespace trail
