/*
 * Opens ItemPanel on an archive built in memory, drives it with timed mouse and key steps until it
 * closes, then checks what it left behind. PanelRig serves the archive and resets the module
 * state; a test then marks items found, queues steps in g_steps and calls ItemPanel, whose looks
 * for input pull the due steps through the bound script. Results are read from the carried-item
 * entry of ModuleState, from globals the hook fills, or from the pixels. Steps must be queued
 * after the rig is built, because building it empties the queue, and each script ends with a step
 * that closes the panel.
 */
#include "exhibit/engine/actors.h"
#include "exhibit/engine/archive.h"
#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/saverect.h"
#include "exhibit/engine/tests/display_support.h"
#include "exhibit/engine/tests/font_support.h"
#include "exhibit/engine/text.h"
#include "exhibit/game/routines.h"
#include "exhibit/game/tests/mouse_script.h"
#include "tools/vestro/archive_writer.h"
#include "tools/vestro/itemlist_writer.h"
#include "tools/vestro/spriteset_writer.h"

namespace exhibit {
namespace {

// Item i's found flag is ModuleState[kFirst + i], and the same sum stands for the item while it is
// carried: taking item 7 leaves 39 in ModuleState[kCarriedItem].
constexpr int kFirst = 32;
constexpr uint16_t kNames = 500;

using testing::g_probe;
using testing::g_steps;
using testing::Step;

// A display, the test font, eight item pictures (24 x 24 in colours 100 +
// item, standing on their point) and a names list of `nameCount` names.
struct PanelRig {
    testing::DisplayRig display;
    std::vector<uint8_t> index, data;
    // nameCount may run from 0 to 8; a larger one would read past the eight texts below.
    explicit PanelRig(int nameCount = 8) {
        vestro::ArchiveWriter w;
        w.add(32033, vestro::BuildFont(testing::TestFont()), true);
        std::vector<vestro::ItemDef> names;
        static const char* kNamesText[] = {"Key", "Lamp", "Map", "Coin", "A very long name for a small round stone",
                                           "Rope", "Shell", "Ticket"};
        for (int i = 0; i < nameCount; ++i) names.push_back({255, 0, kNamesText[i]});
        w.add(kNames, vestro::BuildItemList(names), false);
        vestro::SpriteSetDef set;
        vestro::PaletteDef pal{};
        for (int i = 0; i < 256; ++i) {
            pal[4 * i] = static_cast<uint8_t>(i);
            pal[4 * i + 1] = static_cast<uint8_t>(255 - i);
            pal[4 * i + 2] = static_cast<uint8_t>(i * 7);
        }
        set.palettes.push_back(pal);
        std::vector<vestro::FrameDef> frames;
        for (int i = 0; i < 8; ++i) {
            std::vector<uint8_t> px(24 * 24, static_cast<uint8_t>(100 + i * 10));
            for (int k = 0; k < 24; ++k) px[static_cast<size_t>(k * 24 + k)] = 0;  // a transparent diagonal
            set.cels.push_back(vestro::CelDef{24, 24, 0, px});
            // The offsets centre the picture on its point (12 pixels to each side) and keep it
            // above: its rows run from 26 to 3 pixels over the point.
            frames.push_back(vestro::FrameDef{0, {vestro::PlacementDef{static_cast<uint16_t>(i), -12, -26, 0}}});
        }
        set.sequences.push_back(frames);
        vestro::AddSpriteSet(w, 100, set, false);
        w.build(index, data);
        testing::OpenModalRig(index, data);
        ModuleState.fill(0);
        ModuleState[kItemNamesId] = kNames;
        // Nothing carried is -1, not 0, so this has to follow the zero fill.
        ModuleState[kCarriedItem] = -1;
        ItemPanelHook = nullptr;
        LastKey = 0;
        g_steps.clear();
    }
    ~PanelRig() {
        ItemPanelHook = nullptr;
        // The archive is closed here while index and data still exist; members are destroyed after
        // the destructor's body has run.
        testing::CloseModalRig();
    }
    void find(std::initializer_list<int> items) {
        for (int i : items) ModuleState[static_cast<size_t>(kFirst + i)] = 1;
    }
};

// The point of a panel slot (panel left 77, top 0) and a spot inside its box.
int slotX(int slot) { return 77 + slot % 5 * 32 + 19; }
// Slot 7 is the third slot of the second row: x = 77 + 2 * 32 + 19 = 160, y = 2 * 33 - 10 = 56.
int slotY(int slot) { return (slot / 5 + 1) * 33 - 10; }

// The screen with the mouse arrow's places blanked.
std::vector<uint8_t> WithoutArrows(std::vector<uint8_t> rgb, std::initializer_list<ScreenRect> arrows) {
    // Right and bottom are exclusive. The clamps keep an arrow hanging over a screen edge from
    // indexing outside the 320 x 200 picture of three bytes a pixel.
    for (const ScreenRect& r : arrows)
        for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, 200); ++y)
            for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, 320); ++x)
                for (int k = 0; k < 3; ++k) rgb[3 * (static_cast<size_t>(y) * 320 + x) + k] = 0;
    return rgb;
}

