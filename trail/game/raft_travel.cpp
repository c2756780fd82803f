/*
 * Moves the raft along its route one walk alarm at a time and turns what it meets into screen
 * changes. raftStep adds speed_ to progress_, converts that into route steps and acts on the code
 * of the step just left; the base class's travel tick then runs for the new step. Rapids set
 * stopped_, which holds the raft almost still until their scene closes and the resume event queues
 * the world map. Suspend and resume are handled here first and then passed on to the base class.
 */
#include "trail/game/raft_travel.h"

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

// Three groups of three, for no crash, one crash, and two or more. Within a group: calm water,
// rough water in weather 0, rough water in other weather.
constexpr int16_t kRaftSpeeds[9] = {60, 30, 20, 50, 25, 15, 40, 20, 10};
constexpr int16_t kStepLength = 40;

bool isRapids(uint16_t code) { return code == 33203 || code == 33204 || code == 33205; }
bool isRaftScenery(uint32_t id) { return id >= 33201 && id <= 33205; }

DailySimulation* daily() { return gDailySimulation; }
int16_t weather() { return daily() ? daily()->weather() : 0; }
// The walk counter serves as the crash count, held to the last group of the speed table.
int16_t crashRow() { return static_cast<int16_t>(std::min<uint16_t>(game().walkCounter(), 2)); }

}  // namespace

int16_t raftSpeed(uint16_t crashes, bool rough, int16_t w, uint16_t design) {
    const int row = 3 * std::min<uint16_t>(crashes, 2) + (rough ? (w != 0 ? 2 : 1) : 0);
    // One crash on rough water in weather 2 gives row 3 + 2 = 5, speed 15. Design 3 takes off 5,
    // leaving 10, while designs 1 and 2 add 5 and 10.
    int s = kRaftSpeeds[row];
    s += design > 2 ? -5 : 5 * design;
    return static_cast<int16_t>(std::max(s, 1));
}

RaftTravelScreen::RaftTravelScreen(uint16_t v) : TravelScreen(v) {
    loadRoute("SMAP", RouteMap::kShipWords);
    if (gAlarmSet) walkAlarm_ = gAlarmSet->add(35);
    travelState_.route = 3;
    travelState_.mode = kRaft;
    travelState_.locationKind = 400;
    storeLocation();
    if (step_ == 0) noteTripStart();
    // A journey resumed beyond step 74 starts directly on the second map, set up with the same
    // picture numbers and scenery position as in changeMap.
    if (step_ > kLastStepOfFirstMap) {
        setStampedBackground(30021, 33221, 105, 10);
        addScenery(33203, 347, 278);
        secondMap_ = 1;
    } else {
        setStampedBackground(30020, 33220, 232, 24);
        addScenery(33201, 332, 284);
        addScenery(33202, 330, 208);
        addScenery(33204, 284, 205);
        addScenery(33205, 275, 195);
    }
    lastTrailRow_ = 399;
    scenePushed_ = dateOnly_ = stopped_ = mapChanged_ = 0;
    makeWalker(33100, static_cast<int16_t>(3 * crashRow() + weather()));
    conditionRow_ = 0;
    speed_ = 60;
    gaugeMax_ = kGaugeMax;
    if (gMainStage) gMainStage->update(nullptr, false);
    calmWaterSound_.fetch(kSoundEffect, 42000);
    clearSound_.fetch(kSoundEffect, 7009);
}

RaftTravelScreen::~RaftTravelScreen() { removeScenery(); }

void RaftTravelScreen::changeMap() {
    // The second map keeps one scenery sprite, the first, renamed.
    Sprite* kept = scenery_[0];
    // Taken out of the list first, so that removeScenery leaves this sprite alone.
    scenery_[0] = nullptr;
    removeScenery();
    setStampedBackground(30021, 33221, 105, 10);
    if (kept) {
        // With this id a click on the sprite opens the scene of rapids 33203.
        kept->id = 33203;
        kept->moveTo(347, 278);
        scenery_[0] = kept;
        sceneryCount_ = 1;
    }
    secondMap_ = 1;
    mapChanged_ = 1;
    lastTrailRow_ = 399;
    if (gMainStage) gMainStage->update(nullptr, false);
    if (gMainWindow) gMainWindow->invalidate(nullptr);
}

