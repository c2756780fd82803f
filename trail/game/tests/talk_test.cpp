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
#include "trail/game/tests/demo_run.h"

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

// The paid actions booked through the games host's conversation (its
// speaker books the shell game) with enough, exactly enough and too little
// money: each one the party cannot pay for brings partner 1's money remark,
// books nothing and fails. The stake of cards must cover its largest loss
// (125 points, rounded up).
struct Booking {
    const char* what;
    ActionRecord action;
    int16_t cash, gold;
    int wagerGame;       // the game the booking counts; 0 none
    bool booked;
    int16_t cashAfter;   // the gallery is paid at once; the others later
};
const Booking kBookings[] = {
    {"shell game, enough", {340, 2, 10}, 50, 0, 7, true, 50},
    {"shell game, exactly in cash and gold", {340, 2, 10}, 4, 6, 7, true, 4},
    {"shell game, a dollar short", {340, 2, 10}, 5, 4, 7, false, 5},
    {"shell game, nothing at all", {340, 3, 10}, 0, 0, 7, false, 0},
    {"a free show needs no money", {340, 1, 0}, 0, 0, 7, true, 0},
    {"race now, exactly", {346, 20, 1}, 20, 0, 32, true, 20},
    {"race now, short", {346, 20, 1}, 19, 0, 32, false, 19},
    {"race tomorrow, exactly in gold", {347, 20, 2}, 0, 20, 32, true, 0},
    {"race tomorrow, short", {347, 20, 2}, 10, 9, 32, false, 10},
    {"only watching the race", {346, 0, 0}, 0, 0, 32, true, 0},
    {"gallery, exactly", {342, 5, 0}, 5, 0, 8, true, 0},
    {"gallery, short", {342, 5, 0}, 4, 0, 8, false, 4},
    {"cards at 10, exactly 125 points", {348, 10, 0}, 13, 0, 6, true, 13},
    {"cards at 10, the stake alone", {348, 10, 0}, 12, 0, 6, false, 12},
};

struct Booked {
    uint32_t result;
    int16_t cash, played;
    int remarks;
};
std::vector<Booked> gBooked;
std::vector<uint16_t> gRemarks;

// The games host with a way to perform any action record.
class GamesHost : public TalkScreen {
public:
    GamesHost() : TalkScreen(21010, 4000) { build(); }
    uint32_t perform(const ActionRecord& a) {
        action_ = &a;
        const uint32_t result = performAction();
        action_ = nullptr;
        return result;
    }
};

// Place 4000's picture sign opens this: on its first paint each booking runs
// on a fresh games host.
class BookingDesk : public Screen {
public:
    uint32_t handleEvent(uint32_t event, uint32_t) override {
        if (eventCode(event) != kEventPaint || done_) return 0;
        done_ = true;
        GameContext& g = *gGameContext;
        g.setPartner(1);
        for (const Booking& b : kBookings) {
            g.setSupply(kCash, b.cash);
            g.setSupply(kGold, b.gold);
            const int16_t before = g.wagerPlayed(b.wagerGame);
            const size_t remarks = gRemarks.size();
            GamesHost host;
            const uint32_t result = host.perform(b.action);
            gBooked.push_back({result, g.supply(kCash), static_cast<int16_t>(g.wagerPlayed(b.wagerGame) - before),
                               static_cast<int>(gRemarks.size() - remarks)});
        }
        return 1;
    }

private:
    bool done_ = false;
};

int bookingEntry(win16::HINSTANCE instance, win16::HINSTANCE previous, win16::LPSTR line, int show) {
    gBooked.clear();
    gRemarks.clear();
    registerScreenClass(1700, [](uint16_t, uint16_t) -> Screen* { return new BookingDesk; });
    registerScreenClass(300, [](uint16_t value, uint16_t) -> Screen* {
        gRemarks.push_back(value);
        return nullptr;
    });
    // The games themselves stay away: only the booking is under test.
    for (uint16_t id : {1200, 1300, 1400, 1500}) registerScreenClass(id, [](uint16_t, uint16_t) -> Screen* { return nullptr; });
    const int result = WinMain(instance, previous, line, show);
    clearScreenClasses();
    return result;
}

TEST_F(TalkWalk, PaidActionsBookOnlyWhatThePartyCanPay) {
    run(demo::toTheLanding() + demo::pictureSign() + wait(1500) + demo::quitWithoutSaving(), 60000, bookingEntry);
    ASSERT_EQ(gBooked.size(), std::size(kBookings));
    for (size_t i = 0; i < gBooked.size(); ++i) {
        const Booking& b = kBookings[i];
        const Booked& r = gBooked[i];
        EXPECT_EQ(r.result, b.booked ? 1u : 0u) << b.what;
        EXPECT_EQ(r.played, b.booked ? 1 : 0) << b.what;
        EXPECT_EQ(r.remarks, b.booked ? 0 : 1) << b.what;
        EXPECT_EQ(r.cash, b.cashAfter) << b.what;
    }
    for (uint16_t remark : gRemarks) EXPECT_EQ(remark, 1);  // partner 1's money remark
}

}  // namespace
}  // namespace trail
