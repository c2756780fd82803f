// Exhibit 5's main road as a player called at every read of the mouse: the
// keepers' talks, the gift and puzzle A in the first room; the holders and
// the dials; puzzle B, a wrong pair and then the pair of parts 2 and 3, the
// small part and the crank; the link pieces and the link board; the keepers'
// return after the third task. Shared by the module's road test and the
// launcher's chain.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "exhibit/engine/actors.h"
#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/input.h"
#include "exhibit/engine/startup.h"
#include "exhibit/engine/text.h"
#include "exhibit/exhibit5/exhibit5.h"
#include "exhibit/game/puzzle.h"
#include "exhibit/game/template.h"
#include "exhibit/game/tests/demo_run.h"

namespace exhibit::road5 {

using testing::BagRank;
using testing::BagSlot;
using testing::Click;
using testing::ClickAt;
using testing::DoubleClickAt;
using testing::MoveTo;

inline int32_t ms(int i) { return ModuleState[static_cast<size_t>(i)]; }
inline bool has(int entry, int32_t bits) { return (ms(entry) & bits) == bits; }

inline const Actor* actorOfKind(uint8_t kind) {
    for (int i = 0; i < ActorCount; ++i)
        if (Actors[static_cast<size_t>(i)].kind == kind) return &Actors[static_cast<size_t>(i)];
    return nullptr;
}
// A keeper that came back, had its say and walked out again.
inline bool keeperGone(uint8_t kind) {
    const Actor* a = actorOfKind(kind);
    return a && a->state == 0 && a->sequence < 0;
}

// A point of piece k that no piece drawn after it covers.
inline bool visiblePoint(const PuzzleRecord& r, int k, ScreenPoint& out) {
    Handle set = LoadedSpriteSets[1];
    std::vector<int> order = PuzzleDrawOrder();
    auto above = std::find(order.begin(), order.end(), k);
    if (above == order.end()) return false;
    ScreenPoint d = r.offsets[static_cast<size_t>(k)];
    ScreenRect box;
    FrameBounds(set, r.pieces, k, d.x, d.y, box);
    for (int y = std::max<int>(box.top, r.board.top + 1); y < std::min<int>(box.bottom, r.board.bottom - 20); ++y)
        for (int x = std::max<int>(box.left, r.board.left + 1); x < std::min<int>(box.right, r.board.right - 1); ++x) {
            if (!FrameHit(set, r.pieces, k, x - d.x, y - d.y, 0)) continue;
            bool covered = false;
            for (auto it = above + 1; it != order.end() && !covered; ++it) {
                ScreenPoint o = r.offsets[static_cast<size_t>(*it)];
                covered = FrameHit(set, r.pieces, *it, x - o.x, y - o.y, 0) != 0;
            }
            if (!covered) {
                out = ScreenPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)};
                return true;
            }
        }
    return false;
}

struct Player {
    int step = 0;
    uint32_t since = 0;
    std::vector<int> views;
    std::vector<std::string> shots;
    std::function<void(const std::string&)> shot;
    // The puzzle: a piece carried to its home place.
    bool carrying = false;
    ScreenPoint dropAt;
    // The workbench: the parts still to place, in order.
    std::vector<int> parts;
    // The item panel: the items to pick, in order (the last one stays carried).
    std::vector<int> picks;
    uint32_t hovered = 0;
    bool linksShot = false;
    bool reopenShot = false;
    bool escWhileRunning = false;

    bool ready(uint32_t now, uint32_t gap = 8) { return now - since > gap; }
    void press(int x, int y, uint32_t now) {
        ClickAt(x, y);
        since = now;
    }
    // Pointed at first, pressed a few ticks later (the cursor shape follows the hover).
    void hoverPress(int x, int y, uint32_t now, uint16_t buttons = 0x0100) {
        if (!hovered) {
            MoveTo(x, y);
            hovered = now;
        } else if (now - hovered > 4) {
            if (buttons == 0x1100) DoubleClickAt(x, y);
            else ClickAt(x, y);
            hovered = 0;
            since = now;
        }
    }
    void take(std::initializer_list<int> items, uint32_t now) {
        picks.assign(items);
        MoveTo(160, 0);
        since = now;
    }
    void next(uint32_t now) {
        ++step;
        since = now;
        hovered = 0;
    }

