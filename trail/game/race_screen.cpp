/*
 * Runs a two-lane race on alarms and sprite ticks, then settles the player's bet. Each runner
 * paces itself and reports to the screen at the left edge. The first report on a pass sets phase_
 * and arms an alarm, whose event either turns the course for the second pass or freezes the
 * runners and starts the finish sound. Settling waits until the crowd, cheer, shout and finish
 * sounds are silent, so it depends on later events coming in. The outcome conversation suspends
 * this screen, and the resume after it queues the next place.
 */
#include "trail/game/race_screen.h"

#include "trail/engine/alarmset.h"
#include "trail/engine/celsource.h"
#include "trail/engine/mainwindow.h"
#include "trail/engine/mediaobject.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/soundmanager.h"
#include "trail/engine/stage.h"
#include "trail/game/game_context.h"
#include "trail/game/wager_money.h"

namespace trail {

namespace {

constexpr uint16_t kRace = 32;  // the race's wager statistics
constexpr uint16_t kCourse = 34000, kRunners = 34100;
constexpr int16_t kLanes[2] = {150, 200};
// Indexed by runner, like kLanes: index 0 runs on sequence 4, index 1 on sequence 0.
constexpr int16_t kRunSequence[2] = {4, 0}, kTripSequence[2] = {5, 1}, kFallSequence[2] = {7, 3};

// Indexes into sounds_, in the order of the constructor's ids: kCheer stands for 34000 and kStart
// for 38003. Change both lists together.
enum RaceSound { kCheer = 0, kCrowd = 1, kShout = 2, kFinish = 3, kStart = 4 };

int16_t newStepDelay() { return static_cast<int16_t>(randomBelow(10) + 1); }

void pushTalk(uint16_t conversation) {
    if (gScreenManager) gScreenManager->push(screenKey(300, conversation));
}

}  // namespace

RacerSprite::RacerSprite(Stage* stage, CelSource* cels, ResourceBlock* hotSpots, ResourceBlock* sequences,
                         RaceScreen* race)
    : AnimatedSprite(stage, cels, sequences, hotSpots), race_(race) {
    if (cels) showCel(0);
    // Due at once, so the first tick already makes a step.
    nextStep = gameTick();
    stepDelay = newStepDelay();
}

// Paces the runner by game ticks: with stepDelay 3, a step made at tick 100 puts the next at 103.
// A frozen runner keeps this schedule but no longer animates.
void RacerSprite::tick() {
    if (gameTick() < nextStep) return;
    if (!frozen) animate();
    if (fallen && stepDelay < 11) ++stepDelay;
    if (position.h > 0) {
        nextStep = gameTick() + static_cast<uint32_t>(stepDelay);
        return;
    }
    // At the edge the next step is no longer put off: it comes every update.
    if (stopped || !race_) return;
    race_->runnerAtEdge(*this);
}

RaceScreen::RaceScreen(uint16_t) {
    background_ = acquirePicture(kCourse);
    if (gMainStage && background_) gMainStage->setBackground(background_);
    if (gAlarmSet) stepAlarm_ = gAlarmSet->add(30);
    runnerCels_ = acquirePicture(kRunners);
    if (gMainStage && runnerCels_) {
        starter_ = new CelAnimSprite(gMainStage, runnerCels_, kRunners);
        starter_->startSequence(9, -1);
        starter_->moveTo(390, 270);
    }
    // The runners use these two blocks without owning them. The destructor removes the sprites in
    // its body, before these members are freed.
    hotSpots_ = std::make_unique<ResourceBlock>(makeTag("ACEL"), kRunners);
    sequences_ = std::make_unique<ResourceBlock>(makeTag("ASEQ"), kRunners);
    if (gMainStage && runnerCels_) {
        for (int i = 0; i < 2; ++i) {
            auto* r = new RacerSprite(gMainStage, runnerCels_, hotSpots_.get(), sequences_.get(), this);
            // Runner 1 takes its place before it starts; runner 2 after.
            if (i == 0) r->moveTo(600, kLanes[0]);
            r->startSequence(kRunSequence[i], -1);
            if (i == 1) r->moveTo(600, kLanes[1]);
            runners_[i] = r;
        }
    }
    if (gMainStage) moneyBag_ = new MoneyBagSprite(gMainStage);
    const uint16_t kinds[5] = {kSoundEffect, kSoundSpeech, kSoundEffect, kSoundEffect, kSoundEffect};
    const uint16_t ids[5] = {34000, 34001, 34002, 34003, 38003};
    for (int i = 0; i < 5; ++i) sounds_[i] = acquireSound(kinds[i], ids[i]);
    if (gAlarmSet) ambientAlarm_ = gAlarmSet->add(10);
    if (gScreenManager) gScreenManager->playMusic(-1);
    playSoundEffect(sounds_[kStart]);
}

RaceScreen::~RaceScreen() {
    freeAlarm(stepAlarm_);
    freeAlarm(ambientAlarm_);
    freeAlarm(finishAlarm_);
    // The course is reversed in the cache itself: the next race starts on it
    // the right way round.
    if (courseMirrored_ && gMainStage && background_) {
        // Another screen's background may be up by now, so whatever the stage shows is put back
        // after the mirroring.
        CelSource* shown = gMainStage->background;
        gMainStage->mirrorBackground(background_);
        gMainStage->background = shown;
    }
    // The stage must not keep a pointer to a picture that is about to be released.
    if (gMainStage && gMainStage->background == background_) gMainStage->background = nullptr;
    if (background_) releaseCached(background_);
    // Sprites go before the cels they draw from, and each member is emptied before its sprite is
    // removed.
    Sprite* starter = starter_;
    starter_ = nullptr;
    removeStageSprite(starter);
    for (RacerSprite*& r : runners_) {
        Sprite* s = r;
        r = nullptr;
        removeStageSprite(s);
    }
    if (runnerCels_) releaseCached(runnerCels_);
    Sprite* bag = moneyBag_;
    moneyBag_ = nullptr;
    removeStageSprite(bag);
    for (MediaObject* sound : sounds_)
        if (sound) releaseCached(sound);
}

// Leaves the slot at -1, so freeing it twice does no harm: the destructor can call this for a
// finish alarm that is already gone.
void RaceScreen::freeAlarm(int16_t& slot) {
    if (slot >= 0 && gAlarmSet) gAlarmSet->remove(slot);
    slot = -1;
}

bool RaceScreen::soundPlaying(int i) const { return sounds_[i] && sounds_[i]->state() == kMediaBusy; }

// Starts the pause between an arrival and its consequence. Both runners are marked stopped, so the
// other one's arrival during the pause goes unreported, though both go on animating.
void RaceScreen::armFinish(uint16_t phase) {
    if (gAlarmSet) finishAlarm_ = gAlarmSet->add(10);
    phase_ = phase;
    finishing_ = 1;
    for (RacerSprite* r : runners_)
        if (r) r->stopped = 1;
}

void RaceScreen::runnerAtEdge(RacerSprite& runner) {
    if (!runner.secondPass) {
        if (!finishing_) armFinish(1);
        runner.secondPass = 1;
        return;
    }
    if (runner.fallen) return;
    if (!finishing_) armFinish(2);
    // armFinish has stopped both runners, so a second winner can't follow: if both reach the edge
    // in the same update, the one ticked first wins.
    runner.won = 1;
}

// The pass change: both runners come in again from the right with the gap
// between them kept, over the course seen from the other side.
void RaceScreen::endPass() {
    for (int i = 0; i < 2; ++i) {
        RacerSprite* r = runners_[i];
        if (!r) continue;
        // Adding the same 640 to both keeps the gap: runners at -4 and 90 come back at 636 and
        // 730.
        r->moveTo(static_cast<int16_t>(r->position.h + 640), kLanes[i]);
        r->secondPass = 1;
        r->stopped = 0;
    }
    if (gMainStage && background_) {
        gMainStage->mirrorBackground(background_);
        // Remembers which way round the cached picture is, for the destructor.
        courseMirrored_ = !courseMirrored_;
    }
    if (gMainWindow) gMainWindow->invalidate(nullptr);
    freeAlarm(finishAlarm_);
    finishing_ = 0;
}

// A trip or a fall on the second pass. With step delays of 1 or more the
// draw is at least 5, so neither comes about; the draw is still made.
void RaceScreen::drawMishaps() {
    for (int i = 0; i < 2; ++i) {
        RacerSprite* r = runners_[i];
        if (!r || !r->secondPass || r->position.h <= 50 || r->position.h >= 450) continue;
        const int draw = randomBelow(50) + 5 * r->stepDelay;
        if (draw >= 4) continue;
        mishap_ = 1;
        if (RacerSprite* other = runners_[1 - i]) other->stepDelay = 1;
        const bool fall = draw >= 2;
        r->startSequence(fall ? kFallSequence[i] : kTripSequence[i], -1);
        if (fall) r->fallen = 1;
        return;
    }
}

void RaceScreen::settle() {
    GameContext& g = game();
    const int16_t pick = g.wagerPick(kRace);
    if (starter_) starter_->hide();
    if (pick < 1) {
        pushTalk(14030);
        return;
    }
    const int16_t stake = g.wagerStake(kRace);
    // Numbered from 1 like the pick. Runner 2 wins if its flag is set; in every other case the
    // answer is 1.
    const int16_t winner = runners_[1] && runners_[1]->won == 1 ? 2 : 1;
    // A pick without a stake gets the same conversation as no pick, but goes on to book a payout
    // of 0.
    if (stake == 0) {
        pushTalk(14030);
    } else if (pick == winner) {
        g.setWagerWon(kRace, 1);
        pushTalk(14010);
    } else {
        g.setWagerWon(kRace, 0);
        pushTalk(14020);
    }
    // Booked after the conversation is up, so that the money bag moves over it.
    if (stake == 0 || pick == winner) {
        g.setWagerPayout(kRace, stake);
        g.changeSupply(kCash, stake);
    } else {
        // The loss is booked as the amount takeMoney returns, with the sign turned: 30 paid
        // becomes -30.
        const int paid = takeMoney(g, stake);
        g.setWagerPayout(kRace, static_cast<int16_t>(-paid));
    }
}

uint32_t RaceScreen::handleEvent(uint32_t event, uint32_t) {
    // Polled at each event, whatever its kind, since the switch below has no case for a sound that
    // ends. The flag is cleared before settling, so the bet is booked once.
    if (awaitingSounds_ && !soundPlaying(kCrowd) && !soundPlaying(kCheer) && !soundPlaying(kShout) &&
        !soundPlaying(kFinish)) {
        awaitingSounds_ = 0;
        settle();
    }
    switch (eventCode(event)) {
    case kEventPaint: paintScreen(*this, true); return 1;
    case kEventAlarm: {
        const auto slot = static_cast<int16_t>(eventValue(event));
        if (slot == ambientAlarm_) {
            // Starting crowd sounds again after the race would put off the settling, which waits
            // for them to end.
            if (raceOver_) return 0;
            if (!soundPlaying(kCrowd)) playSoundEffect(sounds_[kCrowd]);
            ambientChoice_ = randomBelow(2) == 1 ? kShout : kCheer;
            if (!soundPlaying(ambientChoice_)) playSoundEffect(sounds_[ambientChoice_]);
            return 0;
        }
        // One alarm slot serves both passes; phase_ tells whether it ends the first or the race.
        if (slot == finishAlarm_ && phase_ == 1) {
            endPass();
        } else if (slot == finishAlarm_ && phase_ == 2) {
            freeAlarm(finishAlarm_);
            for (RacerSprite* r : runners_)
                if (r) r->frozen = 1;
            awaitingSounds_ = 1;
            raceOver_ = 1;
            playSoundEffect(sounds_[kFinish]);
        } else if (slot == stepAlarm_ && !mishap_) {
            // New delays for both runners at a step alarm let the lead change within a pass.
            if (runners_[0]) runners_[0]->stepDelay = newStepDelay();
            drawMishaps();
            if (runners_[1]) runners_[1]->stepDelay = newStepDelay();
        }
        return 1;
    }
    case kEventSuspend: kept_.keep(); return 1;
    case kEventResume:
        kept_.restore();
        // The conversation pushed by settle has closed, so the player moves on.
        queueScreen(1, 200, 14000);
        return 1;
    default: return 0;
    }
}

void RaceScreen::draw() {
    if (gMainStage) gMainStage->update(nullptr, false);
}

}  // namespace trail
