// The travel screens: the gauge, the route picture cut off at a row, and a
// seeded headless voyage from a prepared game to the ship's landing.
#include <gtest/gtest.h>

#include <string>

#include "platform/crt/crt.h"
#include "trail/engine/alarmset.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/mainwindow.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/stage.h"
#include "trail/engine/tests/graphics_support.h"
#include "trail/engine/tests/tavik_run.h"
#include "trail/game/game_context.h"
#include "trail/game/travel_screen.h"

using namespace tavik_test;

namespace trail {
namespace {

TEST(TravelGauge, NeedleForSpeed) {
    struct Case {
        int16_t speed, gaugeMax, x;
    };
    const Case cases[] = {
        {0, 26, 471}, {26, 26, 565}, {29, 26, 575},  // foot, above its gauge with bonuses
        {-13, 26, 518},                             // walking back: the size of the speed
        {0, 18, 471}, {18, 18, 565}, {9, 18, 518},  // ship
        {70, 70, 565}, {1, 70, 473},                // raft
    };
    for (const Case& c : cases) EXPECT_EQ(gaugeNeedleX(c.speed, c.gaugeMax), c.x) << c.speed << "/" << c.gaugeMax;
}

TEST(TravelSprite, ShowsOnlyTheLowestRows) {
    auto cels = testing::celGroup({testing::solid(16, 40, 77)});
    Rect area(0, 0, 60, 40);
    Stage stage(area, nullptr);
    auto* sprite = new TravelSprite(&stage, cels.get());
    sprite->moveTo(4, 10);  // rows 10..49
    struct Case {
        int16_t clip;
        int firstRow;  // the first row drawn
    };
    for (const Case& c : {Case{1, 49}, Case{10, 40}, Case{40, 10}, Case{400, 10}}) {
        stage.offscreen->fillRect(stage.area, 0);
        sprite->setClipRows(c.clip);
        sprite->tick();
        EXPECT_EQ(sprite->dirty, 1);
        sprite->draw(*stage.offscreen);
        for (int y = 0; y < 60; ++y)
            EXPECT_EQ(testing::pixelAt(*stage.offscreen, 8, y), y >= c.firstRow && y < 50 ? 77 : 0) << c.clip << " row " << y;
    }
    sprite->dirty = 0;
    sprite->tick();
    EXPECT_EQ(sprite->dirty, 0);  // unchanged rows: nothing to redraw
    sprite->addClipRows(3);
    EXPECT_EQ(sprite->clipRows(), 403);
    sprite->hide();
    stage.offscreen->fillRect(stage.area, 0);
    sprite->draw(*stage.offscreen);
    EXPECT_EQ(testing::pixelAt(*stage.offscreen, 8, 45), 0);
}

// ---- the program, headless ----

struct Voyage {
    uint16_t landing = 0;
    uint32_t arrivedAtMs = 0;
    uint16_t stepAfter = 99;
    uint16_t savedScreen = 0;
} gVoyage;

uint16_t gStartStep = 10;

class DockScreen : public Screen {
public:
    uint32_t handleEvent(uint32_t event, uint32_t) override {
        if (eventCode(event) != kEventPaint) return 0;
        if (!sent_ && gGameContext && gScreenManager) {
            crt::srand(7);
            gGameContext->setTravelStep(gStartStep);
            gGameContext->setTravelSegment(0);
            gGameContext->setPassageDestination(5000);
            gScreenManager->queueRequest({ScreenRequest::kGoTo, 400, 31000, 0});
            sent_ = true;
        }
        if (gMainWindow && gMainWindow->beginPaint(0)) gMainWindow->endPaint();
        return 1;
    }

private:
    bool sent_ = false;
};

class LandingScreen : public Screen {
public:
    explicit LandingScreen(uint16_t v) {
        gVoyage.landing = v;
        gVoyage.arrivedAtMs = gameTick() * 16;
        gVoyage.stepAfter = gGameContext ? gGameContext->travelStep() : 99;
        gVoyage.savedScreen = gGameContext ? gGameContext->savedScreenId() : 0;
    }
    uint32_t handleEvent(uint32_t event, uint32_t) override {
        if (eventCode(event) != kEventPaint) return 0;
        if (gMainWindow && gMainWindow->beginPaint(0)) gMainWindow->endPaint();
        return 1;
    }
};

int dockEntry(win16::HINSTANCE instance, win16::HINSTANCE previous, win16::LPSTR commandLine, int show) {
    registerScreenClass(1000, [](uint16_t, uint16_t) { return new DockScreen; });
    registerScreenClass(200, [](uint16_t v, uint16_t) -> Screen* { return new LandingScreen(v); });
    return WinMain(instance, previous, commandLine, show);
}

struct ShipRun : TavikRun {
    void SetUp() override {
        TavikRun::SetUp();
        dataDir = std::string(CLASSICS_BINARY_DIR) + "/data/tavik";
        gVoyage = Voyage{};
    }
    void TearDown() override {
        clearScreenClasses();
        TavikRun::TearDown();
    }
};

// From step 10 the ship passes one plain record and lands at the chosen
// place with the route step back at 0.
TEST_F(ShipRun, ArrivesAtItsLanding) {
    gStartStep = 10;
    EXPECT_EQ(run("wait 2500\nkey Space\nwait 8000\nquit\nwait 300\nkey N\nwait 300\n", 30000, dockEntry), 0);
    EXPECT_EQ(gVoyage.landing, 5000);
    EXPECT_EQ(gVoyage.stepAfter, 0);
    EXPECT_EQ(gVoyage.savedScreen, 400);
    EXPECT_EQ(gVoyage.arrivedAtMs, 4176u);  // the third travel tick after the splash
}

// A saved step past the route's end arrives at once instead of reading on.
TEST_F(ShipRun, AStepPastTheEndArrives) {
    gStartStep = 40;
    EXPECT_EQ(run("wait 2500\nkey Space\nwait 6000\nquit\nwait 300\nkey N\nwait 300\n", 30000, dockEntry), 0);
    EXPECT_EQ(gVoyage.landing, 5000);
    EXPECT_EQ(gVoyage.stepAfter, 0);
}

}  // namespace
}  // namespace trail
