// Foot and raft travel: the speed rules, the trail recolouring, and seeded
// headless walks and floats from a prepared game (the trail walked and
// walked back, a party at a standstill, the raft's map change and rapids).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/crt/crt.h"
#include "trail/engine/alarmset.h"
#include "trail/engine/animsprite.h"
#include "trail/engine/celsource.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/mainwindow.h"
#include "trail/engine/picture.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/tests/tavik_run.h"
#include "trail/game/daily_simulation.h"
#include "trail/game/foot_travel.h"
#include "trail/game/game_context.h"
#include "trail/game/raft_travel.h"
#include "trail/game/screen_support.h"

using namespace tavik_test;

namespace trail {
namespace {

TEST(FootSpeed, IndexPastTheTableReadsItsLastEntry) {
    struct Case {
        int index;
        int16_t speed;
    };
    for (const Case& c : {Case{0, 22}, Case{4, 10}, Case{19, 3}, Case{20, 3}, Case{22, 3}})
        EXPECT_EQ(footSpeedEntry(c.index), c.speed) << c.index;
}

TEST(RaftSpeed, ByCrashesWaterWeatherAndDesign) {
    struct Case {
        uint16_t crashes;
        bool rough;
        int16_t weather;
        uint16_t design;
        int16_t speed;
    };
    const Case cases[] = {
        {0, false, 0, 0, 60}, {0, false, 2, 0, 60},  // calm water: the weather does not count
        {0, true, 0, 0, 30},  {0, true, 1, 0, 20},   // rough water, fair and bad weather
        {1, false, 0, 1, 55}, {2, true, 2, 2, 20},   // designs 1 and 2 add 5 and 10
        {7, true, 1, 3, 5},                          // crashes count up to 2; design 3 takes 5
        {2, true, 2, 3, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(raftSpeed(c.crashes, c.rough, c.weather, c.design), c.speed)
            << c.crashes << " " << c.rough << " " << c.weather << " " << c.design;
}

TEST(TrailRecolouring, TurnsOneColourOnTheRowsGiven) {
    // 6 x 4: the trail (98) in column 2, and at 4 on row 3.
    std::vector<uint8_t> p(8 * 4, 5);
    for (int y = 0; y < 4; ++y) p[y * 8 + 2] = 98;
    p[3 * 8 + 4] = 98;
    p[0 * 8 + 7] = 98;  // past the width: padding, never touched
    struct Case {
        int first, last;
        int16_t left, right;
        int changed;
    };
    const Case cases[] = {
        {3, 2, 2, 5, 3},    // bottom up, both rows included
        {1, 3, 2, 5, 4},    // either order
        {9, 3, 2, 5, 2},    // rows past the picture stop at its last row
        {-4, 0, 2, 3, 1},
        {1, 1, 2, 3, 1},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> q = p;
        const ColumnSpan span = recolourRows(q.data(), 8, 6, 4, c.first, c.last, 98, 74);
        EXPECT_EQ(span.left, c.left) << c.first << ".." << c.last;
        EXPECT_EQ(span.right, c.right) << c.first << ".." << c.last;
        int changed = 0;
        for (size_t i = 0; i < q.size(); ++i) changed += q[i] != p[i];
        EXPECT_EQ(changed, c.changed) << c.first << ".." << c.last;
        EXPECT_EQ(q[7], 98);
    }
    std::vector<uint8_t> q = p;
    EXPECT_TRUE(recolourRows(q.data(), 8, 6, 4, 0, 3, 74, 98).empty());  // nothing of that colour
    EXPECT_TRUE(recolourRows(nullptr, 8, 6, 4, 0, 3, 98, 74).empty());
}

// ---- the program, headless ----

// The background's pixels (its picture's width, row by row).
std::vector<uint8_t> pixelsOf(CelSource* source) {
    Rect r;
    Picture* p = source ? source->picture(r) : nullptr;
    std::vector<uint8_t> out;
    if (!p) return out;
    const uint8_t* px = p->lockPixels();
    for (int y = 0; y < p->height() && px; ++y)
        out.insert(out.end(), px + y * p->rowLength, px + y * p->rowLength + p->width());
    p->unlockPixels();
    return out;
}

// The stored picture with the trail walked (98 as 74) on the rows from `firstRow` on.
std::vector<uint8_t> walked(std::vector<uint8_t> picture, int firstRow) {
    for (size_t i = static_cast<size_t>(std::max(firstRow, 0)) * 600; i < picture.size(); ++i)
        if (picture[i] == kTrailColour) picture[i] = kWalkedColour;
    return picture;
}

struct Trip {
    std::vector<int16_t> steps;      // after each travel tick
    std::vector<uint16_t> days;      // days elapsed after each tick
    std::vector<int16_t> sequences;  // the walker's sequence after each tick
    std::vector<bool> stopSound;     // the stop sound playing after each tick
    std::vector<bool> waiting;       // an event waiting after each tick
    std::vector<bool> raining;       // the rain sound playing after each tick
    std::vector<bool> standing;      // the party stopped after each tick
    int trailMismatches = 0;         // ticks whose background was not the stored picture, walked
    bool restored = false;           // the last tick's background was the stored picture exactly
    int mapChanges = 0;
    uint16_t placeValue = 0, sceneValue = 0, worldValue = 0, stepAtWorld = 0;
    std::vector<std::string> dialogs;  // captions of the dialogs seen, in order
    uint16_t paceAfter = 99;
    uint32_t leftAtMs = 0;
    // The walker's cels while a scene covered the screen and once it was back:
    // whether the walker had its picture, and the picture cache's holders of it.
    int estimateMismatches = 0;  // ticks whose food-warning estimates were not the foot screen's
    int celsInScene = -1, holdersInScene = -1, celsAfterScene = -1, holdersAfterScene = -1;
} gTrip;

std::function<void(GameContext&)> gPrepare;
uint16_t gRoute = 32000;
int16_t gTurnBackAt = -1;   // the step at which the party turns back (-1: never)
int16_t gHaltDays = 0;      // a standstill from the start
unsigned gSeed = 1;

// Notes the caption of every dialog that comes up over the main window.
void noteDialog(win16::HWND, win16::UINT, win16::UINT, win16::DWORD) {
    win16::HWND active = win16::GetActiveWindow();
    if (!active || !gMainWindow || active == gMainWindow->hwnd) return;
    char caption[64] = {};
    win16::GetWindowText(active, caption, sizeof caption);
    if (gTrip.dialogs.empty() || gTrip.dialogs.back() != caption) gTrip.dialogs.emplace_back(caption);
}

uint16_t walkerPicture(uint16_t route) { return route == 31000 ? 31100 : route >= 33000 ? 33100 : 32100; }

// Notes the walker's cels of the travel screen on top or, while a scene is
// being made over it, of the one below.
void noteWalker(const Screen* screen, int& cels, int& holders) {
    const auto* travel = dynamic_cast<const TravelScreen*>(screen);
    if (!travel || !gPictureCache) return;
    cels = travel->walker() && travel->walker()->celSource ? 1 : 0;
    holders = gPictureCache->holders(walkerPicture(travel->value));
}

void noteWalkerAfterScene(win16::HWND, win16::UINT, win16::UINT, win16::DWORD) {
    if (gTrip.sceneValue && gScreenManager)
        noteWalker(gScreenManager->current(), gTrip.celsAfterScene, gTrip.holdersAfterScene);
}

class StartScreen : public Screen {
public:
    uint32_t handleEvent(uint32_t event, uint32_t) override {
        if (eventCode(event) != kEventPaint) return 0;
        if (!sent_ && gGameContext && gScreenManager) {
            crt::srand(gSeed);
            gGameContext->setPartner(0);  // no partner: no conversations
            gGameContext->setTravelSegment(0);
            gGameContext->setResting(0);
            if (gPrepare) gPrepare(*gGameContext);
            gScreenManager->queueRequest({ScreenRequest::kGoTo, 400, gRoute, 0});
            win16::SetTimer(win16::HWND{}, 0, 100, noteDialog);
            win16::SetTimer(win16::HWND{}, 0, 100, noteWalkerAfterScene);
            sent_ = true;
        }
        if (gMainWindow && gMainWindow->beginPaint(0)) gMainWindow->endPaint();
        return 1;
    }

private:
    bool sent_ = false;
};

// Where the party goes: records it and stays (a scene closes at once).
class StandIn : public Screen {
public:
    StandIn(uint16_t screenId, uint16_t v) {
        if (screenId == 200) gTrip.placeValue = v;
        if (screenId == 600) {
            gTrip.worldValue = v;
            gTrip.stepAtWorld = gGameContext ? gGameContext->travelStep() : 0;
        }
        if (screenId == 1700) {
            if (gScreenManager) noteWalker(gScreenManager->current(), gTrip.celsInScene, gTrip.holdersInScene);
            gTrip.sceneValue = v;
            if (gScreenManager) gScreenManager->queuePop();
        }
        if (screenId != 1700) gTrip.leftAtMs = gameTick() * 16;
    }
    uint32_t handleEvent(uint32_t event, uint32_t) override {
        if (eventCode(event) != kEventPaint) return 0;
        if (gMainWindow && gMainWindow->beginPaint(0)) gMainWindow->endPaint();
        return 1;
    }
};

bool isWalkTick(uint32_t event, int16_t walkAlarm) {
    return eventCode(event) == kEventAlarm && walkAlarm >= 0 && eventValue(event) == walkAlarm;
}

class WatchedFoot : public FootTravelScreen {
public:
    explicit WatchedFoot(uint16_t v) : FootTravelScreen(v) {
        stored_ = pixelsOf(background_);
        if (gHaltDays && gDailySimulation) gDailySimulation->haltForDays(static_cast<uint16_t>(gHaltDays));
    }
    uint32_t handleEvent(uint32_t event, uint32_t parameter) override {
        const bool tick = isWalkTick(event, walkAlarm_);
        const uint32_t r = FootTravelScreen::handleEvent(event, parameter);
        if (!tick) return r;
        gTrip.steps.push_back(step());
        gTrip.waiting.push_back(eventPending());
        gTrip.raining.push_back(rainSound_.playing());
        gTrip.standing.push_back(stopped());
        gTrip.paceAfter = game().pace();
        gTrip.days.push_back(game().daysElapsed());
        gTrip.sequences.push_back(lastWalkerSequence_);
        gTrip.stopSound.push_back(stopSound_.playing());
        // The rows below lastTrailRow are walked; the row itself is as the
        // party left it (walked going up, not yet walked at the start).
        const std::vector<uint8_t> now = pixelsOf(background_);
        if (now != walked(stored_, lastTrailRow()) && now != walked(stored_, lastTrailRow() + 1))
            ++gTrip.trailMismatches;
        gTrip.restored = now == stored_;
        int16_t ahead = -1, behind = -1;
        if (!ScreenGameShell().routeDayEstimates(ahead, behind) || ahead != daysAhead() || behind != daysBehind())
            ++gTrip.estimateMismatches;
        if (step() == gTurnBackAt && !returning())
            FootTravelScreen::handleEvent(screenEvent(kEventCommand, 350), 0);  // a conversation's turning back
        return r;
    }

private:
    std::vector<uint8_t> stored_;
};

class WatchedRaft : public RaftTravelScreen {
public:
    explicit WatchedRaft(uint16_t v) : RaftTravelScreen(v) { stored_ = pixelsOf(background_); }
    uint32_t handleEvent(uint32_t event, uint32_t parameter) override {
        const bool tick = isWalkTick(event, walkAlarm_);
        const bool before = onSecondMap();
        const uint32_t r = RaftTravelScreen::handleEvent(event, parameter);
        // The arrival starts the route again at step 0 as the party leaves.
        if (!tick || step() == 0) return r;
        gTrip.steps.push_back(step());
        if (onSecondMap() != before) {
            // The new map is shown untouched until the next tick draws on it.
            ++gTrip.mapChanges;
            stored_ = pixelsOf(background_);
            if (lastTrailRow() != 399) ++gTrip.trailMismatches;
        } else if (pixelsOf(background_) != walked(stored_, lastTrailRow())) {
            ++gTrip.trailMismatches;
        }
        return r;
    }

private:
    std::vector<uint8_t> stored_;
};

int travelEntry(win16::HINSTANCE instance, win16::HINSTANCE previous, win16::LPSTR commandLine, int show) {
    registerScreenClass(1000, [](uint16_t, uint16_t) { return new StartScreen; });
    registerScreenClass(400, [](uint16_t v, uint16_t) -> Screen* {
        if (v == 31000) return new ShipTravelScreen(v);
        if (v == 32000 || v == 32001) return new WatchedFoot(v);
        return new WatchedRaft(v);
    });
    for (uint16_t id : {200, 600, 1700})
        registerScreenClass(id, [id](uint16_t v, uint16_t) -> Screen* { return new StandIn(id, v); });
    return WinMain(instance, previous, commandLine, show);
}

struct TravelRun : TavikRun {
    void SetUp() override {
        TavikRun::SetUp();
        dataDir = std::string(CLASSICS_BINARY_DIR) + "/data/tavik";
        gTrip = Trip{};
        gPrepare = nullptr;
        gTurnBackAt = -1;
        gHaltDays = 0;
        gSeed = 1;
    }
    void TearDown() override {
        clearScreenClasses();
        TavikRun::TearDown();
    }
    int play(int ms, const std::string& first = "") {
        return run("wait 2500\nkey Space\n" + first + "wait " + std::to_string(ms) +
                       "\nquit\nwait 300\nkey N\nwait 300\n",
                   ms + 20000, travelEntry);
    }
};

void summer(GameContext& g, uint16_t step) {
    while (g.getDate().month != 6) g.advanceDate();
    g.setTravelStep(step);
}

// Up the trail to step 6, then back: every tick the background is the stored
// picture with the walked rows recoloured, and back at the start it is the
// stored picture again, byte for byte, as the party reaches place 5000.
TEST_F(TravelRun, FootWalksUpTheTrailAndBack) {
    gRoute = 32000;
    gTurnBackAt = 6;
    gPrepare = [](GameContext& g) { summer(g, 0); };
    EXPECT_EQ(play(30000), 0);
    ASSERT_FALSE(gTrip.steps.empty());
    EXPECT_EQ(*std::max_element(gTrip.steps.begin(), gTrip.steps.end()), 6);
    EXPECT_EQ(gTrip.trailMismatches, 0);
    EXPECT_TRUE(gTrip.restored);
    EXPECT_EQ(gTrip.placeValue, 5000);
    EXPECT_EQ(gTrip.estimateMismatches, 0);
}

// A day passes every fifth tick of a moving party; the fifth day's event
// comes with rain and waits until the rain sound has ended, and no day passes
// meanwhile.
TEST_F(TravelRun, FootDaysAndAnEventThatWaitsForTheRain) {
    gRoute = 32000;
    gSeed = 7;
    gPrepare = [](GameContext& g) { summer(g, 0); };
    EXPECT_EQ(play(9000), 0);
    const size_t n = gTrip.days.size();
    ASSERT_GE(n, 16u);
    EXPECT_TRUE(gTrip.waiting[4] && gTrip.raining[4]);
    int waited = 0, plainDays = 0;
    size_t lastDay = 0;
    for (size_t i = 1; i < n; ++i) {
        if (gTrip.waiting[i - 1]) {
            ++waited;
            EXPECT_EQ(gTrip.days[i], gTrip.days[i - 1]) << i;  // no day while it waits
            EXPECT_EQ(gTrip.waiting[i], gTrip.raining[i]) << i;  // shown once the rain has ended
        }
        if (gTrip.days[i] == gTrip.days[i - 1]) continue;
        bool plain = lastDay > 0;
        for (size_t k = lastDay; k <= i && plain; ++k) plain = !gTrip.waiting[k] && !gTrip.standing[k];
        if (plain) {
            EXPECT_EQ(i - lastDay, 5u) << i;
            ++plainDays;
        }
        lastDay = i;
    }
    EXPECT_GE(waited, 2);
    EXPECT_GE(plainDays, 1);
}

// The information and speed buttons open each kind's dialogs; the load
// dialog's OK sets the pace from its buttons, Cancel keeps it.
TEST_F(TravelRun, PanelButtonsOpenTheKindsDialogs) {
    struct Case {
        uint16_t route;
        std::string speedKeys;
        std::vector<std::string> dialogs;
        uint16_t pace;
    };
    const Case cases[] = {
        {31000, "key Enter\n", {"Ship Travel", "Ship Speed"}, 99},
        // From OK past Cancel to the checked button, then down to the next.
        {32000, "key Tab\nkey Tab\nkey Down\nkey Enter\n", {"Foot Travel", "Adjusting Weight"}, 1},
        {32000, "key Tab\nkey Tab\nkey Down\nkey Esc\n", {"Foot Travel", "Adjusting Weight"}, 0},
        {33000, "key Enter\n", {"Rafting", "Raft Speed"}, 99},
    };
    for (const Case& c : cases) {
        SetUp();
        gRoute = c.route;
        gPrepare = [](GameContext& g) {
            summer(g, 10);
            g.setPace(0);
        };
        // The information button at (472, 68) and the speed gauge at (456, 4)
        // of the client area (20, 59 on the screen), away from the needle.
        const std::string clicks = "wait 600\nclick 520 144\nwait 300\nkey Enter\nwait 300\nclick 540 74\nwait 300\n" +
                                   c.speedKeys;
        EXPECT_EQ(play(1500, clicks), 0) << c.route;
        // (Leaving asks whether to save the game.)
        ASSERT_GE(gTrip.dialogs.size(), 2u) << c.route;
        gTrip.dialogs.resize(2);
        EXPECT_EQ(gTrip.dialogs, c.dialogs) << c.route << " " << c.speedKeys;
        EXPECT_EQ(gTrip.paceAfter, c.pace) << c.route << " " << c.speedKeys;
        TearDown();
    }
}

// A party at a standstill shows sequence 11, plays the stop sound once, and
// passes a day every third tick.
TEST_F(TravelRun, FootPartyAtAStandstill) {
    gRoute = 32000;
    gHaltDays = 20;
    gPrepare = [](GameContext& g) { summer(g, 3); };
    EXPECT_EQ(play(5000), 0);
    ASSERT_GE(gTrip.steps.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(gTrip.steps[i], 3) << i;
        EXPECT_EQ(gTrip.sequences[i], 11) << i;
        EXPECT_EQ(gTrip.stopSound[i], i == 0) << i;
        EXPECT_EQ(gTrip.days[i] - gTrip.days[0], static_cast<int>((i + 1) / 3)) << i;
    }
}

// A saved step past the route's end arrives at the route's end place
// instead of reading beyond the records.
TEST_F(TravelRun, FootStepPastTheEndArrives) {
    gRoute = 32000;
    gPrepare = [](GameContext& g) { summer(g, 200); };
    EXPECT_EQ(play(6000), 0);
    EXPECT_EQ(gTrip.placeValue, 19000);
}

// A party turned back at step 0 reads no record before the first and goes
// to the route's first place.
TEST_F(TravelRun, FootBackAtTheStartGoesToTheFirstPlace) {
    gRoute = 32001;
    gPrepare = [](GameContext& g) {
        summer(g, 0);
        g.setResting(1);
    };
    EXPECT_EQ(play(3000), 0);
    EXPECT_EQ(gTrip.placeValue, 9000);
}

// From step 70 the raft passes step 74: the map changes once, the next
// drawing starts untouched from its bottom row, the second map is then
// recoloured as the first was, and the route's end arrives at place 21000.
TEST_F(TravelRun, RaftChangesItsMapOnceAfterStep74) {
    gRoute = 33000;
    gPrepare = [](GameContext& g) {
        summer(g, 70);
        g.setThreeWayChoice(2);
    };
    EXPECT_EQ(play(8000), 0);
    ASSERT_FALSE(gTrip.steps.empty());
    EXPECT_EQ(gTrip.steps.back(), 84);
    EXPECT_EQ(gTrip.mapChanges, 1);
    EXPECT_EQ(gTrip.placeValue, 21000);
    EXPECT_EQ(gTrip.trailMismatches, 0);
}

// Rapids stop the raft, show their scene, and when it closes the party goes
// to the world map with value 39000.
TEST_F(TravelRun, RaftRapidsLeadThroughTheirSceneToTheWorldMap) {
    gRoute = 33000;
    gPrepare = [](GameContext& g) {
        summer(g, 38);
        g.setThreeWayChoice(1);
    };
    EXPECT_EQ(play(8000), 0);
    EXPECT_EQ(gTrip.sceneValue, 33203);
    EXPECT_EQ(gTrip.worldValue, 39000);
    EXPECT_EQ(gTrip.stepAtWorld, 41);
}

}  // namespace
}  // namespace trail

namespace trail {
namespace {

// Back from the world map past the rapids, a scene looked at before the
// first tick closes onto the river, not onto the same rapids again.
TEST_F(TravelRun, RaftPastTheRapidsStaysOnTheRiverAfterAScene) {
    gRoute = 33000;
    gPrepare = [](GameContext& g) { summer(g, 41); };
    // Scenery 33201 stands at (332, 284) of the window's client area (20, 59).
    EXPECT_EQ(play(3000, "wait 200\nclick 360 360\n"), 0);
    EXPECT_EQ(gTrip.sceneValue, 33201);
    EXPECT_EQ(gTrip.worldValue, 0);
    ASSERT_FALSE(gTrip.steps.empty());
    EXPECT_GT(gTrip.steps.back(), 41);
}

}  // namespace
}  // namespace trail

namespace trail {
namespace {

// While a scene covers a travel screen, the speech-less edition lets the
// walker's cels go (the walker has no picture and the cache none of it) and
// fetches them again when the scene closes; the full edition keeps them.
TEST_F(TravelRun, SpeechlessWalkerLetsItsCelsGoUnderAScene) {
    struct Case {
        uint16_t route, step;
        std::string click;  // the scenery clicked; the ship meets its scene on the route
        uint16_t scene;
    };
    const Case cases[] = {
        {31000, 2, "", 31101},
        {32000, 3, "wait 200\nclick 290 254\n", 32200},
        {33000, 41, "wait 200\nclick 360 360\n", 33201},
    };
    for (const std::string edition : {"tavik-nospeech", "tavik"}) {
        for (const Case& c : cases) {
            SetUp();
            dataDir = std::string(CLASSICS_BINARY_DIR) + "/data/" + edition;
            gRoute = c.route;
            static uint16_t step;
            step = c.step;
            gPrepare = [](GameContext& g) { summer(g, step); };
            EXPECT_EQ(play(2500, c.click), 0) << edition << " " << c.route;
            const bool quiet = edition == "tavik-nospeech";
            EXPECT_EQ(gTrip.sceneValue, c.scene) << edition << " " << c.route;
            EXPECT_EQ(gTrip.celsInScene, quiet ? 0 : 1) << edition << " " << c.route;
            EXPECT_EQ(gTrip.holdersInScene, quiet ? 0 : 1) << edition << " " << c.route;
            EXPECT_EQ(gTrip.celsAfterScene, 1) << edition << " " << c.route;
            EXPECT_EQ(gTrip.holdersAfterScene, 1) << edition << " " << c.route;
            TearDown();
        }
    }
}

}  // namespace
}  // namespace trail
