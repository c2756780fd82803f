// Exhibit 5 started in one of its task views with the module state the story
// so far would have left, on the demo data: the keepers' return after the
// third task in each view, the dials' limits, the level marker at rest, and
// the link board shown without play.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "exhibit/engine/actors.h"
#include "exhibit/engine/input.h"
#include "exhibit/engine/startup.h"
#include "exhibit/engine/text.h"
#include "exhibit/exhibit5/exhibit5.h"
#include "exhibit/exhibit5/tests/road_player.h"
#include "exhibit/game/routines.h"
#include "exhibit/game/template.h"
#include "exhibit/game/tests/demo_run.h"

namespace exhibit {
namespace {

namespace fs = std::filesystem;
using road5::actorOfKind;
using road5::has;
using road5::ms;

constexpr uint8_t kKindA = 9, kKindB = 10, kKindMarker = 18;
constexpr int32_t kFirstViewDone = 0x37;
// Every bit of each task done, as the view's own course sets them.
constexpr int32_t kHoldersAllDone = 0x3F, kMachineAllDone = 0xF35, kLinksAllDone = 0xFF;

using State = std::vector<std::pair<int, int32_t>>;

// The view and the module state the run starts with.
int g_view = 1;
State g_state;

void EntryInView() {
    ExhibitFiveEntry();
    ModuleState[kMsCurrentView] = g_view;
    for (const auto& [entry, value] : g_state) ModuleState[static_cast<size_t>(entry)] = value;
}

struct Said {
    uint8_t kind = 0;  // the actor whose step opened the text
    uint16_t text = 0;
    bool operator==(const Said&) const = default;
};
void PrintTo(const Said& s, std::ostream* os) { *os << "actor kind " << int{s.kind} << " text " << s.text; }

// Reads and closes every text, notes who opened it and what sounded after
// the third task; the test's own part is `act`, called between texts.
struct ViewPlayer {
    std::function<void(ViewPlayer&, uint32_t)> act;
    std::vector<Said> said;
    std::set<int16_t> finaleCues;
    std::vector<uint8_t> returned;  // the keepers in the order they walked in again
    Said last;
    uint32_t since = 0;
    bool holding = false;  // the test's part holds something (a link)

    void press(int x, int y, uint32_t now) {
        testing::ClickAt(x, y);
        since = now;
    }
    // Ends the run at the end of the frame.
    void quit() { QuitRequested = 1; }

    void operator()() {
        uint32_t now = Ticks();
        if (now > 20000) quit();  // a run that goes nowhere ends
        // No sound driver plays the cues here: each one asked for is taken
        // off as a driver would.
        if (CuePending > 0) {
            if (ms(kTasksDone) == 3) finaleCues.insert(CueEffect);
            CuePending = -1;
        }
        for (uint8_t kind : {kKindA, kKindB}) {
            const Actor* a = actorOfKind(kind);
            if (a && a->state == 13 && ms(kTasksDone) == 3 &&
                std::find(returned.begin(), returned.end(), kind) == returned.end())
                returned.push_back(kind);
        }
        if (DialogLevel() > 0) {
            // A text stays open over several reads: a new one has another id or speaker.
            Said open{CurrentActor ? CurrentActor->kind : uint8_t{0}, OpenTextId()};
            if (!(open == last)) {
                last = open;
                said.push_back(open);
            }
            if (now - since > 12) {
                AddButtons(0x0100);
                since = now;
            }
            return;
        }
        last = Said{};
        if (act) act(*this, now);
    }