void RaftTravelScreen::raftStep() {
    progress_ = static_cast<int16_t>(progress_ + speed_);
    uint16_t code = 0;
    bool moved = false;
    // One alarm can cover several steps: progress 30 and speed 60 make 90, which is two steps with
    // 10 left over.
    while (progress_ > kStepLength - 1) {
        // Past the route's end (no code 2, or a saved step beyond it): arrive.
        code = step_ < route_.count() ? currentWord(routeword::kShipCode) : 2;
        // A non-zero code drops the leftover progress and so ends the loop. Otherwise a further
        // step would overwrite the code before it is acted on below.
        progress_ = code != 0 ? 0 : static_cast<int16_t>(progress_ - kStepLength);
        const int16_t left = step_++;
        moved = true;
        // Leaving step 74 puts the raft on step 75, in line with the constructor's test.
        if (left == kLastStepOfFirstMap) changeMap();
    }
    if (moved) {
        storeLocation();
        if (code == 2) {
            goToPlace(21000);
            step_ = 0;
            progress_ = 0;
            dateOnly_ = 1;
        } else if (isRapids(code) || code == 33201 || code == 33202) {
            if (isRapids(code)) {
                // At speed 1 from progress 0 the next step is 40 alarms away. stopped_ keeps
                // computeSpeed from raising the speed again.
                speed_ = 1;
                stopped_ = 1;
            }
            scenePushed_ = 1;
            if (gScreenManager) gScreenManager->push(screenKey(1700, code));
            dateOnly_ = 1;
        } else {
            scenePushed_ = 0;
            dateOnly_ = 0;
        }
    }
    storeProgress();
}

void RaftTravelScreen::computeSpeed() {
    if (stopped_) return;
    GameContext& g = game();
    const int16_t d = crashRow();
    if (gScreenManager) gScreenManager->playMusic(static_cast<uint16_t>(10 + d));
    const bool rough = currentWord(routeword::kRough) != 0;
    // The same row as in raftSpeed, before the boat design is counted in.
    conditionRow_ = static_cast<int16_t>(3 * d + (rough ? (weather() != 0 ? 2 : 1) : 0));
    speed_ = raftSpeed(g.walkCounter(), rough, weather(), g.threeWayChoice());
}

int16_t RaftTravelScreen::walkerSequence() {
    // While a scene is pushed, the weather is left out and the row's first sequence is used.
    return static_cast<int16_t>(3 * crashRow() + (scenePushed_ ? 0 : weather()));
}

void RaftTravelScreen::playDailySounds() {
    if (currentWord(routeword::kRough) == 0 && randomBelow(5) < 1) calmWaterSound_.play();
    const int16_t w = weather();
    // Weather 0 plays its sound when it has just set in, and on about one day in eight while it
    // lasts.
    if (w == 0 && (w != lastWeather_ || randomBelow(8) < 1)) clearSound_.play();
}

int16_t RaftTravelScreen::countPlayingSounds() {
    return static_cast<int16_t>(rainSound_.playing() + calmWaterSound_.playing() + clearSound_.playing());
}

void RaftTravelScreen::drawRouteProgress() {
    if (mapChanged_) {
        // The new map starts untouched from its bottom row.
        mapChanged_ = 0;
        return;
    }
    const auto target = static_cast<int16_t>(routeRow());
    if (target == lastTrailRow_) return;
    recolourTrail(lastTrailRow_, target, kTrailColour, kWalkedColour, false);
    lastTrailRow_ = target;
}

uint32_t RaftTravelScreen::handleEvent(uint32_t event, uint32_t parameter) {
    const uint16_t code = eventCode(event);
    if (code == kEventAlarm && walkAlarm_ >= 0 && eventValue(event) == walkAlarm_) {
        raftStep();
        // Read after raftStep, so the water is that of the step the raft is on now.
        finishTravelTick(static_cast<int16_t>(currentWord(routeword::kRough)), false, 0);
        return 1;
    }
    if (code == kEventMouseDown && gMainStage) {
        Sprite* s = gMainStage->spriteAt(Point(static_cast<int16_t>(eventValue(event)), static_cast<int16_t>(parameter)));
        if (s && isScenery(s->id) && isRaftScenery(s->id)) {
            scenePushed_ = 1;
            if (gScreenManager) gScreenManager->push(screenKey(1700, static_cast<uint16_t>(s->id)));
            dateOnly_ = 1;
            return 1;
        }
    }
    if (code == kEventSuspend) releaseWalkerCels();
    if (code == kEventResume) {
        refetchWalkerCels(33100);
        scenePushed_ = 0;
        // Only rapids met on this screen lead on to the world map: a scene
        // looked at before the first tick after the rapids leaves the raft be.
        const uint16_t before = step_ > 0 ? route_.word(step_ - 1, routeword::kShipCode) : 0;
        if (stopped_ && isRapids(before)) {
            queueScreen(ScreenRequest::kGoTo, 600, before == 33204 ? 39001 : 39000);
            dateOnly_ = 1;
        } else {
            dateOnly_ = 0;
        }
    }
    return TravelScreen::handleEvent(event, parameter);
}

}  // namespace trail
