// The travel roads played headless on the demo data as a player would: from
// the landing's ship sign over the sea to the first place, up the trail on
// foot to the winter camp; and down the river by raft through the rapids and
// the world map to the gold town. Screens along the way match their goldens.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/testing/golden.h"
#include "trail/engine/alarmset.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/mainwindow.h"
#include "trail/engine/screenmanager.h"
#include "trail/game/game_context.h"
#include "trail/game/tests/demo_run.h"

namespace trail {
namespace {

using demo::clickAt;
using demo::wait;

// The screens the game went through: id, value and the virtual time.
struct Visit {
    uint16_t id, value;
    uint32_t ms;
};
std::vector<Visit> gVisits;

void noteScreen(win16::HWND, win16::UINT, win16::UINT, win16::DWORD) {
    Screen* s = gScreenManager ? gScreenManager->current() : nullptr;
    if (!s) return;
    if (gVisits.empty() || gVisits.back().id != s->id || gVisits.back().value != s->value)
        gVisits.push_back({s->id, s->value, gameTick() * 16});
}

int watchedEntry(win16::HINSTANCE instance, win16::HINSTANCE previous, win16::LPSTR commandLine, int show) {
    win16::SetTimer(win16::HWND{}, 0, 50, noteScreen);
    return WinMain(instance, previous, commandLine, show);
}

// A game that has built its boat (the first design) and sets off down the river.
class RiverbankScreen : public Screen {
public:
    uint32_t handleEvent(uint32_t event, uint32_t) override {
        if (eventCode(event) != kEventPaint) return 0;
        if (!sent_ && gGameContext && gScreenManager) {
            while (gGameContext->getDate().month != 6) gGameContext->advanceDate();
            gGameContext->setThreeWayChoice(1);
            gGameContext->setTravelStep(0);
            gGameContext->setTravelSegment(0);
            gScreenManager->queueRequest({ScreenRequest::kGoTo, 400, 33000, 0});
            sent_ = true;
        }
        if (gMainWindow && gMainWindow->beginPaint(0)) gMainWindow->endPaint();
        return 1;
    }

private:
    bool sent_ = false;
};

int riverEntry(win16::HINSTANCE instance, win16::HINSTANCE previous, win16::LPSTR commandLine, int show) {
    registerScreenClass(1000, [](uint16_t, uint16_t) { return new RiverbankScreen; });
    return watchedEntry(instance, previous, commandLine, show);
}

struct TravelRoad : demo::DemoRun {
    void SetUp() override {
        DemoRun::SetUp();
        gVisits.clear();
    }
    std::string golden(const std::string& name) const { return std::string(CLASSICS_TEST_DIR) + "/golden/" + name; }
    void expectGolden(const std::string& shot, const std::string& name) {
        host::Image image;
        ASSERT_TRUE(host::readPng(shot, image)) << shot;
        EXPECT_TRUE(host::testing::MatchesGolden(image, golden(name))) << name;
    }
    std::string visits() const {
        std::string out;
        for (const Visit& v : gVisits)
            out += std::to_string(v.id) + ":" + std::to_string(v.value) + "@" + std::to_string(v.ms) + " ";
        return out;
    }
};

TEST_F(TravelRoad, ShipThenFootToTheWinterCamp) {
    // A click at an empty corner now and then closes the scenes on the way.
    auto onTheWay = [](int seconds, int shotAt = -1, const std::string& shot = "") {
        std::string s;
        for (int i = 0; i < seconds; ++i) {
            s += wait(1000) + clickAt(20, 20);
            if (i == shotAt) s += "shot " + shot + "\n";
        }
        return s;
    };
    const std::string ship = path("ship.png"), foot = path("foot.png"), camp = path("camp.png");
    std::string script = demo::toTheLanding() + clickAt(370, 260);  // the ship sign
    script += onTheWay(12, 4, ship) + clickAt(300, 250);             // the first place's trail
    script += onTheWay(150, 17, foot) + "shot " + camp + "\n";
    script += demo::quitWithoutSaving();
    EXPECT_EQ(run(script, 200000, watchedEntry), 0);
    // Sea, the first place, the trail and the winter camp, in this order.
    std::vector<std::pair<uint16_t, uint16_t>> road;
    for (const Visit& v : gVisits)
        if (v.id == 400 || (v.id == 200 && v.value != 4000)) road.emplace_back(v.id, v.value);
    road.erase(std::unique(road.begin(), road.end()), road.end());
    const std::vector<std::pair<uint16_t, uint16_t>> expected = {{400, 31000}, {200, 5000}, {400, 32000}, {200, 19000}};
    EXPECT_EQ(road, expected) << visits();
    expectGolden(ship, "road_ship.png");
    expectGolden(foot, "road_foot.png");
    expectGolden(camp, "road_winter_camp.png");
}

TEST_F(TravelRoad, RaftThroughTheRapidsToTheGoldTown) {
    const std::string river = path("river.png"), second = path("second.png"), town = path("town.png");
    std::string script = "wait 2500\nkey Space\n";
    for (int i = 0; i < 19; ++i) script += wait(1000) + clickAt(20, 20) + (i == 14 ? "shot " + river + "\n" : "");
    // On the world map: up and to the right past the rocks, then straight up.
    script += "move " + std::to_string(demo::kLeft + 447) + " " + std::to_string(demo::kTop + 300) + "\n" + wait(2000);
    script += "move " + std::to_string(demo::kLeft + 224) + " " + std::to_string(demo::kTop) + "\n" + wait(6000);
    for (int i = 0; i < 30; ++i) script += wait(1000) + clickAt(20, 20) + (i == 12 ? "shot " + second + "\n" : "");
    script += "shot " + town + "\n" + demo::quitWithoutSaving();
    EXPECT_EQ(run(script, 80000, riverEntry), 0);
    clearScreenClasses();
    std::vector<std::pair<uint16_t, uint16_t>> road;
    for (const Visit& v : gVisits)
        if (v.id != 1000 && (v.id != 1700 || v.value == 33203)) road.emplace_back(v.id, v.value);
    road.erase(std::unique(road.begin(), road.end()), road.end());
    const std::vector<std::pair<uint16_t, uint16_t>> expected = {
        {400, 33000}, {1700, 33203}, {400, 33000}, {600, 39000}, {400, 33000}, {200, 21000}};
    EXPECT_EQ(road, expected) << visits();
    expectGolden(river, "road_raft.png");
    expectGolden(second, "road_raft_second_map.png");
    expectGolden(town, "road_gold_town.png");
}

}  // namespace
}  // namespace trail