    void puzzle(const PuzzleRecord& r, uint32_t now) {
        if (!ready(now, 3)) return;
        if (IsPuzzleSolved(r)) {
            if (shot) shot(&r == &PuzzleA ? "puzzle_a_solved" : "puzzle_b_solved");
            press(5, 195, now);  // outside the board
            return;
        }
        if (carrying) {
            press(dropAt.x, dropAt.y, now);
            carrying = false;
            return;
        }
        for (int k = 0; k < r.count; ++k) {
            ScreenPoint d = r.offsets[static_cast<size_t>(k)], p;
            if ((d.x == 0 && d.y == 0) || !visiblePoint(r, k, p)) continue;
            dropAt = ScreenPoint{static_cast<int16_t>(p.x - d.x), static_cast<int16_t>(p.y - d.y)};
            press(p.x, p.y, now);
            carrying = true;
            return;
        }
    }

    void bench(uint32_t now) {
        if (!ready(now, 4)) return;
        static const int home[6][2] = {{150, 50}, {150, 120}, {200, 50}, {200, 120}, {250, 50}, {250, 120}};
        if (parts.empty()) {
            if (shot && step == 20) shot("workbench");
            press(10, 10, now);  // outside the work area
            return;
        }
        int j = parts.front();
        if (!carrying) {
            press(home[j][0] + 20, home[j][1] + 24, now);
            carrying = true;
        } else {
            press(80, j % 2 ? 150 : 60, now);
            carrying = false;
            parts.erase(parts.begin());
        }
    }

    void links(uint32_t now) {
        if (!ready(now, 4)) return;
        static const int pick[4][2] = {{32, 82}, {32, 132}, {97, 82}, {160, 82}};
        static const int target[4][2] = {{95, 115}, {95, 64}, {160, 115}, {95, 115}};
        for (int i = 0; i < 4; ++i) {
            if (has(kLinkBits, kLinkConnected0 << i)) continue;
            if (!carrying) press(pick[i][0], pick[i][1], now);
            else press(target[i][0], target[i][1], now);
            carrying = !carrying;
            return;
        }
        if (!linksShot && shot) shot("link_board");
        linksShot = true;
        press(5, 5, now);  // outside the board
    }

    void panel(uint32_t now) {
        int32_t carried = ms(kCarriedItem);
        // A press is read after the player's next move: the next pick waits for the last.
        if (picks.size() > 1 && carried == kFiveItems + picks.front()) {
            picks.erase(picks.begin());
            hovered = 0;
        }
        if (picks.empty() || ms(kFiveItems + picks.front()) == 0 ||
            (picks.size() == 1 && carried == kFiveItems + picks.front())) {
            picks.clear();
            MoveTo(160, 150);  // out of the panel, which closes it
            return;
        }
        auto [x, y] = BagSlot(BagRank(kFiveItems, picks.front()));
        if (!hovered) {
            MoveTo(x, y);
            hovered = now;
        } else if (now - hovered > 3 && ready(now, 6)) {
            ClickAt(x, y);
            since = now;
        }
    }

    void operator()() {
        uint32_t now = Ticks();
        // A road that goes nowhere ends with ESC instead of hanging.
        if (now > 30000) {
            testing::g_keys.push_back(0x011B);
            QuitRequested = 1;
        }
        int view = ms(kMsCurrentView);
        if (views.empty() || views.back() != view) views.push_back(view);
        if (DialogLevel() > 0) {
            if (ready(now, 12)) {
                Click();
                since = now;
            }
            return;
        }
        if (const PuzzleRecord* r = OpenPuzzle()) return puzzle(*r, now);
        if (OpenBoard() == kBenchOpen) return bench(now);
        if (OpenBoard() == kLinksOpen) return links(now);
        if (const std::vector<PanelEntry>* entries = OpenItemPanel()) {
            // The bag opened again by itself, showing the link pieces just made.
            bool pieces = std::any_of(entries->begin(), entries->end(), [](const PanelEntry& e) { return e.item == 14; });
            if (shot && !reopenShot && pieces) shot("bag_reopened");
            reopenShot = reopenShot || pieces;
            return panel(now);
        }
        // Picks the panel closed on (the hook's) are dropped after a while.
        if (!picks.empty() && ready(now, 40)) picks.clear();
        if (!picks.empty()) return;
        if (!ready(now)) return;
        road(now, view);
    }

