// The hub's main road as a player called at every read of the mouse: the
// opening skipped, the receptionist given items 1, 17 and 0, her story, the
// board opened from the doorway and the press on a cell (9 unless told
// otherwise). A player started at phase 4 opens the board of a hub resumed
// after an exhibit. Shared by the hub's road test and the launcher's chain.
#pragma once

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "exhibit/engine/actors.h"
#include "exhibit/engine/input.h"
#include "exhibit/engine/startup.h"
#include "exhibit/engine/text.h"
#include "exhibit/game/routines.h"
#include "exhibit/game/template.h"
#include "exhibit/game/tests/demo_run.h"
#include "exhibit/hub/hub.h"
#include "exhibit/hub/state.h"

namespace exhibit::roadhub {

using testing::BagRank;
using testing::BagSlot;
using testing::Click;
using testing::ClickAt;
using testing::MoveTo;
using testing::g_keys;

// The texts of an item list in the game's archive.
inline std::vector<std::string> ListTexts(uint16_t id) {
    Handle list = LoadItemList(id);
    const Item* items = LockItemList(list);
    std::vector<std::string> texts;
    for (int i = 0; items && i < ItemCount(items); ++i) texts.emplace_back(items[i].text);
    UnlockItemList(list);
    FreeItemList(list);
    return texts;
}

inline std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The item she asks for once she has the ticket, as a player reads it: the
// item whose name (text list 28101) her words (text 28116) name; -1 none.
inline int ItemAskedFor() {
    const std::vector<std::string> words = ListTexts(28116), names = ListTexts(28101);
    if (words.empty()) return -1;
    for (size_t i = 0; i < names.size(); ++i)
        if (i != 0 && Lower(words[0]).find(Lower(names[i])) != std::string::npos) return static_cast<int>(i);
    return -1;
}

struct Player {
    int phase = 0;
    uint32_t since = 0;
    std::vector<int> views;  // the views seen, in order
    int storyClicks = 0;
    uint32_t arrived = 0;  // when the view was entered
    int giving = -1;       // the item being fetched from the bag for her
    int asked = -1;        // the item she asks for after the ticket
    uint32_t hovered = 0;  // when the pointer came over it in the panel
    std::function<void(const char*)> shot;
    int cellX = 122, cellY = 77;  // the board's cell pressed at the end: cell 9

    void operator()() {
        uint32_t now = Ticks();
        // A road that cannot go on ends the run (about 18 minutes of play).
        if (now > 20000) QuitRequested = 1;
        int view = ModuleState[kMsCurrentView];
        if (views.empty() || views.back() != view) {
            views.push_back(view);
            arrived = now;
        }
        // Every text the hub shows is read and closed with a press.
        if (DialogLevel() > 0) {
            if (now - since > 12) {
                Click();
                since = now;
            }
            return;
        }
        // In the item panel: the item wanted is pointed at where the bag
        // shows it (the items found, in their order), then taken.
        if (OpenItemPanel()) {
            if (giving < 0 || ModuleState[kCarriedItem] == kHubItems + giving) {
                MoveTo(160, 150);  // out of the panel, which closes it
                return;
            }
            auto [x, y] = BagSlot(BagRank(kHubItems, giving));
            if (!hovered) {
                MoveTo(x, y);
                hovered = now;
            } else if (now - hovered > 3) {
                if (giving == 1 && shot) shot("item_panel_road");
                ClickAt(x, y);
                hovered = 0;
            }
            return;
        }
        bool waitingForBag = giving >= 0 && ModuleState[kCarriedItem] == -1;
        // Away from the top edge, where the bag opens, between the presses.
        if (!waitingForBag) MoveTo(160, 150);
        if (now - since < 8) return;
        int32_t progress = ModuleState[kHubProgress];
        bool hall = view == kHallView && HallFrames > 6;
        // The item from the bag (the pointer at the top edge opens it), then
        // a press on her.
        auto give = [&](int item) {
            if (ModuleState[kCarriedItem] == kHubItems + item) {
                ClickAt(220, 130);
                since = now;
                giving = -1;
                ++phase;
            } else if (ModuleState[kCarriedItem] == -1) {
                giving = item;
                MoveTo(160, 0);
                since = now;
            }
        };
        switch (phase) {
        case 0:
            if (view == 3 || view == 8) {
                g_keys.push_back(0x011B);  // ESC skips the opening
                ++phase;
            }
            break;
        case 1:
            if (hall) give(1);
            break;
        case 2:
            if (asked < 0) asked = ItemAskedFor();
            if (hall && (progress & kGaveEntryItem)) give(asked);
            break;
        case 3:
            if (hall && (progress & kGaveSecondItem)) give(0);
            break;
        case 4:
            if (view == 23 && now - since > 20) {
                Click();
                since = now;
                ++storyClicks;
            } else if (view == kHallView && (progress & kStoryDone) && now - arrived > 20) {
                ClickAt(160, 80);  // the doorway
                since = now;
                ++phase;
            }
            break;
        case 5:
            if (ModuleState[kMsCloseUpOpen] && ModuleState[kBoardGreeted]) {
                if (shot) shot("board");
                MoveTo(cellX, cellY);
                since = now;
                ++phase;
            }
            break;
        case 6:
            ClickAt(cellX, cellY);
            since = now;
            ++phase;
            break;
        default: break;
        }
    }
};

}  // namespace exhibit::roadhub
