// A conversation walked by clicks on the demo data: at place 4000 the
// partner office (an opener whose condition holds, a reply, taking a
// partner), then the store (a purchase, one the party cannot afford with the
// partner's money remark over it, climbing back to the open choices, and the
// way out).
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/testing/golden.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/tests/tavik_run.h"
#include "trail/game/game_context.h"
#include "trail/game/screens.h"
#include "trail/game/talk_screen.h"

using namespace tavik_test;

namespace trail {
namespace {

constexpr int kLeft = 20, kTop = 60;
std::string clickAt(int x, int y) { return "click " + std::to_string(kLeft + x) + " " + std::to_string(kTop + y) + "\n"; }
std::string wait(int ms) { return "wait " + std::to_string(ms) + "\n"; }
// Choice button i of a conversation (partner layout or the others').
std::string choose(int i, bool partner) { return clickAt(partner ? 300 : 250, 310 + 25 * i); }

struct Opened {
    uint16_t conversation;
    int cash;
    int16_t partner;
};
std::vector<Opened> gOpened;

int recordingEntry(win16::HINSTANCE instance, win16::HINSTANCE previous, win16::LPSTR line, int show) {
    gOpened.clear();
    registerScreenClass(300, [](uint16_t value, uint16_t current) {
        gOpened.push_back({value, gGameContext ? gGameContext->supply(0) : -1,
                           gGameContext ? gGameContext->partner() : int16_t{-2}});
        return makeTalkScreen(value, current);
    });
    const int result = WinMain(instance, previous, line, show);
    clearScreenClasses();
    return result;
}

struct TalkWalk : TavikRun {
    void SetUp() override {
        TavikRun::SetUp();
        dataDir = std::string(CLASSICS_BINARY_DIR) + "/data/tavik";
        seed = 7;
    }
};

// New Game through the name dialog and the journal to place 4000.
std::string toTheLanding() {
    return wait(9000) + clickAt(300, 200) + wait(3000) + "type Ann\nkey Enter\n" + wait(1500) + clickAt(140, 370) +
           wait(2000);
}

TEST_F(TalkWalk, PartnerThenAPurchaseAndOneTooDear) {
    const std::string shot = path("store.png"), after = path("back.png");
    std::string script = toTheLanding();
    script += clickAt(90, 250) + wait(5000);           // the partner office: its opener is spoken
    script += choose(0, true) + wait(5000);            // who could be my partner? (a spoken reply)
    script += choose(0, true) + wait(1500);            // the first one: the partner joins, the talk ends
    script += clickAt(230, 250) + wait(5000);          // the store
    script += choose(0, false) + wait(3000);           // a good outfit
    script += choose(0, false) + wait(2000) + "shot " + shot + "\n" + wait(600);  // the warm one, 100 dollars
    script += choose(1, false) + wait(3000);           // the best one, 9000: the money remark opens
    script += choose(0, true) + wait(2000);            // all right
    script += "shot " + after + "\n";
    script += choose(3, false) + wait(1500);           // nothing today
    script += "key Alt+F4\nwait 300\nkey n\nwait 300\n";
    run(script, 90000, recordingEntry);
    ASSERT_EQ(gOpened.size(), 3u);
    EXPECT_EQ(gOpened[0].conversation, 3100);
    EXPECT_EQ(gOpened[0].cash, 350);
    EXPECT_EQ(gOpened[1].conversation, 4100);
    EXPECT_EQ(gOpened[1].partner, 1);
    EXPECT_EQ(gOpened[1].cash, 850);  // the partner's money
    EXPECT_EQ(gOpened[2].conversation, 1);  // partner 1's money remark
    EXPECT_EQ(gOpened[2].cash, 750);        // the warm outfit paid for
    host::Image image;
    ASSERT_TRUE(host::readPng(shot, image));
    EXPECT_TRUE(host::testing::MatchesGolden(image, std::string(CLASSICS_TEST_DIR) + "/golden/store_talk.png"));
}

}  // namespace
}  // namespace trail
