/*
 * Checks line wrapping, layout, item lists and dialogs with a small test font and an archive built
 * in memory. `TextRig` sets up the display, the font and a queue of keys that come due at given
 * ticks; `DialogRig` adds a known palette and background. While a dialog runs, the test has no
 * control of its own, so it acts through the key-polling hook: a probe called from there can copy
 * the screen, count pixels or open another dialog. Ticks are absolute, so keys and probes are
 * timed from the same count.
 */
#include "exhibit/engine/text.h"

#include <deque>
#include <functional>
#include <map>

#include "exhibit/engine/actors.h"
#include "exhibit/engine/archive.h"
#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/saverect.h"
#include "exhibit/engine/tests/display_support.h"
#include "exhibit/engine/tests/font_support.h"
#include "exhibit/engine/transition.h"
#include "tools/vestro/archive_writer.h"
#include "tools/vestro/itemlist_writer.h"
#include "tools/vestro/spriteset_writer.h"

namespace exhibit {
namespace {

using testing::DisplayRig;
using testing::ExitCodeOf;
using testing::TestFont;

// Keys that arrive once the engine's tick count reaches their time.
struct TimedKey {
    uint32_t tick;
    uint16_t key;
};
std::deque<TimedKey> g_keys;
// Looks at the front key alone, so the queue has to be filled in order of time; an early key
// behind a late one waits for it.
bool keyWaiting() { return !g_keys.empty() && Ticks() >= g_keys.front().tick; }
uint16_t readKey() {
    uint16_t k = g_keys.front().key;
    g_keys.pop_front();
    return k;
}

// A display, the test font loaded from an archive, and timed keys.
struct TextRig {
    DisplayRig display;
    std::vector<uint8_t> index, data;
    // `lists` gives the item lists to store, keyed by resource number.
    explicit TextRig(const std::map<uint16_t, std::vector<vestro::ItemDef>>& lists = {}) {
        vestro::ArchiveWriter w;
        w.add(32033, vestro::BuildFont(TestFont()), true);
        for (const auto& [id, items] : lists) w.add(id, vestro::BuildItemList(items), false);
        w.build(index, data);
        testing::ServeArchive(index, data);
        OpenArchive("vestro");
        // This has to come before `SetFont`, since the reset also drops the current font.
        ResetTextState();
        DiscardSavedRects();
        SetFont(LoadFont(32033));
        InputDevices d;
        d.keyWaiting = keyWaiting;
        d.readKey = readKey;
        BindInputDevices(d);
        // Building a rig empties the queue, so a test sets its keys afterwards.
        g_keys.clear();
        LastKey = 0;
    }
    ~TextRig() {
        ResetTextState();
        DiscardSavedRects();
        CloseArchive();
        SetFileOpener(nullptr);
        g_keys.clear();
    }
};

TEST(Text, WrapCountCases) {
    TextRig rig;
    struct Case {
        const char* text;
        int width;
        int count;
        const char* what;
    } cases[] = {
        {"ab cd", 100, 5, "the whole text fits"},
        {"abc def", 30, 4, "breaks after the last space"},
        {"abc def", 28, 4, "reaching the width exactly breaks too"},
        {"abc def", 41, 7, "one pixel more than the text and it fits"},
        {"ab\ncd", 100, 3, "a line feed ends the line, counted"},
        {"a\x01\x02" "bcde", 30, 6, "characters outside 32-126 count but add no width"},
        {"abcdefgh", 20, 3, "a long word breaks before the character that reached the width"},
        {"abcde", 30, 4, "a word exactly the width breaks before its last character"},
        {"a", 3, 1, "at least one character a line"},
        {"", 10, 0, "nothing"},
    };
    // In the test font these letters are 6 wide and the space 4. "abc def" therefore measures 40:
    // it fits in 41, while at 28 the total reaches 18 + 4 + 6 = 28 on the "d" and the line goes
    // back to the space, 4 characters.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WrapCount(c.text, c.width), c.count);
    }
    // The sums become 1 + 3 * 7 = 22 after "abc", 27 after the space and 34 after "d", which
    // passes 30, so the break is again after the space.
    CharSpacing = 1;  // every glyph one wider, and one at the start
    EXPECT_EQ(WrapCount("abc def", 30), 4);
    EXPECT_EQ(TextWidth("ab"), 1 + 7 + 7);
}

TEST(Text, LayoutRecordsLinesAndButtons) {
    TextRig rig;
    struct Case {
        std::vector<Item> items;
        int width;
        int height;
        std::vector<LayoutEntry> entries;
        const char* what;
    } cases[] = {
        {{{255, 0, "abc def"}, {}}, 32, 16, {{2, 0, 32, 16}}, "two lines, the space between them not drawn"},
        {{{255, 0, "ab"}, {253, 1, "OK"}, {}}, 40, 8, {{2, 0, 40, 8}, {2, 0, 0, 8}}, "a button takes no lines"},
        {{{255, 0, "ab\ncd"}, {255, 0, "   x"}, {}}, 100, 24, {{2, 0, 100, 16}, {2, 16, 100, 24}},
         "line feed; leading spaces skipped"},
        {{{7, 3, "ab"}, {}}, 100, 8, {{52, 0, 100, 8}}, "an icon of a set not loaded counts 44 wide"},
        {{{255, 0, "abcdefghij"}, {}}, 14, 80, {{2, 0, 14, 80}}, "a long word a character a line, never stuck"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The text starts 2 pixels in, so a width of 32 leaves 30 for wrapping. In the last case
        // 14 leaves 12, which the second letter reaches, so each of the ten letters gets a line of
        // 8 and the height is 80.
        EXPECT_EQ(LayoutText(c.items.data(), c.width, false), c.height);
        const auto& record = LayoutRecord(0);
        for (size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(record[i].indent, c.entries[i].indent) << i;
            EXPECT_EQ(record[i].bottom, c.entries[i].bottom) << i;
            // The layout leaves `top` and `width` of a button alone, so those fields may still
            // hold values from an earlier case.
            if (c.items[i].code != kItemButton) {
                EXPECT_EQ(record[i].top, c.entries[i].top) << i;
                EXPECT_EQ(record[i].width, c.entries[i].width) << i;
            }
        }
    }
    // Odd tops are made even.
    LineSpacing = 1;
    Item odd[] = {{255, 0, "a"}, {255, 0, "b"}, {}};
    // The first item starts at 1 and ends at 1 + 8 + 1 = 10. The second starts at 11, recorded as
    // 12, and its line brings the height to 11 + 8 + 1 = 20.
    EXPECT_EQ(LayoutText(odd, 50, false), 20);
    EXPECT_EQ(LayoutRecord(0)[1].top, 12);
}

TEST(Text, LayoutDrawsTheWrappedText) {
    TextRig rig;
    Item items[] = {{255, 0, "abc def"}, {}};
    // When drawing, the return value is the handle of a picture and no longer a height; the caller
    // has to free it.
    Handle picture = static_cast<Handle>(LayoutText(items, 32, true));
    Bitmap* b = LockBitmap(picture);
    ASSERT_EQ(b->width(), 32);
    ASSERT_EQ(b->height(), 16);
    uint8_t v = 0;
    std::string rows;
    // Rows 0 and 8 are the top rows of the two lines. Each begins with the indent of 2, then three
    // letters of five set pixels and one gap.
    for (int y : {0, 8}) {
        for (int x = 0; x < 32; ++x) rows += GetPixel(*b, x, y, v) && v ? '#' : '.';
        rows += '|';
    }
    EXPECT_EQ(rows, "..#####.#####.#####.............|..#####.#####.#####.............|");
    UnlockBitmap(picture);
    FreeBitmap(picture);
}

TEST(Text, ItemListsAreCheckedAgainstTheirResource) {
    std::vector<Item> items;
    std::vector<uint8_t> good = vestro::BuildItemList({{255, 0, "Hello"}, {253, 0xFF, "Bye"}});
    ASSERT_TRUE(ParseItemList(good, items));
    // The writer adds the end item itself, so two items come back as three.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_STREQ(items[1].text, "Bye");
    EXPECT_EQ(items[2].code, kItemEnd);
    // Every shorter piece of a good list, down to nothing at all, must be refused, wherever the
    // cut falls.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(ParseItemList(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<ptrdiff_t>(cut)), items));
    }
    TextRig rig({{500, {{255, 0, "x"}}}});
    // The text has no zero byte at its end, so the search for one runs out of data.
    std::vector<uint8_t> broken = {255, 0, 'a', 'b'};
    vestro::ArchiveWriter w;
    w.add(32033, vestro::BuildFont(TestFont()), false);
    w.add(501, broken, false);
    // The opener refers to the rig's own vectors, so building into them is enough for the reopened
    // archive to serve the new contents.
    w.build(rig.index, rig.data);
    CloseArchive();
    OpenArchive("vestro");
    EXPECT_EQ(ExitCodeOf([] { LoadItemList(501); }), 128);
    EXPECT_EQ(LastFatalMessage(), "*** Bad text file ***\n");
    // A missing list has no items; its dialog opens nothing.
    EXPECT_EQ(DialogFromResource(502, true, false), -1);
    EXPECT_EQ(SavedRectCount(), 0);
}

// ---- the dialog ----

std::vector<Item> QuestionItems(const char* text) { return {{255, 0, text}, {253, 1, "Yes"}, {253, 0, "No"}, {}}; }

// What the screen showed at a tick while a dialog was open.
std::function<void()> g_probe;
// The engine polls this while a dialog waits, so a probe sees the screen and the tick count as
// they are with the dialog open.
bool probingKeyWaiting() {
    // A copy: the probe may replace itself.
    if (std::function<void()> probe = g_probe) probe();
    return keyWaiting();
}

// A palette for the pictures: greys in 0-15, the box colours and the inks.
void ShowTestScreen() {
    Handle p = NewPalette(256);
    // The entries start at byte 2 and take four bytes each, of which three are set here.
    uint8_t* d = HandleLock(p);
    auto set = [&](int i, int r, int g, int b) {
        d[2 + 4 * i] = static_cast<uint8_t>(r);
        d[3 + 4 * i] = static_cast<uint8_t>(g);
        d[4 + 4 * i] = static_cast<uint8_t>(b);
    };
    // Gives the 256 entries different colours first; the calls after it replace the greys and then
    // the single colours, so their order matters.
    for (int i = 0; i < 256; ++i) set(i, i, 255 - i, (i * 5) & 255);
    for (int i = 0; i < 16; ++i) set(i, i * 17, i * 17, i * 17);
    set(0x0A, 40, 90, 160);
    set(0x2E, 150, 150, 170);
    set(0x0B, 230, 230, 240);
    set(0x05, 60, 60, 80);
    set(20, 220, 40, 40);
    set(95, 250, 230, 60);
    HandleUnlock(p);
    DispEx(DisplayList().cmd(SETPALETTE, {p}));
    ApplyPendingPalette();
    for (int page : {SCRDESTIN, MEMDESTIN, STGDESTIN})
        DispEx(DisplayList().cmd(static_cast<uint8_t>(page)).cmd(CLRDESTIN, {0x0A0A}));
    DispEx(DisplayList().cmd(CLRPATCH).cmd(MEMDESTIN));
}

// The bounding rectangle of the pixels that differ from the background.
ScreenRect ChangedArea(const std::vector<uint8_t>& rgb, const std::vector<uint8_t>& background) {
    // Starting from the empty value lets the first differing pixel set the rectangle. Right and
    // bottom lie one past the last such pixel, and two equal pictures give back the empty value.
    ScreenRect r = kEmptyForUnion;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            size_t i = 3 * (static_cast<size_t>(y) * 320 + x);
            if (rgb[i] != background[i] || rgb[i + 1] != background[i + 1] || rgb[i + 2] != background[i + 2])
                UnionRect(r, ScreenRect{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + 1),
                                        static_cast<int16_t>(y + 1)},
                          r);
        }
    return r;
}