int g_hookCalls, g_hookAnswer, g_hookDouble, g_hookItem;
// The entry's item counts from 0, without kFirst, so the test below expects 3 here but kFirst + 3
// as the carried item.
int RecordingHook(PanelEntry* entries, int index, int, int, int doubleClick) {
    ++g_hookCalls;
    g_hookDouble = doubleClick;
    g_hookItem = entries[index].item;
    return g_hookAnswer;
}

TEST(ItemPanel, PressesPickUpTheItemInTheSlotTheLayoutGivesIt) {
    struct Case {
        int fixed;
        int slot;
        int carried;  // -1: nothing
        const char* what;
    } cases[] = {
        {0, 0, kFirst + 1, "packed: items 1, 4, 7 sit in slots 0, 1, 2"},
        {0, 2, kFirst + 7, "packed: the third slot holds item 7"},
        {0, 4, -1, "packed: one row of three"},
        {1, 4, kFirst + 4, "fixed: item 4 in slot 4"},
        {1, 7, kFirst + 7, "fixed: item 7 in slot 7 of the second row"},
        {1, 0, -1, "fixed: slot 0 is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PanelRig rig;
        rig.find({1, 4, 7});
        // The press comes at tick 3; at tick 6 the pointer moves off the panel, which closes it.
        // The pause lets the panel act on the press first.
        g_steps = {{3, slotX(c.slot), slotY(c.slot), 0x0100}, {6, 5, 150, 0}};
        ItemPanel(1, 0, kFirst, c.fixed, 0);
        EXPECT_EQ(ModuleState[kCarriedItem], c.carried);
        // An empty queue shows that the panel was still open at tick 6, so taking an item had not
        // closed it.
        EXPECT_TRUE(g_steps.empty());
    }
}

TEST(ItemPanel, TheHookDecidesPressesAndHearsDoubleClicks) {
    struct Case {
        uint16_t buttons;
        int answer;
        int calls, doubleClick, carried;
        const char* what;
    } cases[] = {
        {0x0100, 0, 1, 0, -1, "a press refused by the hook"},
        {0x0100, 1, 1, 0, kFirst + 3, "a press the hook allows"},
        {0x1100, 1, 1, 1, -1, "a double-click only calls the hook"},
        {0, 1, 0, 0, -1, "hovering calls nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PanelRig rig;
        rig.find({3});
        ItemPanelHook = RecordingHook;
        g_hookCalls = g_hookDouble = 0;
        // Item 3 is the sole item found and the layout is packed, so it sits in slot 0. The -1
        // keeps an answer from the previous case from passing for this one.
        g_hookItem = -1;
        g_hookAnswer = c.answer;
        g_steps = {{3, slotX(0), slotY(0), c.buttons}, {6, 300, 100, 0}};
        ItemPanel(1, 0, kFirst, 0, 0);
        EXPECT_EQ(g_hookCalls, c.calls);
        if (c.calls) {
            EXPECT_EQ(g_hookItem, 3);
            EXPECT_EQ(g_hookDouble, c.doubleClick);
        }
        EXPECT_EQ(ModuleState[kCarriedItem], c.carried);
    }
}

TEST(ItemPanel, ClosesWhenTheMouseLeavesOrOnEscapeAndPutsTheScreenBack) {
    struct Case {
        std::deque<Step> steps;
        const char* what;
    } cases[] = {
        {{{4, 5, 5, 0}}, "the mouse left"},
        {{{4, slotX(0), slotY(0), 0, 0x011B}}, "ESC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PanelRig rig;
        rig.find({0, 2});
        std::vector<uint8_t> before = rig.display.rgb();
        // The arrow may rest elsewhere after the panel closes, so both its old and its new place
        // are blanked in both pictures before they are compared.
        ScreenRect arrowBefore = CursorRect();
        ModuleState[kCarriedItem] = kFirst + 2;  // whatever was carried goes back
        g_steps = c.steps;
        uint32_t start = Ticks();
        ItemPanel(1, 0, kFirst, 0, 0);
        EXPECT_GE(Ticks() - start, 4u);
        EXPECT_EQ(ModuleState[kCarriedItem], -1);
        // The ESC that closed the panel must be used up, or the next reader of LastKey would act
        // on it again.
        EXPECT_EQ(LastKey, 0);
        EXPECT_EQ(SavedRectCount(), 0);
        EXPECT_EQ(WithoutArrows(rig.display.rgb(), {arrowBefore, CursorRect()}), WithoutArrows(before, {arrowBefore, CursorRect()}));
        EXPECT_EQ(TextColour(), 0x010F);
    }
}

TEST(ItemPanel, ShowsTheHoveredItemsNameInTheStrip) {
    PanelRig rig;
    rig.find({0, 1, 2, 3, 4, 5});
    std::vector<uint8_t> shot;
    g_probe = [&] {
        // Keeps the first picture from tick 5 on: after the pointer reaches slot 4 at tick 2 and
        // before it leaves at tick 8.
        if (shot.empty() && Ticks() >= 5) shot = rig.display.rgb();
    };
    // Item 4's name is cut at 27 characters.
    g_steps = {{2, slotX(4), slotY(4), 0}, {8, 5, 190, 0}};
    ItemPanel(1, 0, kFirst, 0, 0);
    ASSERT_FALSE(shot.empty());
    EXPECT_TRUE(testing::MatchesGolden(shot, "item_panel"));
}

TEST(ItemPanel, ItemsPastTheNamesOrTheLimitAreSafe) {
    struct Case {
        int names;
        int found;
        int slot, carried;
        const char* what;
    } cases[] = {
        {2, 8, 6, kFirst + 6, "an item past the names list shows no name but can be taken"},
        {0, 8, 1, kFirst + 1, "no names list at all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PanelRig rig(c.names);
        for (int i = 0; i < c.found; ++i) rig.find({i});
        // The rig stores its list under kNames even when it has no names, so the id is pointed
        // elsewhere to test a missing list rather than an empty one.
        if (c.names == 0) ModuleState[kItemNamesId] = 777;
        g_steps = {{3, slotX(c.slot), slotY(c.slot), 0x0100}, {6, 5, 190, 0}};
        ItemPanel(1, 0, kFirst, 0, 0);
        EXPECT_EQ(ModuleState[kCarriedItem], c.carried);
    }
    // Without the item pictures the panel opens empty and closes again.
    PanelRig rig;
    // Cleared after the rig has loaded the pictures. The found item then has nothing to show, and
    // the press on slot 0 must take nothing.
    LoadedSpriteSets[1] = 0;
    rig.find({0});
    g_steps = {{3, slotX(0), slotY(0), 0x0100}, {6, 5, 190, 0}};
    ItemPanel(1, 0, kFirst, 0, 0);
    EXPECT_EQ(ModuleState[kCarriedItem], -1);
}

}  // namespace
}  // namespace exhibit
