// The world map and its boat: the steering arithmetic as case tables, the
// tile stage's scrolling limits, and headless runs of the program in which
// the script's pointer steers the boat up the rapids or onto a rock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/host/testing/golden.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/mainwindow.h"
#include "trail/engine/port.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/stage.h"
#include "trail/engine/tests/screen_part.h"
#include "trail/engine/tests/tavik_run.h"
#include "trail/game/game_context.h"
#include "trail/game/rapids_boat.h"
#include "trail/game/screen_classes.h"
#include "trail/game/world_map.h"

using namespace tavik_test;

namespace trail {
namespace {

TEST(RapidsBoat, TargetAngle) {
    struct Case {
        int dx, dy;
        double degrees;
    };
    const Case cases[] = {
        {0, -50, 270}, {0, 50, 90},  // straight above and below: no division by zero
        {10, 0, 0},    {-10, 0, 180}, {10, 10, 45}, {-10, 10, 135}, {-10, -10, 225}, {10, -10, 315},
    };
    for (const Case& c : cases) EXPECT_NEAR(rapids::targetAngle(c.dx, c.dy), c.degrees, 0.01) << c.dx << "," << c.dy;
}

TEST(RapidsBoat, TurnDeadBandAndDirection) {
    struct Case {
        int16_t heading;
        double target;
        int16_t step, turn;
    };
    const Case cases[] = {
        {90, 95, 5, 0},      // 5 off: the dead band
        {90, 100.9, 5, 0},   // 10 off (integer)
        {90, 101, 5, 5},     // 11 off turns toward
        {100, 80, 6, -6},
        {10, 210, 2, -2},    // 200 off turns the other way
        {300, 90, 5, 5},     // 210 off, heading above
        {0, 180, 5, 5},      // exactly 180: the short way by comparison
    };
    for (const Case& c : cases) EXPECT_EQ(rapids::turnToward(c.heading, c.target, c.step), c.turn) << c.heading << "->" << c.target;
    EXPECT_EQ(rapids::turnStep(1), 5);
    EXPECT_EQ(rapids::turnStep(2), 6);
    EXPECT_EQ(rapids::turnStep(3), 2);
    EXPECT_EQ(rapids::turnStep(0), 5);
}

TEST(RapidsBoat, HeadingCels) {
    struct Case {
        int16_t heading, cel;
    };
    const Case cases[] = {{90, 0}, {66, 1}, {270, 8}, {0, 3}, {180, 12}, {359, 4}};
    for (const Case& c : cases) EXPECT_EQ(rapids::headingCel(c.heading, 16), c.cel) << c.heading;
    EXPECT_EQ(rapids::headingCel(90, 1), 0);  // a set of one cel
}

TEST(RapidsBoat, PlainWaterPushesUpAboutFivePixels) {
    // Direction 0 with strength 1 per cell, scaled by pace / count.
    for (int count : {1, 3, 6}) {
        double cx = 0, cy = 0;
        const double a = rapids::toRadians(rapids::kDirectionDegrees[0]);
        for (int i = 0; i < count; ++i) cx += std::cos(a), cy += std::sin(a);
        const int mx = static_cast<int>(5.0 / count * cx), my = static_cast<int>(-(5.0 / count) * cy);
        EXPECT_EQ(mx, 0);
        EXPECT_GE(my, -5);
        EXPECT_LE(my, -4);
    }
}

std::vector<uint8_t> mapBytes(uint16_t cols, uint16_t rows) {
    std::vector<uint8_t> b;
    for (uint16_t v : {cols, rows}) b.push_back(static_cast<uint8_t>(v)), b.push_back(static_cast<uint8_t>(v >> 8));
    b.resize(4 + 2u * cols * rows, 0);
    return b;
}

TEST(TileWorldStage, ScrollLimits) {
    struct Case {
        uint16_t cols, rows;
        int16_t x, y, ox, oy;
    };
    const Case cases[] = {
        {36, 48, 0, 0, 0, 16},         // never map row 0
        {36, 48, -50, -50, 0, 16},
        {36, 48, 72, 412, 72, 368},    // the bottom: rows - view rows
        {36, 48, 200, 100, 128, 100},  // the right: cols - view cols
        {28, 48, 40, 100, 0, 100},     // a map as wide as the view never scrolls sideways
        {36, 48, 100, 200, 100, 200},
    };
    for (const Case& c : cases) {
        WorldGrid grid(mapBytes(c.cols, c.rows));
        std::vector<uint8_t> tiles(256, 196);
        Rect area(0, 0, 400, 448);
        TileWorldStage stage(area, nullptr, Rect(0, 0, 25, 28), &grid, &tiles);
        EXPECT_EQ(stage.blockCols, 7);
        EXPECT_EQ(stage.blockRows, 7);
        stage.scrollTo(c.x, c.y);
        EXPECT_EQ(stage.worldOrigin.h, c.ox) << c.x << "," << c.y;
        EXPECT_EQ(stage.worldOrigin.v, c.oy) << c.x << "," << c.y;
    }
}

TEST(TileWorldStage, DrawsOnlyChangedTilesAndBlocks) {
    auto bytes = mapBytes(30, 30);
    bytes[4 + 2 * (30 * 1 + 0)] = 5;        // cell (0, 1): tile 5
    bytes[4 + 2 * (30 * 2 + 1)] = 0x07;     // cell (1, 2): 0x407 -> tile 7 by its low 10 bits
    bytes[4 + 2 * (30 * 2 + 1) + 1] = 0x04;
    bytes[4 + 2 * (30 * 3 + 2)] = 200;      // beyond the tiles: tile 0
    WorldGrid grid(bytes);
    std::vector<uint8_t> tiles(8 * 256);
    for (int t = 0; t < 8; ++t) std::fill(tiles.begin() + t * 256, tiles.begin() + (t + 1) * 256, static_cast<uint8_t>(100 + t));
    Rect area(0, 0, 400, 448);
    TileWorldStage stage(area, nullptr, Rect(0, 0, 25, 28), &grid, &tiles);
    stage.scrollTo(0, 16);  // origin (0, 16): no movement, so no tiles yet
    EXPECT_EQ(stage.tilesPending, 1);
    RectRegion region;
    stage.drawTiles(region);
    EXPECT_EQ(region.count() > 0, true);
    Picture& p = *stage.offscreen;
    p.lockPixels();
    auto at = [&](int x, int y) { return p.pixels[static_cast<size_t>(y) * p.rowLength + x]; };
    EXPECT_EQ(at(3, 3), 105);          // map row 1 is the view's row 0
    EXPECT_EQ(at(16 + 3, 16 + 3), 107);
    EXPECT_EQ(at(32 + 3, 32 + 3), 100);
    EXPECT_EQ(at(100, 100), 100);
    p.unlockPixels();
    RectRegion again;
    stage.drawTiles(again);  // the origin did not move: nothing
    EXPECT_EQ(again.count(), 0);
}

// ---- the program, headless ----

struct Journey {
    uint16_t leftFor = 0;       // screen id built after the map
    uint16_t leftValue = 0;
    bool mainStageAfter = false;
    uint16_t walkCounter = 0;
    bool markerRestored = false;
} gJourney;

uint16_t gDesign = 1;
int16_t gPartner = 2;

// The first screen: a game on the river, sent to the rapids at once.
class RiverScreen : public Screen {
public:
    uint32_t handleEvent(uint32_t event, uint32_t) override {
        if (eventCode(event) != kEventPaint) return 0;
        if (!sent_ && gGameContext && gScreenManager) {
            gGameContext->setThreeWayChoice(gDesign);
            gGameContext->setPartner(gPartner);
            gGameContext->setWalkCounter(0);
            gScreenManager->queueRequest({ScreenRequest::kGoTo, 600, 39000, 0});
            sent_ = true;
        }
        if (gMainWindow && gMainWindow->beginPaint(0)) gMainWindow->endPaint();
        return 1;
    }

private:
    bool sent_ = false;
};

// Where the boat goes: records what it finds.
class ArrivalScreen : public Screen {
public:
    ArrivalScreen(uint16_t screenId, uint16_t v) {
        gJourney.leftFor = screenId;
        gJourney.leftValue = v;
        gJourney.mainStageAfter = gMainStage && dynamic_cast<TileWorldStage*>(gMainStage) == nullptr &&
                                  gMainStage->area.right == 600 && gMainStage->area.bottom == 400;
        gJourney.walkCounter = gGameContext ? gGameContext->walkCounter() : 0;
    }
    uint32_t handleEvent(uint32_t event, uint32_t) override {
        if (eventCode(event) != kEventPaint) return 0;
        if (gMainWindow && gMainWindow->beginPaint(0)) gMainWindow->endPaint();
        return 1;
    }
};

int riverEntry(win16::HINSTANCE instance, win16::HINSTANCE previous, win16::LPSTR commandLine, int show) {
    registerScreenClass(1000, [](uint16_t, uint16_t) { return new RiverScreen; });
    for (uint16_t id : {400, 2400})
        registerScreenClass(id, [id](uint16_t v, uint16_t) -> Screen* { return new ArrivalScreen(id, v); });
    return WinMain(instance, previous, commandLine, show);
}

struct WorldMapRun : TavikRun {
    void SetUp() override {
        TavikRun::SetUp();
        dataDir = std::string(CLASSICS_BINARY_DIR) + "/data/tavik";
        gJourney = Journey{};
    }
    void TearDown() override {
        clearScreenClasses();
        TavikRun::TearDown();
    }
    // A point of the window's client area in screen pixels (the layer's frame and menu bar).
    static std::string at(int x, int y) { return std::to_string(kClientX + x) + " " + std::to_string(kClientY + y); }
    static constexpr int kClientX = 20, kClientY = 59;
};

// Waits out the splash with the pointer already where the boat will steer.
std::string start(const std::string& pointer) { return "wait 2500\nmove " + pointer + "\nkey Space\n"; }

// The map with the marker check: on its first paint two marker drawings
// leave the window as it was.
class CheckedWorldMap : public WorldMapScreen {
public:
    using WorldMapScreen::WorldMapScreen;
    uint32_t handleEvent(uint32_t event, uint32_t parameter) override {
        const uint32_t r = WorldMapScreen::handleEvent(event, parameter);
        if (eventCode(event) == kEventPaint && !checked_ && markerPlace().h >= 0) {
            checked_ = true;
            const win16::RECT window{0, 0, 640, 480};
            const host::Image before = testing::screenPart(window);
            toggleMarker();
            const host::Image once = testing::screenPart(window);
            toggleMarker();
            const host::Image twice = testing::screenPart(window);
            gJourney.markerRestored = once.rgb != before.rgb && twice.rgb == before.rgb;
        }
        return r;
    }

private:
    bool checked_ = false;
};

int checkedRiverEntry(win16::HINSTANCE instance, win16::HINSTANCE previous, win16::LPSTR commandLine, int show) {
    registerScreenClass(600, [](uint16_t v, uint16_t) -> Screen* { return new CheckedWorldMap(v); });
    return riverEntry(instance, previous, commandLine, show);
}

// Straight up: the boat reaches the top and the raft route follows with the
// ordinary stage back; the map as it looked half-way matches its picture.
TEST_F(WorldMapRun, StraightUpReachesTheRaftRoute) {
    gDesign = 1;
    const std::string shot = path("map.png");
    // Up and to the right past the rocks above the start, then straight up.
    const std::string script = start(at(447, 300)) + "wait 2000\nmove " + at(224, 0) +
                               "\nwait 1500\nshot " + shot +
                               "\nwait 4000\nquit\nwait 300\nkey N\nwait 300\n";
    run(script, 30000, checkedRiverEntry);
    EXPECT_TRUE(gJourney.markerRestored);
    EXPECT_EQ(gJourney.leftFor, 400);
    EXPECT_EQ(gJourney.leftValue, 33000);
    EXPECT_TRUE(gJourney.mainStageAfter);
    EXPECT_EQ(gJourney.walkCounter, 0);
    host::Image image, client;
    ASSERT_TRUE(host::readPng(shot, image));
    client.width = 600;
    client.height = 400;
    for (int y = 0; y < 400; ++y)
        client.rgb.insert(client.rgb.end(), image.rgb.begin() + ((y + kClientY) * image.width + kClientX) * 3,
                          image.rgb.begin() + ((y + kClientY) * image.width + kClientX + 600) * 3);
    EXPECT_TRUE(host::testing::MatchesGolden(client, std::string(CLASSICS_TEST_DIR) + "/golden/world_map.png"));
}

// Steered straight up onto the rocks above the start again and again: each
// crash counts, the boat restarts at the checkpoint, and the fifth crash
// sends the party to the camp that the partner chooses.
TEST_F(WorldMapRun, FifthCrashLeadsToTheCamp) {
    gDesign = 2;
    gPartner = 2;
    const std::string script = start(at(224, 0)) + "wait 22000\nquit\nwait 300\nkey N\nwait 300\n";
    EXPECT_EQ(run(script, 60000, riverEntry), 0);
    EXPECT_EQ(gJourney.leftFor, 2400);
    EXPECT_EQ(gJourney.leftValue, 19970);
    EXPECT_EQ(gJourney.walkCounter, 5);
    EXPECT_TRUE(gJourney.mainStageAfter);
}

}  // namespace
}  // namespace trail