struct DialogRig : TextRig {
    std::vector<uint8_t> background, shot;
    DialogRig() {
        InputDevices d;
        d.keyWaiting = probingKeyWaiting;
        d.readKey = readKey;
        // The base class has already bound the plain key hook; this binding replaces it with the
        // one that runs the probe.
        BindInputDevices(d);
        int16_t present = 0;
        DispEx(DisplayList().cmdPtr(STARTMOUSE, {}, &present).cmd(ENABLECURSOR));
        ShowTestScreen();
        // Taken after the cursor and the palette are set up, so that later differences come from
        // the dialog.
        background = display.rgb();
    }
    // Takes the screen once the tick count reaches `tick`.
    void shootAt(uint32_t tick) {
        // The first picture at or after the tick is kept and later polls leave it alone. The probe
        // holds `this`, which is why the destructor removes it.
        g_probe = [this, tick] {
            if (shot.empty() && Ticks() >= tick) shot = display.rgb();
        };
    }
    ~DialogRig() { g_probe = nullptr; }
};

TEST(Dialog, CentredBoxAndBottomStripWithButtons) {
    struct Case {
        bool strip;
        ScreenRect box;
        const char* golden;
    } cases[] = {{false, {16, 85, 304, 141}, "dialog_centred"}, {true, {0, 144, 320, 200}, "dialog_strip"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        DialogRig rig;
        // A line spacing of 2 and three lines of 8: a first page 30 pixels high.
        LineSpacing = 2;
        // Three lines make 2 + 3 * 10 = 32 less the top at 2, so 30. Centring in 8 to 192 puts the
        // box at 8 + (184 - 30) / 2 = 85. It ends at 85 + 30 + 8 = 123, plus 18 for the button
        // row: 141.
        std::vector<Item> items = QuestionItems("Line one\nLine two\nLine three");
        rig.shootAt(15);
        g_keys = {{20, 0x1C0D}};  // Enter over the first button, where the cursor went
        EXPECT_EQ(RunDialog(items.data(), c.strip, true), 1);
        ASSERT_FALSE(rig.shot.empty());
        EXPECT_EQ(ChangedArea(rig.shot, rig.background), c.box);
        EXPECT_TRUE(testing::MatchesGolden(rig.shot, c.golden));
        // Closed: the screen is as before and nothing stays saved.
        EXPECT_EQ(rig.display.rgb(), rig.background);
        EXPECT_EQ(SavedRectCount(), 0);
        EXPECT_EQ(DialogLevel(), 0);
    }
}

TEST(Dialog, KeysPagesAndColours) {
    struct Case {
        std::vector<Item> items;
        std::deque<TimedKey> keys;
        int result;
        uint32_t minTicks;
        const char* what;
    } cases[] = {
        {QuestionItems("Quit?"), {{20, 0x011B}}, -1, 20, "ESC answers -1"},
        {QuestionItems("Quit?"), {{20, 0x0F09}, {25, 0x1C0D}}, 0, 25, "Tab moves to the second button"},
        {QuestionItems("Quit?"), {{20, 0x0F09}, {22, 0x0F09}, {25, 0x1C0D}}, 1, 25, "and cycles back"},
        {QuestionItems("Quit?"), {{20, 0x0D2B}}, 1, 20, "+ acts as a click"},
        {{{255, 0, "one"}, {255, 0, "two"}, {255, 0, "three"}, {}},
         {{20, 0x3920}, {30, 0x3920}, {40, 0x3920}},
         -1,
         40,
         "three pages without buttons take three clicks"},
        {{{253, 1, "Yes"}, {}}, {}, -1, 0, "no text: nothing opens"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogRig rig;
        g_keys = c.keys;
        uint32_t start = Ticks();
        EXPECT_EQ(RunDialog(c.items.data(), true, false), c.result);
        // The least number of ticks shows that the dialog stayed open until its last key, and the
        // empty queue that it did not close before reading them.
        EXPECT_GE(Ticks() - start, c.minTicks);
        EXPECT_TRUE(g_keys.empty());
        EXPECT_EQ(SavedRectCount(), 0);
    }
}

TEST(Dialog, HelpTextsInColourTwenty) {
    for (const char* text : {"HELP: press a key.", "Press a key."}) {
        SCOPED_TRACE(text);
        DialogRig rig;
        std::vector<Item> items = {{255, 0, text}, {}};
        int seen20 = 0, seen95 = 0;
        g_probe = [&] {
            // The hook may run more than once within tick 15 and count the same pixels again, so
            // the checks below ask only whether a colour was seen.
            if (Ticks() != 15) return;
            for (int y = 144; y < 200; ++y)
                for (int x = 0; x < 320; ++x) {
                    uint8_t v = rig.display.vga.scanPixel(x, y);
                    seen20 += v == 20;
                    seen95 += v == 95;
                }
        };
        g_keys = {{20, 0x011B}};
        EXPECT_EQ(RunDialog(items.data(), true, false), -1);
        bool help = text[0] == 'H';
        EXPECT_EQ(seen20 > 0, help);
        EXPECT_EQ(seen95 > 0, !help);
        // The dialog changes the text colour while it lays out its text, and must put back the
        // value from before.
        EXPECT_EQ(TextColour(), 0x010F);
    }
}

// Opens a dialog from inside the one that reads the keys, four deep.
void NestedDialog() {
    std::vector<Item> items = {{255, 0, "Nested"}, {}};
    g_probe = [] {
        if (Ticks() < 12) return;
        // Cleared before the next dialog opens, or a poll inside that dialog could start the same
        // probe again.
        g_probe = nullptr;
        NestedDialog();
    };
    RunDialog(items.data(), true, true);
}

TEST(Dialog, AFourthNestedDialogIsFatal) {
    DialogRig rig;
    // The outer dialog opens the inner one at tick 12, that one opens a nested one at tick 24, and
    // the nested one tries a fourth at its next poll. The fatal end leaves the open dialogs
    // without closing them, so the level count stays raised until the rig resets it.
    EXPECT_EQ(ExitCodeOf([] {
                  std::vector<Item> items = {{255, 0, "Outer"}, {}};
                  g_probe = [] {
                      if (Ticks() < 12) return;
                      g_probe = [] {
                          if (Ticks() < 24) return;
                          g_probe = nullptr;
                          NestedDialog();
                      };
                      std::vector<Item> inner = {{255, 0, "Inner"}, {}};
                      RunDialog(inner.data(), true, true);
                  };
                  RunDialog(items.data(), true, true);
              }),
              128);
    EXPECT_EQ(LastFatalMessage(), "*** To Many Dialogs ***\n");
}

}  // namespace
}  // namespace exhibit
