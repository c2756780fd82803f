/*
 * Runs the menu bar: it loads titles and items from a resource file, draws the bar and one
 * pull-down menu, follows mouse and keys, and hands the chosen command to the module that carries
 * it out. A choice travels as one number with the menu in the upper half and the item in the
 * lower, 0 meaning none. All functions share one state that holds the items of a single loaded
 * menu, so item queries work for that menu alone. Titles must be loaded first, and a menu must be
 * loaded and drawn before its items can be hit or highlighted.
 */
#include "story/engine/menubar.h"

#include <algorithm>

#include "story/engine/app.h"
#include "story/engine/dialogs.h"
#include "story/engine/display.h"
#include "story/engine/drawport.h"
#include "story/engine/editmodes.h"
#include "story/engine/textedit.h"
#include "story/engine/editorlink.h"
#include "story/engine/pageview.h"
#include "story/engine/undo.h"
#include "story/engine/fileutil.h"
#include "story/engine/help.h"
#include "story/engine/startscreen.h"

namespace story {

namespace {

constexpr int kCell = 11;       // the spacing unit
constexpr int kLineHeight = 9;  // a menu line
// Rectangles are given as top, left, bottom, right.
const Rect kMenuBarRect{0, 0, 13, 320};

// Menu 3, item 2 becomes 0x00030002, which DoMenuCommand() takes apart again.
uint32_t choice(int menu, int item) {
    return static_cast<uint32_t>(menu) << 16 | static_cast<uint32_t>(item);
}

// Items count from 1. The result is null unless that menu is the loaded one, and the pointer holds
// only until LoadMenu() refills the list.
LoadedItem* itemOf(int menu, int item) {
    MenuBarState& b = MenuBar();
    if (b.loaded != menu || item < 1 || item > static_cast<int>(b.items.size())) return nullptr;
    return &b.items[static_cast<size_t>(item - 1)];
}

// The font an item of the loaded menu is drawn in.
int itemFont(int item) {
    MenuBarState& b = MenuBar();
    if (b.loaded != kFontMenu) return 0;
    if (item >= 1 && item <= 5) return item - 1;
    // The three style rows are shown in the family now checked: row 8 uses font 6 if item 5 is
    // checked, otherwise font 5. The check marks must therefore be set before the menu is
    // measured.
    const bool palatino = ItemChecked(kFontMenu, 5);
    if (item == 7) return palatino ? 4 : 3;
    if (item == 8) return palatino ? 6 : 5;
    if (item == 9) return palatino ? 8 : 7;
    return 0;
}

int textWidth(const std::string& s, int font) {
    return TextWidth(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int>(s.size()), font);
}

void drawText(const std::string& s, int x, int y, int font, int colour) {
    // Each character gets a style byte with the font in the upper four bits and the colour in the
    // lower four: font 3 in colour 12 is 0x3C.
    const std::vector<uint8_t> styles(s.size(), static_cast<uint8_t>(font << 4 | colour));
    DrawStyledText(reinterpret_cast<const uint8_t*>(s.data()), styles.data(), static_cast<int>(s.size()), x,
                   y, kToBufferB);
}

// Highlights are switched on and off with this same call, so each one must be paired with exactly
// one more on the same rectangle.
void invert(const Rect& r) { HiliteRect(r); }

// Toggles the title's highlight. The menu number is used as an index unchecked, so it must be from
// 1 to kMenuCount.
void titleHilite(int menu) {
    const Rect& t = MenuBar().titleRects[static_cast<size_t>(menu - 1)];
    invert(Rect{1, static_cast<int16_t>(t.left - 2), 10, static_cast<int16_t>(t.right + 2)});
}

// Moves the highlight to the first enabled item from start on, in the given direction. If all are
// disabled, nothing stays highlighted. The caller refreshes the screen.
void moveHighlight(int start, bool forward) {
    MenuBarState& b = MenuBar();
    if (b.highlighted > 0) invert(b.items[static_cast<size_t>(b.highlighted - 1)].rect);
    b.highlighted = 0;
    const int n = static_cast<int>(b.items.size());
    if (n == 0) return;
    // Wraps at both ends: with 5 items, start 0 becomes item 5 and start 6 becomes item 1.
    int i = ((start - 1) % n + n) % n;
    for (int k = 0; k < n; ++k) {
        if (!b.items[static_cast<size_t>(i)].item.disabled) {
            b.highlighted = i + 1;
            invert(b.items[static_cast<size_t>(i)].rect);
            return;
        }
        i = ((forward ? i + 1 : i - 1) % n + n) % n;
    }
}

// Inverts an even number of times, so the item ends up looking as it did before.
void flash(int item) {
    const Rect r = MenuBar().items[static_cast<size_t>(item - 1)].rect;
    for (int k = 0; k < 3; ++k) {
        invert(r);
        RefreshScreen();
        Delay(3);
        invert(r);
        RefreshScreen();
        Delay(3);
    }
}

// Gives the item's number from 1, or 0 outside the menu. Disabled items and separators are
// returned too, so callers must test for them.
int itemAt(Point p) {
    const MenuBarState& b = MenuBar();
    if (!PtInRect(p, b.menuRect)) return 0;
    for (size_t i = 0; i < b.items.size(); ++i)
        if (PtInRect(p, b.items[i].rect)) return static_cast<int>(i) + 1;
    return 0;
}

int titleAt(Point p) {
    const MenuBarState& b = MenuBar();
    for (int i = 0; i < kMenuCount; ++i)
        if (PtInRect(p, b.titleRects[static_cast<size_t>(i)])) return i + 1;
    return 0;
}

// The letter of an Alt key by its scan code; 0 for any other key.
uint8_t altLetter(const EventRecord& e) {
    // A nonzero low byte means the key produced a character. Otherwise the next byte is the scan
    // code: 0x2C00 gives Z.
    if ((e.message & 0xFF) != 0) return 0;
    static const struct {
        uint8_t scan;
        char letter;
    } kKeys[] = {{0x10, 'Q'}, {0x11, 'W'}, {0x13, 'R'}, {0x17, 'I'}, {0x18, 'O'}, {0x19, 'P'},
                 {0x1E, 'A'}, {0x1F, 'S'}, {0x21, 'F'}, {0x22, 'G'}, {0x23, 'H'}, {0x2C, 'Z'},
                 {0x2D, 'X'}, {0x2E, 'C'}, {0x2F, 'V'}, {0x30, 'B'}, {0x31, 'N'}, {0x32, 'M'}};
    const uint8_t scan = static_cast<uint8_t>((e.message >> 8) & 0xFF);
    for (const auto& k : kKeys)
        if (k.scan == scan) return static_cast<uint8_t>(k.letter);
    return 0;
}

// Searches the loaded menu only. Both callers have already ruled out letter 0.
int itemWithKey(uint8_t letter) {
    const MenuBarState& b = MenuBar();
    for (size_t i = 0; i < b.items.size(); ++i)
        if (b.items[i].item.key == letter) return static_cast<int>(i) + 1;
    return 0;
}

// Takes the pull-down off the screen but leaves its title highlighted, so the title stays marked
// while the command runs. HiliteMenu(0) clears it later.
void closeMenu() {
    MenuBarState& b = MenuBar();
    b.open = false;
    b.highlighted = 0;
    RedrawScreen();
    // The redraw is followed by one inversion of the title, which relies on the bar having been
    // repainted plain.
    const int title = b.hiliteTitle;
    b.hiliteTitle = 0;
    if (title) {
        titleHilite(title);
        b.hiliteTitle = title;
    }
    RefreshScreen();
}

}  // namespace

MenuBarState& MenuBar() {
    static MenuBarState s;
    return s;
}

void LoadMenuTitles() {
    MenuBarState& b = MenuBar();
    // The old file must be freed before the next line resets the state that refers to it.
    FreeHeapFile(b.file);
    b = MenuBarState{};
    b.file = ReadDataFileToHeap(ProgramDirectory() + "FABLOR.RES");
    const HeapFileView file(b.file);
    b.titles = ReadMenuTitles(file.bytes());
    int x = 10;
    for (int i = 0; i < kMenuCount; ++i) {
        const int w = textWidth(b.titles[static_cast<size_t>(i)], 0);
        // A first title 30 wide spans 15 to 45 and the next starts at 56, so kCell is the gap
        // between titles.
        b.titleRects[static_cast<size_t>(i)] =
            Rect{2, static_cast<int16_t>(x + kCell / 2), 13, static_cast<int16_t>(x + kCell / 2 + w)};
        x += w + kCell;
    }
    b.spec = ReadSpecLine(file.bytes());
}

// Paints all titles plain, wiping out any highlight, and marks 14 rows: the 13 of the bar and the
// line below it.
void DrawMenuBar() {
    MenuBarState& b = MenuBar();
    FillRect(kToBufferB, 0, 0, 320, 13, 15);
    FillRect(kToBufferB, 0, 13, 320, 1, 158);
    for (int i = 0; i < kMenuCount; ++i)
        drawText(b.titles[static_cast<size_t>(i)], b.titleRects[static_cast<size_t>(i)].left, 2, 0, 12);
    MarkDirtyRect(0, 0, 320, 14);
}

// Menu 0 closes everything: clearing the rectangles keeps later hit tests from finding items that
// are no longer shown. Any other number toggles a title, so calling it twice for one menu would
// remove the highlight.
void HiliteMenu(int menu) {
    MenuBarState& b = MenuBar();
    if (menu == 0) {
        for (LoadedItem& i : b.items) i.rect = Rect{};
        b.open = false;
        b.hiliteTitle = 0;
        DrawMenuBar();
        return;
    }
    if (menu < 1 || menu > kMenuCount) return;
    titleHilite(menu);
    b.hiliteTitle = menu;
}

void EnableItem(int menu, int item) {
    MenuBarState& b = MenuBar();
    if (b.loaded != menu) return;
    // Item 0 stands for the whole menu. Separators are skipped and stay disabled, which keeps the
    // highlight from landing on them.
    for (size_t i = 0; i < b.items.size(); ++i)
        if ((item == 0 || item == static_cast<int>(i) + 1) && !b.items[i].item.separator())
            b.items[i].item.disabled = false;
}

void DisableItem(int menu, int item) {
    MenuBarState& b = MenuBar();
    if (b.loaded != menu) return;
    for (size_t i = 0; i < b.items.size(); ++i)
        if (item == 0 || item == static_cast<int>(i) + 1) b.items[i].item.disabled = true;
}

void CheckItem(int menu, int item, bool checked) {
    if (LoadedItem* i = itemOf(menu, item)) i->item.checked = checked;
}

bool ItemChecked(int menu, int item) {
    const LoadedItem* i = itemOf(menu, item);
    return i && i->item.checked;
}

// False also when the menu is not the loaded one or has no such item.
bool ItemEnabled(int menu, int item) {
    const LoadedItem* i = itemOf(menu, item);
    return i && !i->item.disabled;
}

std::string ItemText(int item) {
    const LoadedItem* i = itemOf(MenuBar().loaded, item);
    return i ? i->item.text : std::string();
}

// Items are parsed again only when the menu changes, so check marks last while it stays loaded.
// The states below are refreshed on every call.
void LoadMenu(int n) {
    MenuBarState& b = MenuBar();
    if (b.loaded != n) {
        MenuDef def;
        ParseMenuLine(HeapFileView(b.file).bytes(), n, def);
        b.items.clear();
        for (MenuItem& i : def.items) {
            if (i.separator()) i.disabled = true;
            b.items.push_back(LoadedItem{i, Rect{}});
        }
        // Must be set before the state functions run, because EnableItem() and its relatives
        // ignore a menu that is not loaded.
        b.loaded = n;
        b.highlighted = 0;
        const int count = static_cast<int>(b.items.size());
        const int left =
            n >= 1 && n <= kMenuCount ? b.titleRects[static_cast<size_t>(n - 1)].left - kCell / 2 : 0;
        // The right edge equals the left until DrawMenu() has measured the text. Six items give a
        // bottom of 74: rows from 16 to 70 and 4 for the frame.
        b.menuRect = Rect{11, static_cast<int16_t>(left),
                          static_cast<int16_t>(n == kFontMenu ? 116 : 20 + kLineHeight * count),
                          static_cast<int16_t>(left)};
    }
    switch (n) {
        case kAppleMenu:
        case kHelpMenu:
            EnableItem(n, 0);
            break;
        case kFileMenu:
            FileMenuStates();
            break;
        case kEditMenu:
            EditMenuState();
            break;
        case kPageMenu:
            PageMenuState();
            break;
        case kFontMenu:
            FontMenuState();
            break;
        default:
            break;
    }
    if (b.spec.found && b.spec.menu == n)
        if (LoadedItem* i = itemOf(n, b.spec.item))
            i->item.text = UndoItemText(b.spec, Undo().kind, Undo().undone != 0);
}

// With the name "Cut" the result is "Undo Cut  <ALT-Z>". A kind outside the list leaves the name
// out.
std::string UndoItemText(const SpecEntry& spec, int kind, bool redone) {
    const bool named = kind >= 0 && static_cast<size_t>(kind) < spec.names.size();
    return std::string(redone ? "Redo " : "Undo ") + (named ? spec.names[static_cast<size_t>(kind)] : "") +
           "  <ALT-Z>";
}

void DrawMenu() {
    MenuBarState& b = MenuBar();
    int widest = 0;
    for (size_t i = 0; i < b.items.size(); ++i)
        widest = std::max(widest, textWidth(b.items[i].item.text, itemFont(static_cast<int>(i) + 1)));
    Rect& m = b.menuRect;
    // Text starts 17 to the right of the menu's edge, so the extra 19 leaves 2 behind the widest
    // item. m refers to the shared state, so hit tests see the new edge.
    m.right = static_cast<int16_t>(m.left + widest + kCell + 5 + 3);
    int top = 16;
    for (size_t i = 0; i < b.items.size(); ++i) {
        const MenuItem& item = b.items[i].item;
        int h = kLineHeight;
        if (b.loaded == kFontMenu) {
            h = MaxCharHeight(reinterpret_cast<const uint8_t*>(item.text.data()),
                              static_cast<int>(item.text.size()), itemFont(static_cast<int>(i) + 1));
            if (h == 0) h = kLineHeight;
        }
        // These rectangles serve drawing, highlighting and hit testing alike, so a row's height is
        // settled here once.
        b.items[i].rect = Rect{static_cast<int16_t>(top), static_cast<int16_t>(m.left + 1),
                               static_cast<int16_t>(top + h), static_cast<int16_t>(m.right - 2)};
        top += h;
    }
    // Painted from back to front: the shadow one pixel down and right, the frame, then the inside,
    // which leaves the frame's edges showing.
    Rect shadow = m;
    OffsetRect(shadow, 1, 1);
    FillRectR(kToBufferB, shadow, 158);
    FillRectR(kToBufferB, m, 158);
    FillRectR(kToBufferB,
              Rect{static_cast<int16_t>(m.top + 1), static_cast<int16_t>(m.left + 1),
                   static_cast<int16_t>(m.bottom - 3), static_cast<int16_t>(m.right - 3)},
              15);
    for (size_t i = 0; i < b.items.size(); ++i) {
        const MenuItem& item = b.items[i].item;
        const Rect& r = b.items[i].rect;
        if (item.separator()) {
            FillRect(kToBufferB, r.left, r.top + kLineHeight / 2, r.right - r.left, 1, 158);
            continue;
        }
        if (item.checked) drawText("*", r.left + 5, r.top, 0, 12);
        drawText(item.text, r.left + 16, r.top, itemFont(static_cast<int>(i) + 1), item.disabled ? 10 : 12);
    }
    SetCursor(0);
    // One pixel wider and taller than the menu, to take in the shadow.
    MarkDirtyRect(m.left, m.top, m.right - m.left + 1, m.bottom - m.top + 1);
}

void OpenMenu(int n) {
    MenuBarState& b = MenuBar();
    LoadMenu(n);
    DrawMenu();
    HiliteMenu(n);
    b.open = true;
    // Cleared first so that moveHighlight() does not invert an old item on the freshly drawn menu.
    b.highlighted = 0;
    moveHighlight(1, true);
    RefreshScreen();
}

// Handles events until an item is chosen or the menu is closed. Left and right change n on the
// way, so the result may belong to another menu than the one passed in.
uint32_t TrackMenu(int n) {
    MenuBarState& b = MenuBar();
    for (;;) {
        EventRecord e;
        if (!PollEvent(0xFFFF, e)) {
            IdlePass();
            continue;
        }
        int chosen = 0;
        bool close = false;
        if (e.type == kMouseDown) {
            const int i = itemAt(e.where);
            if (i && !b.items[static_cast<size_t>(i - 1)].item.disabled) {
                if (b.highlighted != i) {
                    if (b.highlighted) invert(b.items[static_cast<size_t>(b.highlighted - 1)].rect);
                    b.highlighted = i;
                    invert(b.items[static_cast<size_t>(i - 1)].rect);
                }
                chosen = i;
            } else if (titleAt(e.where) != n || i) {
                close = true;
            }
        } else if (e.type == kMouseMoved) {
            Point p;
            GetMouse(p);
            const int i = itemAt(p);
            // Over a disabled item or outside the menu the last highlight stays.
            if (i && i != b.highlighted && !b.items[static_cast<size_t>(i - 1)].item.disabled) {
                moveHighlight(i, true);
                RefreshScreen();
            }
        } else if (e.type == kKeyDown || e.type == kAutoKey) {
            const int key = e.message & 0xFF;
            const int word = e.message & 0xFFFF;
            if (key == 27) {
                close = true;
            } else if (key == 13) {
                if (b.highlighted)
                    chosen = b.highlighted;
                else
                    close = true;
            } else if (const uint8_t letter = (e.modifiers & kAltKey) ? altLetter(e) : 0) {
                // Only the open menu is searched. A disabled item beeps and closes the menu; an
                // unknown letter closes it silently.
                const int i = itemWithKey(letter);
                if (i && !b.items[static_cast<size_t>(i - 1)].item.disabled) {
                    moveHighlight(i, true);
                    chosen = i;
                } else {
                    if (i) Beep(3);
                    close = true;
                }
            } else if (word == 0x4800 || word == 0x5000) {
                const bool down = word == 0x5000;
                moveHighlight(b.highlighted ? b.highlighted + (down ? 1 : -1)
                                            : (down ? 1 : static_cast<int>(b.items.size())),
                              down);
                // The pointer follows the highlight if it is over the menu; otherwise the next
                // mouse movement would pull the highlight back to the old row.
                Point p;
                GetMouse(p);
                if (b.highlighted && PtInRect(p, b.menuRect)) {
                    const Rect& r = b.items[static_cast<size_t>(b.highlighted - 1)].rect;
                    SetMouseLoc(Point{static_cast<int16_t>(r.bottom - 1), p.h});
                }
                RefreshScreen();
            } else if (word == 0x4B00 || word == 0x4D00) {
                // closeMenu() marks the old title again, so HiliteMenu(0) has to clear it before
                // the neighbour opens. Left from menu 1 goes to the last menu, right from the last
                // to menu 1.
                closeMenu();
                HiliteMenu(0);
                n = word == 0x4B00 ? (n == 1 ? kMenuCount : n - 1) : (n == kMenuCount ? 1 : n + 1);
                OpenMenu(n);
            }
        }
        if (chosen) {
            // Flashing and check marks come before closeMenu(), while the item is still on the
            // screen.
            flash(chosen);
            if (n == kFontMenu) CheckFontItem(chosen);
            closeMenu();
            return choice(n, chosen);
        }
        if (close) {
            closeMenu();
            return 0;
        }
    }
}

uint32_t MenuSelect(Point p) {
    const int n = titleAt(p);
    if (n == 0) return 0;
    OpenMenu(n);
    return TrackMenu(n);
}

uint32_t MenuKey(const EventRecord& e) {
    const uint8_t letter = altLetter(e);
    if (!letter) return 0;
    // Each menu is loaded in turn, since only a loaded menu can be searched. Loading also
    // refreshes the states that ItemEnabled() reads. The first menu with the letter decides, even
    // if its item is disabled.
    for (int n = 1; n <= kMenuCount; ++n) {
        LoadMenu(n);
        const int i = itemWithKey(letter);
        if (!i) continue;
        if (!ItemEnabled(n, i)) {
            Beep(3);
            return 0;
        }
        // Marks the title without opening the menu; DoMenuCommand() clears it afterwards.
        HiliteMenu(n);
        RefreshScreen();
        return choice(n, i);
    }
    return 0;
}

// Items 1 to 5 are one exclusive group and 7 to 9 another. Choosing one of the first three fonts
// puts the style back to 7, while 4 and 5 keep it.
void CheckFontItem(int item) {
    if (item >= 1 && item <= 5) {
        for (int i = 1; i <= 5; ++i) CheckItem(kFontMenu, i, i == item);
        if (item <= 3)
            for (int i = 7; i <= 9; ++i) CheckItem(kFontMenu, i, i == 7);
    } else if (item >= 7 && item <= 9) {
        // With item 4 checked, choosing 9 checks 9; with item 2 checked, the same choice checks 7.
        const bool styled = ItemChecked(kFontMenu, 4) || ItemChecked(kFontMenu, 5);
        for (int i = 7; i <= 9; ++i) CheckItem(kFontMenu, i, i == (styled ? item : 7));
    }
}

void OpenMenuFromKey(int character) {
    static const int kKeys[kMenuCount] = {1, 6, 5, 7, 20, 8};  // Ctrl+A, F, E, G, T, H
    for (int n = 1; n <= kMenuCount; ++n) {
        // Control characters are matched by place: character 6 is second in the table and opens
        // menu 2.
        if (kKeys[n - 1] != character) continue;
        OpenMenu(n);
        DoMenuCommand(TrackMenu(n));
        return;
    }
    Beep(3);
}

// A 0 from a cancelled menu runs no command but still reaches the end, where the highlighted title
// is cleared.
void DoMenuCommand(uint32_t menuAndItem) {
    const int menu = HiWord(menuAndItem), item = LoWord(menuAndItem);
    switch (menu) {
        case kAppleMenu:
            if (item == 1) AboutBox();
            break;
        case kFileMenu:
            FileMenuCommand(item);
            break;
        case kEditMenu:
            EditCommand(item);
            break;
        case kPageMenu:
            PageCommand(item);
            break;
        case kFontMenu:
            FontCommand(item);
            break;
        case kHelpMenu:
            HelpCommand(item);
            break;
        default:
            break;
    }
    HiliteMenu(0);
    RefreshScreen();
}

void DispatchEvent(const EventRecord& e) {
    switch (e.type) {
        case kMouseDown:
            // The bar answers clicks even with no story open; the keys and the editor need one.
            if (PtInRect(e.where, kMenuBarRect))
                DoMenuCommand(MenuSelect(e.where));
            else if (StoryOpen())
                EditorClick(e);
            break;
        case kKeyDown:
            if (!StoryOpen()) break;
            // Tested before Alt, so a key pressed with both counts as a control key.
            if (e.modifiers & kControlKey) {
                OpenMenuFromKey(e.message & 0xFF);
            } else if (e.modifiers & kAltKey) {
                DoMenuCommand(MenuKey(e));
            } else {
                EditorModeKey(e);
            }
            break;
        case kMouseMoved:
            if (StoryOpen()) PointerShape(ActiveText());
            RefreshScreen();
            break;
        default:
            break;
    }
}

}  // namespace story