    std::vector<Said> keepersSaid() const {
        std::vector<Said> out;
        for (const Said& s : said)
            if (s.kind == kKindA || s.kind == kKindB) out.push_back(s);
        return out;
    }
};

int RunInView(int view, const State& state, ViewPlayer& player) {
    g_view = view;
    g_state = state;
    ModuleTable[5] = EntryInView;
    testing::g_player = std::ref(player);
    int code = VestroMain({"VESTRO", "-g5"});
    testing::g_player = nullptr;
    return code;
}

bool DemoBuilt() { return fs::exists(testing::kDemo + "vestro.NDX"); }

// The third task done in any view calls character A back first; A calls B;
// only the keeper whose view it is speaks (its question where it has one,
// then the closing text), the other walks in and out without a word, and
// the first to walk out again ends the module completed.
TEST(ExhibitFiveViews, TheThirdTaskCallsAFirstAndOnlyTheViewsOwnKeeperSpeaks) {
    if (!DemoBuilt()) GTEST_SKIP() << "demo data not built";
    // The keepers' steps, and the guide's and the companion's, who walk too.
    const std::set<int16_t> steps{32028, 32029, 32030, 32031, 32024, 32026, 32027};
    struct Case {
        const char* what;
        int view;
        State state;
        std::function<void(ViewPlayer&, uint32_t)> act;
        std::vector<Said> said;
        std::set<int16_t> alsoHeard;  // the task's own sounds that may still ring
    } cases[] = {
        {"view 2: dial C up to 2 sends the level to the top mark",
         2,
         {{kHolderBits, kHoldersAllDone & ~0x20}, {kDialA, 2}, {kDialB, 0}, {kDialC, 1}, {kMachineBits, kMachineAllDone},
          {kLinkBits, kLinksAllDone}},
         [](ViewPlayer& p, uint32_t now) {
             if (now > 30 && ms(kDialC) == 1 && now - p.since > 8) p.press(105, 78, now);
         },
         {{kKindB, 20115}, {kKindB, 20117}},
         {}},
        {"view 3: the crank on the machine with the right pair",
         3,
         {{kHolderBits, kHoldersAllDone}, {kMachineBits, 0xB15}, {kPairItem, kRightPair}, {kLinkBits, kLinksAllDone},
          {kCarriedItem, kStarterItem}, {kStarterItem, 0}},
         [](ViewPlayer& p, uint32_t now) {
             if (now > 30 && ms(kCarriedItem) == kStarterItem && now - p.since > 8) p.press(246, 81, now);
         },
         {{kKindA, 20121}, {kKindA, 20117}},
         {32019}},
        {"view 4: the last link joined",
         4,
         {{kHolderBits, kHoldersAllDone}, {kMachineBits, kMachineAllDone}, {kLinkBits, 0x7D}},
         [](ViewPlayer& p, uint32_t now) {
             if (now - p.since <= 8) return;
             if (OpenBoard() != kLinksOpen) {
                 if (now > 30 && !has(kLinkBits, kLinksDone)) p.press(200, 75, now);
             } else if (has(kLinkBits, 0x80)) {
                 p.press(5, 5, now);  // off the board
             } else {
                 // Link 3's plug, then its place.
                 if (p.holding) p.press(95, 115, now);
                 else p.press(160, 82, now);
                 p.holding = !p.holding;
             }
         },
         {{kKindB, 20117}},
         {}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::DemoRun run("vestro_five_views", true);
        State state = c.state;
        state.insert(state.begin(), {{kFirstViewBits, kFirstViewDone}, {kGiftBits, 1}, {kTasksDone, 2}});
        ViewPlayer player;
        player.act = c.act;
        EXPECT_EQ(RunInView(c.view, state, player), 1);
        EXPECT_EQ(ModuleResult, 1);
        EXPECT_EQ(ms(kTasksDone), 3);
        EXPECT_EQ(player.returned, (std::vector<uint8_t>{kKindA, kKindB}));
        EXPECT_EQ(player.keepersSaid(), c.said);
        // The walks are heard (each arrival has its step), no keeper's chatter.
        EXPECT_TRUE(player.finaleCues.count(32029) && player.finaleCues.count(32031));
        for (int16_t cue : player.finaleCues)
            EXPECT_TRUE(steps.count(cue) || c.alsoHeard.count(cue)) << "cue " << cue;
    }
}

// The six buttons move their dials one step within 0 ... 3; at either end a
// press changes nothing but still has the level recompute.
TEST(ExhibitFiveViews, TheDialsStopAtZeroAndThree) {
    if (!DemoBuilt()) GTEST_SKIP() << "demo data not built";
    struct Case {
        int button, dial, before, after;
    };
    static const Case cases[] = {
        {0, kDialA, 3, 3}, {0, kDialA, 2, 3}, {1, kDialA, 0, 0}, {1, kDialA, 1, 0},
        {2, kDialB, 0, 0}, {2, kDialB, 3, 2}, {3, kDialB, 3, 3}, {3, kDialB, 0, 1},
        {4, kDialC, 3, 3}, {4, kDialC, 1, 2}, {5, kDialC, 0, 0}, {5, kDialC, 2, 1},
    };
    static const int place[6][2] = {{214, 38}, {214, 48}, {214, 93}, {214, 103}, {100, 73}, {100, 83}};
    testing::DemoRun run("vestro_five_dials", true);
    std::vector<int32_t> after;
    std::vector<bool> recomputed;
    size_t next = 0;
    bool pressed = false;
    ViewPlayer player;
    player.act = [&](ViewPlayer& p, uint32_t now) {
        if (now < 30 || now - p.since <= 8) return;
        if (next == std::size(cases)) return p.quit();
        const Case& c = cases[next];
        if (!pressed) {
            ModuleState[static_cast<size_t>(c.dial)] = c.before;
            ModuleState[kDialCombination] = -1;  // stale, so a recompute shows
            p.press(place[c.button][0] + 5, place[c.button][1] + 5, now);
            pressed = true;
        } else {
            after.push_back(ms(c.dial));
            recomputed.push_back(ms(kDialCombination) == DialCombination(ms(kDialA), ms(kDialB), ms(kDialC)));
            pressed = false;
            ++next;
        }
    };
    // The task told, the holders empty: the dials work and the level stays.
    RunInView(2, {{kFirstViewBits, kFirstViewDone}, {kGiftBits, 1}, {kHolderBits, 0x10}}, player);
    ASSERT_EQ(after.size(), std::size(cases));
    for (size_t i = 0; i < after.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(::testing::Message() << "button " << c.button << " from " << c.before);
        EXPECT_EQ(after[i], c.after);
        EXPECT_TRUE(recomputed[i]);
    }
    EXPECT_EQ(ms(kHolderBits), 0x10);
    EXPECT_EQ(ms(kTasksDone), 0);
}

// Once the level reached the top mark the marker stands still: its picture
// does not change while the keeper comes back and talks.
TEST(ExhibitFiveViews, TheLevelMarkerHoldsStillWhenTheTaskIsDone) {
    if (!DemoBuilt()) GTEST_SKIP() << "demo data not built";
    testing::DemoRun run("vestro_five_marker", true);
    struct Look {
        int16_t sequence, frame, speed;
        int32_t y;
        bool operator==(const Look&) const = default;
    };
    std::vector<Look> looks;
    ViewPlayer player;
    player.act = [&](ViewPlayer& p, uint32_t now) {
        const Actor* m = actorOfKind(kKindMarker);
        if (m && m->state == 13)
            looks.push_back({m->sequence, static_cast<int16_t>(m->animPos >> 8), m->animSpeed, m->y >> 16});
        if (road5::keeperGone(kKindB) && has(kHolderBits, kHoldersDone)) return p.quit();
        if (now > 30 && ms(kDialC) == 1 && now - p.since > 8) p.press(105, 78, now);
    };
    RunInView(2,
              {{kFirstViewBits, kFirstViewDone}, {kGiftBits, 1}, {kHolderBits, 0x1F}, {kDialA, 2}, {kDialB, 0}, {kDialC, 1}},
              player);
    EXPECT_EQ(ms(kTasksDone), 1);
    ASSERT_GE(looks.size(), 10u);
    EXPECT_EQ(looks.front().sequence, 42 + DialCombination(2, 0, 2));
    EXPECT_EQ(looks.front().speed, 0);
    EXPECT_EQ(looks.front().y, 50);
    for (const Look& l : looks) EXPECT_EQ(l, looks.front());
}

// The link board opened only to look (before the pieces are made, or once
// the links are all joined) takes presses on plugs and places and drags in
// between, and the module state is as it was.
TEST(ExhibitFiveViews, TheLinkBoardShownOnlyChangesNothing) {
    if (!DemoBuilt()) GTEST_SKIP() << "demo data not built";
    static const int plug[4][2] = {{32, 82}, {32, 132}, {97, 82}, {160, 82}};
    static const int spot[4][2] = {{95, 115}, {95, 64}, {160, 115}, {95, 115}};
    struct Case {
        const char* what;
        int32_t linkBits, tasksDone;
    } cases[] = {
        {"told, the object not yet used", 0x05, 0},
        {"all joined", kLinksAllDone, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::DemoRun run("vestro_five_look", true);
        std::array<int32_t, 100> before{};
        int moves = 0;
        bool opened = false;
        ViewPlayer player;
        player.act = [&](ViewPlayer& p, uint32_t now) {
            if (now - p.since <= 4) return;
            if (OpenBoard() != kLinksOpen) {
                if (opened) return p.quit();
                if (now > 30) {
                    before = ModuleState;
                    p.press(200, 75, now);
                }
                return;
            }
            opened = true;
            // Each link: its plug, a drag across the board, its place.
            int link = moves / 4, part = moves % 4;
            if (link == 4) {
                p.press(5, 5, now);  // off the board
                return;
            }
            if (part == 0) p.press(plug[link][0], plug[link][1], now);
            else if (part == 3) p.press(spot[link][0], spot[link][1], now);
            else MoveCursor(60 + 40 * part, 90 + 10 * link);
            p.since = now;
            ++moves;
        };
        RunInView(4,
                  {{kFirstViewBits, kFirstViewDone}, {kGiftBits, 1}, {kHolderBits, kHoldersAllDone},
                   {kLinkBits, c.linkBits}, {kTasksDone, c.tasksDone}},
                  player);
        EXPECT_TRUE(opened);
        EXPECT_EQ(moves, 16);
        EXPECT_EQ(ms(kLinkBits), c.linkBits);
        EXPECT_EQ(ms(kTasksDone), c.tasksDone);
        for (int e = kFirstViewBits; e < kFiveItems + 18; ++e) EXPECT_EQ(ms(e), before[static_cast<size_t>(e)]) << e;
    }
}

}  // namespace
}  // namespace exhibit
