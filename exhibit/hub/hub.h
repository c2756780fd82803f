// The hub: the module the game starts in and comes back to between
// exhibits. A fresh start plays the opening story, then the hall, where the
// receptionist must be given the right items before the exhibit board opens;
// a press on an exhibit's cell saves the state file and ends the run with the
// exhibit's number.
#pragma once

#include <cstdint>

#include "exhibit/game/routines.h"

namespace exhibit {

// Module-state entries of the hub.
enum : int {
    kHubItems = 32,  // items 0 ... 18
    kOpeningDone = 52,
    kStoryIndex = 60,
    kBoardGreeted = 61,
    kFirstOpening = 62,
    kHubProgress = 81,
    kReminderStart = 87,
    kReminderOn = 88,
    kGreetingPending = 89,
};
// Bits of HubProgress.
enum : int32_t { kGaveEntryItem = 0x01, kHeardStory = 0x02, kGaveSecondItem = 0x04, kStoryDone = 0x08,
                 kMenuRequested = 0x40, kBothExhibitsDone = 0x80 };

extern int16_t ReminderActive;
extern int32_t HallFrames;
extern int16_t BoardHover;

// ModuleTable entry 0.
void HubEntry();
void ResumeAfterExhibit(int completedBit);
// The board cell under (x, y) (column x 5 + row) with its rectangle, or -1.
int BoardCellAt(int x, int y, ScreenRect& rect);
int HubItemHook(PanelEntry* entries, int index, int set, int sequence, int doubleClick);

}  // namespace exhibit