    void road(uint32_t now, int view) {
        int32_t carried = ms(kCarriedItem);
        switch (step) {
        // ---- view 1 ----
        case 0:
            if (has(kFirstViewBits, kATalked)) next(now);
            else if (view == 1) press(206, 100, now);
            break;
        case 1:
            if (has(kFirstViewBits, kBTalked)) next(now);
            else press(120, 90, now);
            break;
        case 2:
            if (shot) shot("view1");
            next(now);
            break;
        case 3:
            if (has(kGiftBits, 1)) next(now);
            else press(230, 133, now);
            break;
        case 4:
            if (has(kFirstViewBits, kPuzzleASolved)) next(now);
            else press(73, 128, now);
            break;
        case 5:
        case 12:
        case 24:
            if (view == (step == 5 ? 2 : step == 12 ? 3 : 4)) next(now);
            else hoverPress(310, 150, now, 0x1100);  // a double-click on the right door
            break;
        // ---- view 2 ----
        case 6:
            if (has(kHolderBits, kHoldersTold)) next(now);
            else if (ms(kCharacterBPlace) == 2) press(74, 100, now);
            break;
        case 7:
            if (carried == kFiveItems + 8) next(now);
            else take({8}, now);
            break;
        case 8:
            if (has(kHolderBits, kLeftFilled)) next(now);
            else press(54, 70, now);
            break;
        case 9:
            // The jug stays on the mouse until both holders are filled.
            if (!has(kHolderBits, kRightFilled)) {
                EXPECT_EQ(carried, kHolderItem);
            }
            if (has(kHolderBits, kRightFilled) && carried == -1) next(now);
            else if (!has(kHolderBits, kRightFilled)) press(260, 70, now);
            break;
        case 10:
            if (ms(kDialA) != 2) press(219, 43, now);
            else if (ms(kDialB) != 0) press(219, 98, now);
            else if (ms(kDialC) != 2) press(105, 78, now);
            else next(now);
            break;
        case 11:
            if (has(kHolderBits, kHoldersDone) && keeperGone(10)) {
                if (shot) shot("view2");
                next(now);
            }
            break;
        // ---- view 3 ----
        case 13:
            if (has(kMachineBits, kMachineTold)) next(now);
            else if (ms(kCharacterAPlace) == 3) press(70, 100, now);
            break;
        case 14:
            if (has(kMachineBits, kAssembled)) next(now);
            else press(228, 86, now);
            break;
        case 15:
        case 20:
            if (carried >= kPairFirst && carried < kPairFirst + 3) {
                next(now);
            } else {
                parts = step == 15 ? std::vector<int>{0, 1} : std::vector<int>{2, 3};
                hoverPress(118, 60, now);
            }
            break;
        case 16:
        case 21:
            if (carried == -1 && has(kMachineBits, kPairInStand)) next(now);
            else press(246, 81, now);
            break;
        case 17:
            if (has(kMachineBits, kSmallPartTaken)) next(now);
            else press(142, 94, now);
            break;
        case 18:
            if (has(kMachineBits, kSmallPartIn)) next(now);
            else if (carried == kSmallPartItem) press(246, 81, now);
            else take({12}, now);
            break;
        case 19:
        case 22:
            // The crank starts the run; the first (a red pair) fails.
            if (carried == kStarterItem) {
                press(246, 81, now);
            } else if (actorOfKind(15) && actorOfKind(15)->state != 0) {
                // ESC while the machine runs is dropped: the run and the module go on.
                if (actorOfKind(15)->state == 6 && !escWhileRunning) {
                    testing::g_keys.push_back(0x011B);
                    escWhileRunning = true;
                }
                since = now;
            } else if ((step == 19 && RunLength == 5) || (step == 22 && has(kMachineBits, kMachineDone))) {
                next(now);
            } else {
                take({6}, now);
            }
            break;
        case 23:
            if (has(kMachineBits, kDisplaySignalled) && keeperGone(9)) {
                if (shot) shot("view3");
                next(now);
            }
            break;
        // ---- view 4 ----
        case 25:
            if (has(kLinkBits, kLinksTold)) next(now);
            else if (ms(kCharacterBPlace) == 4) press(74, 100, now);
            break;
        case 26:
            if (has(kLinkBits, kObjectTaken)) next(now);
            else press(86, 96, now);
            break;
        case 27:
            if (has(kLinkBits, kLinkPiecesMade)) next(now);
            else take({7, 13}, now);
            break;
        case 28:
            if (has(kLinkBits, kLinksDone)) {
                next(now);
            } else if (!ms(kReopenBag)) {
                hoverPress(200, 75, now);
            }
            break;
        case 29:
            if (shot && actorOfKind(9) && actorOfKind(9)->state == 0 && actorOfKind(9)->sequence >= 0) {
                shot("view4_finale");
                next(now);
            }
            break;
        default: break;
        }
    }
};

}  // namespace exhibit::road5
