/*
 * Moves the party along a mountain route, one record at a time. The walking alarm calls footStep,
 * which adds the speed to the progress, changes the step when a record is crossed and lets
 * actOnCode open a scene or place; finishTravelTick then ends the tick. A party that turned back
 * uses the same path with a negative speed and takes its event codes from the record before its
 * step. walkerSequence works out the terrain code that computeSpeed reads, so it must run first
 * when the stretch changes.
 */
#include "trail/game/foot_travel.h"

#include <algorithm>

#include "trail/engine/alarmset.h"
#include "trail/engine/animsprite.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/mainwindow.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/soundmanager.h"
#include "trail/engine/stage.h"
#include "trail/game/game_context.h"
#include "trail/game/screen_support.h"

namespace trail {

namespace {

// Indexed by 2 * (2 * terrain code + stretch) + weather: terrain code 3 on stretch 1 in weather 1
// gives 15, a speed of 8.
constexpr int16_t kFootSpeeds[20] = {22, 17, 16, 11, 10, 8, 7, 5, 14, 11, 10, 7, 16, 12, 12, 8, 6, 3, 6, 3};
constexpr int16_t kStepLength = 25;
constexpr uint16_t kTalkTurnsBack = 350;

bool isFootScene(uint32_t code) {
    switch (code) {
    case 32200: case 32201: case 32202: case 32203: case 32205:
    case 32300: case 32301: case 32303: case 32304:
        return true;
    default:
        return false;
    }
}

DailySimulation* daily() { return gDailySimulation; }
int16_t weather() { return daily() ? daily()->weather() : 0; }

}  // namespace

int16_t footSpeedEntry(int index) { return kFootSpeeds[std::clamp(index, 0, 19)]; }

FootTravelScreen::FootTravelScreen(uint16_t v) : TravelScreen(v) {
    GameContext& g = game();
    loadRoute("FMAP", RouteMap::kFootWords);
    if (gAlarmSet) walkAlarm_ = gAlarmSet->add(28);
    partner_ = g.partner();
    returning_ = g.resting() ? 1 : 0;
    const uint16_t month = g.getDate().month;
    winter_ = month > 9 || month < 4 ? 1 : 0;
    if (winter_) g.setWinterStorm(1);
    stopSoundPlayed_ = 0;
    travelState_.route = static_cast<int16_t>(v - 31999);
    travelState_.mode = kFoot;
    travelState_.locationKind = 400;
    storeLocation();
    // walkerSequence reads winter_ and returning_ and sets terrainCode_, which the first speed
    // index below needs, so the walker is made between them.
    makeWalker(32100, walkerSequence());
    if (step_ == 0 && !returning_) noteTripStart();
    // Walking back, the limit lies one step higher: at step 65 the record ahead is 64, which still
    // belongs to the first picture.
    if (v == 32000 && step_ < 65 + returning_) {
        setStampedBackground(30010, 32220, 204, 77);
        addScenery(32200, 250, 179);
        addScenery(32201, 268, 135);
        addScenery(32202, 310, 78);
        addScenery(32203, 320, 69);
    } else if (v == 32000) {
        setStampedBackground(30011, 32221, 49, 74);
        addScenery(32205, 286, 140);
    } else if (step_ < 69 + returning_) {
        setStampedBackground(30010, 32320, 230, 104);
        addScenery(32300, 345, 215);
        addScenery(32301, 395, 135);
    } else {
        setStampedBackground(30011, 32321, 334, 77);
        addScenery(32303, 410, 340);
        addScenery(32304, 470, 180);
    }
    firstDrawReversed_ = returning_;
    lastTrailRow_ = 399;
    // The first speed reads the stretch as it stands (3 too).
    speedIndex_ = static_cast<int16_t>(2 * (2 * terrainCode_ + currentWord(routeword::kStretch)));
    speed_ = footSpeedEntry(speedIndex_);
    gaugeMax_ = kGaugeMax;
    if (gMainStage) gMainStage->update(nullptr, false);
    if (gMainWindow) gMainWindow->invalidate(nullptr);
    windSound_.fetch(kSoundEffect, 30004);
    stopSound_.fetch(kSoundEffect, 30008);
    eventSound_.fetch(kSoundEffect, 30009);
}

FootTravelScreen::~FootTravelScreen() { removeScenery(); }

int16_t FootTravelScreen::daysAhead() const { return daysAheadAtStep(step_); }

int16_t FootTravelScreen::daysBehind() const { return daysBehindAtStep(step_); }

int16_t FootTravelScreen::turnBack() {
    returning_ = 1;
    // Kept in the game too, so that a screen made later starts out walking back.
    game().setResting(1);
    return 1;
}

// A record is 25 units long and at most one is crossed per call, with the remainder carried over.
// Outward, progress 20 at speed 8 gives 28, so the step rises and 3 remain; back, progress 3 at
// speed -8 gives -5, so the step falls and 20 remain.
void FootTravelScreen::footStep() {
    progress_ = static_cast<int16_t>(progress_ + speed_);
    uint16_t code = 0;
    if (returning_ && progress_ < 1) {
        progress_ = static_cast<int16_t>(progress_ + kStepLength);
        if (step_ <= 0) {
            // Nothing lies before the first record: the party is back at the start.
            step_ = 0;
            progress_ = 0;
            dateOnly_ = 1;
            goToPlace(firstPlace());
            storeProgress();
            return;
        }
        code = route_.word(step_ - 1, routeword::kFootCode);
        --step_;
        storeLocation();
    } else if (!returning_ && progress_ >= kStepLength) {
        progress_ = static_cast<int16_t>(progress_ - kStepLength);
        // Past the route's end (no code 2, or a saved step beyond it): arrive.
        code = step_ < route_.count() ? currentWord(routeword::kFootCode) : 2;
        ++step_;
        storeLocation();
    }
    // At step 0 on the way back there is no record ahead, so a nonzero 1 is used and dateOnly_ is
    // set.
    const uint16_t next = returning_ ? (step_ == 0 ? 1 : route_.word(step_ - 1, routeword::kFootCode))
                                     : currentWord(routeword::kFootCode);
    dateOnly_ = next != 0 || code != 0 ? 1 : 0;
    actOnCode(code);
    // Stored last, because actOnCode may have changed the step and the progress.
    storeProgress();
}

void FootTravelScreen::actOnCode(uint16_t code) {
    switch (code) {
    case 2:
        goToPlace(19000);
        step_ = 0;
        progress_ = 0;
        break;
    case 5000:
    case 9000:
        if (!returning_) break;
        goToPlace(code);
        step_ = 0;
        progress_ = 0;
        break;
    case 14000:
    case 16000:
        scenePushed_ = 0;
        goToPlace(code);
        if (returning_) ++step_;
        break;
    case 32204:
        if (!returning_) goToPlace(11000);
        break;
    case 32302:
        if (!returning_) goToPlace(18000);
        break;
    default:
        if (isFootScene(code)) {
            scenePushed_ = 1;
            if (gScreenManager) gScreenManager->push(screenKey(1700, code));
            // Marks the stop sound as played, so that walkerSequence stays silent while the walker
            // stands for the scene.
            stopSoundPlayed_ = 1;
        } else {
            scenePushed_ = 0;
        }
        break;
    }
}

void FootTravelScreen::computeSpeed() {
    GameContext& g = game();
    const uint16_t stretch = currentWord(routeword::kStretch);
    const int t = stretch == 3 ? 1 : stretch;
    speedIndex_ = static_cast<int16_t>(2 * (2 * terrainCode_ + t) + weather());
    DailySimulation* d = daily();
    // A halt or winter weather 2 stops the party outright; otherwise the limit below keeps it
    // moving by at least 1.
    if ((d && d->halted() != 0) || (winter_ && weather() == 2)) {
        speed_ = 0;
        stopped_ = 1;
    } else {
        stopped_ = 0;
        int s = footSpeedEntry(speedIndex_);
        if (g.arrangement() == 0 && !returning_)
            s -= (static_cast<int>(g.supply(2)) - static_cast<int16_t>(g.foodAtStart())) / 750;
        if (partner_ == 1) s -= 1;
        if (partner_ == 4) s += 1;
        // In winter on stretch 0 with terrain code 3 and weather 0, the table gives 16; having
        // supply 4 makes it 18, and pace 1 then makes it 19.
        if (winter_ && g.supply(4) > 0) {
            if (stretch == 0) s += 2;
            else if (stretch == 1) s += 1;
            else if (stretch == 3) s += 4;
        }
        if (d && d->troubleState() != 0) s -= 2;
        s += g.pace();
        speed_ = static_cast<int16_t>(std::max(s, 1));
    }
    if (returning_) speed_ = static_cast<int16_t>(-speed_);
    if (gScreenManager) gScreenManager->playMusic(g.pace() == 0 ? 5 : g.pace() == 1 ? 6 : 7);
}

// Returns the walker's sequence and, on the way, sets terrainCode_ for the speed table. Stretch 1
// on terrain 2 keeps code 2 even in winter; otherwise winter means code 3.
int16_t FootTravelScreen::walkerSequence() {
    const uint16_t terrain = currentWord(routeword::kTerrain);
    const uint16_t stretch = currentWord(routeword::kStretch);
    if (stretch == 1 && terrain == 2) terrainCode_ = 2;
    else if (winter_) terrainCode_ = 3;
    else terrainCode_ = static_cast<int16_t>(terrain);
    int16_t sequence = 0;
    switch (stretch) {
    case 0: sequence = terrainCode_; break;
    case 1:
        if (terrainCode_ == 2) sequence = 6;
        else if (terrainCode_ == 3) sequence = returning_ ? 4 : 7;
        else sequence = 5;
        break;
    case 2: sequence = returning_ ? 4 : 8; break;
    case 3: sequence = 4; break;
    default: sequence = 0; break;
    }
    // Standing replaces the chosen sequence, but the terrain code is already up to date. The sound
    // plays once per stop, since the flag is cleared when walking goes on.
    if (stopped_ || scenePushed_) {
        if (!stopSoundPlayed_) stopSound_.play();
        stopSoundPlayed_ = 1;
        return 11;
    }
    stopSoundPlayed_ = 0;
    return sequence;
}

void FootTravelScreen::playDailySounds() {
    const int16_t w = weather();
    // Changed weather brings the wind at once; unchanged weather does so at one chance in five.
    if (winter_ && w != 0 && (w != lastWeather_ || randomBelow(5) < 1)) windSound_.play();
}

int16_t FootTravelScreen::countPlayingSounds() {
    return static_cast<int16_t>(rainSound_.playing() + eventSound_.playing() + windSound_.playing() +
                                stopSound_.playing());
}

void FootTravelScreen::drawRouteProgress() {
    // A screen entered while walking back first shows the trail walked up to
    // the record before the party, then walks it back from there.
    const bool firstReversed = firstDrawReversed_ != 0;
    const bool back = returning_ && !firstReversed;
    const int record = firstReversed && step_ > 0 ? step_ - 1 : step_;
    const auto target = static_cast<int16_t>(route_.word(record, routeword::kTrailRow));
    if (target != lastTrailRow_) {
        if (back) recolourTrail(lastTrailRow_, target, kWalkedColour, kTrailColour, true);
        else recolourTrail(lastTrailRow_, target, kTrailColour, kWalkedColour, true);
        lastTrailRow_ = target;
    }
    if (firstReversed) {
        firstDrawReversed_ = 0;
        // The next call recolours from row 0, so it has a span to turn back even if the record's
        // row is the same.
        lastTrailRow_ = 0;
    }
}

uint32_t FootTravelScreen::handleEvent(uint32_t event, uint32_t parameter) {
    const uint16_t code = eventCode(event);
    if (code == kEventAlarm && walkAlarm_ >= 0 && eventValue(event) == walkAlarm_) {
        footStep();
        finishTravelTick(terrainCode_, true, stopped_ ? 1 : 0);
        return 1;
    }
    if (code == kEventMouseDown && gMainStage) {
        Sprite* s = gMainStage->spriteAt(Point(static_cast<int16_t>(eventValue(event)), static_cast<int16_t>(parameter)));
        if (s && isScenery(s->id) && isFootScene(s->id)) {
            scenePushed_ = 1;
            if (gScreenManager) gScreenManager->push(screenKey(1700, static_cast<uint16_t>(s->id)));
            stopSoundPlayed_ = 1;
            return 1;
        }
    }
    if (code == kEventCommand && eventValue(event) == kTalkTurnsBack) return turnBack();
    // Suspend and resume also go on to the base class, so they do not return here.
    if (code == kEventSuspend) releaseWalkerCels();
    if (code == kEventResume) {
        refetchWalkerCels(32100);
        scenePushed_ = 0;
    }
    return TravelScreen::handleEvent(event, parameter);
}

}  // namespace trail
