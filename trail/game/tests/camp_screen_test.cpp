// The camp: the partner's conversation at once, then the days it set pass on
// the date panel before the raft route starts.
#include <gtest/gtest.h>

#include <string>

#include "trail/engine/gameshell.h"
#include "trail/engine/mainwindow.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/tests/tavik_run.h"
#include "trail/game/game_context.h"
#include "trail/game/game_services.h"

using namespace tavik_test;

namespace trail {
namespace {

struct CampLog {
    uint16_t talk = 0;
    uint16_t leftFor = 0, leftValue = 0;
    uint16_t daysPassed = 0;
    uint16_t resting = 1;
} gCamp;

uint16_t gWaitDays = 3;
uint16_t gStartDays = 0;

void paintOnly() {
    if (gMainWindow && gMainWindow->beginPaint(0)) gMainWindow->endPaint();
}

class BankScreen : public Screen {
public:
    uint32_t handleEvent(uint32_t event, uint32_t) override {
        if (eventCode(event) != kEventPaint) return 0;
        // Only the first paint that finds both the context and the manager queues the camp. An
        // earlier paint leaves sent_ false so that a later one can try again.
        if (!sent_ && gGameContext && gScreenManager) {
            gGameContext->setPartner(3);
            // Set to 1 here so that the 0 expected at the raft shows a real change.
            gGameContext->setResting(1);
            gStartDays = gGameContext->daysElapsed();
            gScreenManager->queueRequest({ScreenRequest::kGoTo, 2400, 19960, 0});
            sent_ = true;
        }
        paintOnly();
        return 1;
    }

private:
    bool sent_ = false;
};

// The partner's talk: sets the days to wait and closes.
class TalkStandIn : public Screen {
public:
    explicit TalkStandIn(uint16_t v) {
        gCamp.talk = v;
        // The days are stored before the pop is queued, so they are in place when this screen
        // closes.
        screenWords().campWaitDays = gWaitDays;
        if (gScreenManager) gScreenManager->queuePop();
    }
    uint32_t handleEvent(uint32_t event, uint32_t) override {
        if (eventCode(event) != kEventPaint) return 0;
        paintOnly();
        return 1;
    }
};

class RaftStandIn : public Screen {
public:
    explicit RaftStandIn(uint16_t v) {
        gCamp.leftFor = 400;
        gCamp.leftValue = v;
        // The subtraction is done in int and cast back to 16 bits: a start on day 10 and an
        // arrival on day 13 log 3.
        gCamp.daysPassed = static_cast<uint16_t>(gGameContext->daysElapsed() - gStartDays);
        gCamp.resting = gGameContext->resting();
    }
    uint32_t handleEvent(uint32_t event, uint32_t) override {
        if (eventCode(event) != kEventPaint) return 0;
        paintOnly();
        return 1;
    }
};

int campEntry(win16::HINSTANCE instance, win16::HINSTANCE previous, win16::LPSTR commandLine, int show) {
    registerScreenClass(1000, [](uint16_t, uint16_t) { return new BankScreen; });
    registerScreenClass(300, [](uint16_t v, uint16_t) -> Screen* { return new TalkStandIn(v); });
    registerScreenClass(400, [](uint16_t v, uint16_t) -> Screen* { return new RaftStandIn(v); });
    return WinMain(instance, previous, commandLine, show);
}

struct CampRun : TavikRun {
    void SetUp() override {
        TavikRun::SetUp();
        dataDir = std::string(CLASSICS_BINARY_DIR) + "/data/tavik";
        // The log is global, so without this reset the 400 left by one test would fail the one
        // that expects no departure.
        gCamp = CampLog{};
    }
    void TearDown() override {
        clearScreenClasses();
        TavikRun::TearDown();
    }
};

constexpr char kScript[] = "wait 2500\nkey Space\nwait 8000\nquit\nwait 300\nkey N\nwait 300\n";

TEST_F(CampRun, ThreeDaysThenTheRaft) {
    gWaitDays = 3;
    EXPECT_EQ(run(kScript, 30000, campEntry), 0);
    EXPECT_EQ(gCamp.talk, 19960);  // partner 3
    EXPECT_EQ(gCamp.leftFor, 400);
    EXPECT_EQ(gCamp.leftValue, 33000);
    EXPECT_EQ(gCamp.daysPassed, 3);
    EXPECT_EQ(gCamp.resting, 0);
}

// The talk value proves the camp was reached, so the 0 in leftFor means that it stayed and not
// that it never opened.
TEST_F(CampRun, NoDaysToWaitStays) {
    gWaitDays = 0;
    EXPECT_EQ(run(kScript, 30000, campEntry), 0);
    EXPECT_EQ(gCamp.talk, 19960);
    EXPECT_EQ(gCamp.leftFor, 0);
}

}  // namespace
}  // namespace trail
