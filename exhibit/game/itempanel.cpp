// The item panel: the items found so far in rows of five, their names in a
// strip below them, a press to pick one up. It stays open while the mouse is
// over it.
#include <algorithm>
#include <cstring>
#include <vector>

#include "exhibit/engine/actors.h"
#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/display.h"
#include "exhibit/engine/input.h"
#include "exhibit/engine/region.h"
#include "exhibit/engine/saverect.h"
#include "exhibit/engine/text.h"
#include "exhibit/engine/transition.h"
#include "exhibit/game/routines.h"

namespace exhibit {

// Runs a modal panel of found items. layOut turns the non-zero ModuleState flags into entries with
// screen places; ItemPanel draws them into the back page, copies that to the screen and loops on
// the mouse, and a press records the chosen item in ModuleState and on the cursor. A hook, when
// set, is told of presses and can refuse a pick-up. Text colour, font and clip window are shared
// engine state, so ItemPanel saves them on entry and puts them back before it returns.
ItemPanelHookFn ItemPanelHook = nullptr;

namespace {

// Points at a vector local to ItemPanel, so it is set just for the length of the input loop and
// must be null again before that function returns.
const std::vector<PanelEntry>* g_openEntries = nullptr;

constexpr uint16_t kStripFill = 0x3131;
constexpr int kNameLength = 27;

int16_t s16(int v) { return static_cast<int16_t>(v); }

struct Panel {
    std::vector<PanelEntry> entries;
    ScreenRect rect, strip;
};

// Steps 2 to 6 and the strip of step 8: where everything goes.
Panel layOut(Handle set, int sequence, int firstIndex, int fixed) {
    Panel p;
    int n = set ? FrameCount(set, sequence) : 0;
    for (int j = 0; j < n && p.entries.size() < kMaxPanelEntries; ++j) {
        // A negative sum becomes a huge size_t here, so the size test below rejects it along with
        // flags past the end.
        size_t flag = static_cast<size_t>(firstIndex + j);
        if (flag >= ModuleState.size() || ModuleState[flag] == 0) continue;
        // With fixed, an item keeps the slot of its frame number and gaps stay for those not
        // found; otherwise the found ones close up. If only frames 1 and 7 are found, frame 7
        // takes slot 7 or slot 1.
        int slot = fixed ? j : static_cast<int>(p.entries.size());
        PanelEntry e;
        e.item = s16(j);
        // Slot 7 gives x = 2 * 32 + 19 = 83 and y = 2 * 33 = 66, relative to the panel's corner,
        // which is added further down.
        e.x = s16(slot % 5 * 32 + 19);
        e.y = s16((slot / 5 + 1) * 33);
        p.entries.push_back(e);
    }
    int shown = fixed ? std::min(n, kMaxPanelEntries) : static_cast<int>(p.entries.size());
    int rows = (shown + 4) / 5;
    SetRect(p.rect, 0, 0, 150, rows * 30);
    OffsetRect(p.rect, (320 - 150) / 2, 5);
    InflateRect(p.rect, 16, 10);
    for (PanelEntry& e : p.entries) {
        e.x = s16(e.x + p.rect.left);
        e.y = s16(e.y + p.rect.top);
        SetRect(e.box, e.x - 15, e.y - 28, e.x + 15, e.y + 2);
        e.hover = 0;
    }
    p.rect.bottom = s16(p.rect.bottom + static_cast<int>(p.entries.size()) / 5 * 2);
    SetRect(p.strip, p.rect.left + 2, p.rect.bottom, p.rect.right - 2, p.rect.bottom + 11);
    // The panel takes in the strip, then the strip alone moves up 2, leaving a margin below it
    // like the ones at its sides.
    p.rect.bottom = p.strip.bottom;
    OffsetRect(p.strip, 0, -2);
    return p;
}

// The name of an item from the names list (none past its end).
const char* itemName(const Item* names, int count, int item) {
    if (!names || item < 0 || item >= count) return nullptr;
    return names[item].text;
}

}  // namespace

const std::vector<PanelEntry>* OpenItemPanel() { return g_openEntries; }

void ItemPanel(int set, int sequence, int firstIndex, int fixed, int /*spare*/) {
    Handle setHandle = set >= 0 && static_cast<size_t>(set) < LoadedSpriteSets.size()
                           ? LoadedSpriteSets[static_cast<size_t>(set)]
                           : 0;
    // 1: the panel's colours and font, and the names.
    uint16_t oldColour = SetTextColour(0x0F0F);
    Handle font = LoadFont(32033);
    Handle oldFont = SetFont(font);
    Handle namesHandle = LoadItemList(static_cast<uint16_t>(ModuleState[kItemNamesId]));
    const Item* names = LockItemList(namesHandle);
    int nameCount = names ? ItemCount(names) : 0;

    Panel p = layOut(setHandle, sequence, firstIndex, fixed);
    ModuleState[kCarriedItem] = -1;
    // The loop closes the panel once the mouse is outside it, so the cursor has to start inside.
    int cx = (p.rect.left + p.rect.right) / 2, cy = (p.rect.top + p.rect.bottom) / 2;
    DispEx(DisplayList().cmdPtr(DEFINECURSOR, {}, nullptr).cmd(MOVECURSOR, {cx, cy}));
    SetItemCursor(-1, 0, 0);

    // 8: drawn into the back page, clipped to the panel, and shown.
    DispEx(DisplayList().cmd(MEMDESTIN));
    Handle work = PageHandle(kMEM);
    std::vector<uint16_t> savedWindow = RegionWords(WindowRegion());
    SetRectRegion(WindowRegion(), p.rect);
    ZoomOpen(p.rect, true);
    auto show = [&](const ScreenRect& r) { Blit(PageHandle(kSCR), work, r, r, 0, kBlitCopy); };
    FillRect(work, p.strip, kStripFill);
    for (const PanelEntry& e : p.entries) {
        if (setHandle) DrawFrame(setHandle, sequence, e.item, e.x, e.y, 0);
        DrawFrame3D(work, e.box, BoxLight, BoxDark);
    }
    show(p.rect);

    // 9: hover, names and picking up until the mouse leaves or ESC.
    int named = -1;  // the entry whose name the strip shows
    auto clearStrip = [&] {
        FillRect(work, p.strip, kStripFill);
        named = -1;
    };
    g_openEntries = &p.entries;
    for (;;) {
        int16_t mouse[3] = {0, 0, 0};
        DispEx(DisplayList().cmdPtr(READMOUSE, {}, mouse));
        if ((LastKey & 0xFF) == 27) {
            LastKey = 0;
            break;
        }
        ScreenPoint at{mouse[0], mouse[1]};
        if (!PointInRect(at, p.rect)) break;
        int over = -1;
        for (size_t i = 0; i < p.entries.size(); ++i) {
            PanelEntry& e = p.entries[i];
            bool in = PointInRect(at, e.box);
            if (in) over = static_cast<int>(i);
            if (in && !e.hover) {
                e.hover = 1;
                DrawFrame3D(work, e.box, BoxDark, BoxLight);
                // Entries are visited in index order. Going from entry 1 to entry 0, entry 0
                // replaces the name first and named becomes 0; entry 1 then finds that the strip
                // is no longer its own and leaves it alone.
                if (named != -1) clearStrip();
                if (const char* name = itemName(names, nameCount, e.item)) {
                    DrawText(work, name, static_cast<int>(std::min<size_t>(std::strlen(name), kNameLength)),
                             p.strip.left + 2, p.strip.top + 1);
                    named = static_cast<int>(i);
                }
            } else if (!in && e.hover) {
                e.hover = 0;
                DrawFrame3D(work, e.box, BoxLight, BoxDark);
                if (named == static_cast<int>(i)) clearStrip();
            }
        }
        show(p.rect);
        if (over >= 0) {
            const PanelEntry& e = p.entries[static_cast<size_t>(over)];
            // This bit wins when both are set, and the hook's answer is ignored.
            if (mouse[2] & 0x1000) {
                if (ItemPanelHook) ItemPanelHook(p.entries.data(), over, set, sequence, 1);
            } else if (mouse[2] & 0x0100) {
                // Without a hook the item is taken at once; with one, an answer of 0 refuses it.
                // The panel stays open, so a later pick-up replaces the carried item.
                if (!ItemPanelHook || ItemPanelHook(p.entries.data(), over, set, sequence, 0) != 0) {
                    ModuleState[kCarriedItem] = firstIndex + e.item;
                    SetItemCursor(set, sequence, e.item);
                }
            }
        }
        WaitForTick();
    }

    // 10: everything back as it was; the stage keeps the restored area.
    g_openEntries = nullptr;
    SetRegionWords(WindowRegion(), savedWindow);
    UnlockItemList(namesHandle);
    FreeItemList(namesHandle);
    SetTextColour(oldColour);
    SetFont(oldFont);
    if (font) FreeBitmap(font);
    // Both copies below read the back page, so it has to be restored first.
    LoadRect(work);
    Blit(PageHandle(kSTG), work, p.rect, p.rect, 0, kBlitCopy);
    show(p.rect);
    MarkDirty(p.rect);
}

}  // namespace exhibit
