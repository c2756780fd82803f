// The menu bar: six pull-down menus over the top 14 rows, their titles,
// items, Alt equivalents, checks and greying read from FABLOR.RES. One
// menu is loaded at a time; each opening parses its line again and asks
// the part that owns it which items are enabled. A choice is answered as
// the menu in the high word and the item in the low word.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "story/engine/events.h"
#include "story/engine/menufile.h"
#include "story/engine/vmem.h"
#include "story/engine/toolbox.h"

namespace story {

enum MenuNumber : int {
    kAppleMenu = 1,
    kFileMenu = 2,
    kEditMenu = 3,
    kPageMenu = 4,
    kFontMenu = 5,
    kHelpMenu = 6
};

struct LoadedItem {
    MenuItem item;
    Rect rect;
};

struct MenuBarState {
    HeapFile file;  // FABLOR.RES, read at start-up into the heap
    std::array<std::string, kMenuCount> titles{};
    std::array<Rect, kMenuCount> titleRects{};
    SpecEntry spec;
    int loaded = 0;  // the loaded menu, 0 none
    std::vector<LoadedItem> items;
    Rect menuRect;
    int highlighted = 0;  // item, 0 none
    int hiliteTitle = 0;
    bool open = false;
};
MenuBarState& MenuBar();

// Start-up: the titles and their rectangles, the SPEC line. The bar is
// drawn once the start screen is left (its menus are no use there).
void LoadMenuTitles();
void DrawMenuBar();
void HiliteMenu(int menu);
void LoadMenu(int n);
// The Undo item's text: "Undo " or "Redo ", the kind's name from the SPEC
// line (none when the list is shorter), "  <ALT-Z>".
std::string UndoItemText(const SpecEntry& spec, int kind, bool redone);
void EnableItem(int menu, int item);
void DisableItem(int menu, int item);
void CheckItem(int menu, int item, bool checked);
bool ItemChecked(int menu, int item);
bool ItemEnabled(int menu, int item);
// The text of an item of the loaded menu ("" when there is none).
std::string ItemText(int item);

void DrawMenu();
void OpenMenu(int n);
// Polls events until the menu closes: (menu << 16 | item) or 0.
uint32_t TrackMenu(int n);
uint32_t MenuSelect(Point p);
uint32_t MenuKey(const EventRecord& e);
// The Font menu's checks after choosing an item.
void CheckFontItem(int item);

// The main loop's routing of menus (the Ctrl keys choose a menu).
void OpenMenuFromKey(int character);
void DoMenuCommand(uint32_t menuAndItem);
// One event of the main loop.
void DispatchEvent(const EventRecord& e);

}  // namespace story
