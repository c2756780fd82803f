// Backdrops, picture sets, picture buttons and text boxes over a small
// library: the level's grid of cell pictures, the flat colour, and the
// rectangles, edges and texts they hand back.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "math/backdrop.h"
#include "math/spriteworld.h"
#include "math/textbox.h"
#include "platform/win16/testing.h"
#include "math/tests/world_library.h"

namespace frimble {
namespace {

using frimble_test::solidCel;

struct Backdrops : frimble_test::WorldLibrary {
    static uint8_t cellColour(int picture) { return static_cast<uint8_t>(10 + picture % 200); }
    // A level's 192 cell pictures from base, each of one colour.
    void addLevel(int16_t base) {
        for (int k = 0; k < 192; ++k)
            addPictures(static_cast<int16_t>(base + k), {solidCel(128, 112, cellColour(k))});
    }
    static std::set<std::pair<int, int>> decoded(const CCellBG& bg) {
        std::set<std::pair<int, int>> cells;
        for (int c = 0; c < CCellBG::kColumns; ++c)
            for (int r = 0; r < CCellBG::kRows; ++r)
                if (bg.cell(c, r).decoded()) cells.insert({c, r});
        return cells;
    }
    static std::set<std::pair<int, int>> block(int c0, int c1, int r0, int r1) {
        std::set<std::pair<int, int>> cells;
        for (int c = c0; c <= c1; ++c)
            for (int r = r0; r <= r1; ++r) cells.insert({c, r});
        return cells;
    }
};

TEST(CellPictures, EachRowRepeatsItsMiddleTwentyThreeTimes) {
    struct Case {
        int column, row, picture;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{21, 0, 21}, Case{22, 0, 2}, Case{41, 0, 21}, Case{42, 0, 2},
                          Case{61, 0, 21}, Case{62, 0, 22}, Case{63, 0, 23}, Case{22, 7, 24 * 7 + 2}})
        EXPECT_EQ(CCellBG::CellPicture(1001, c.column, c.row), 1001 + c.picture) << c.column << "," << c.row;
}

TEST_F(Backdrops, TheLevelDecodesOnlyTheCellsUnderTheBuffer) {
    addLevel(1001);
    open();
    // A buffer past the world's right edge is moved back inside.
    CelRect rect{7800, 0, 8312, 448};
    CCellBG right(1001, rect);
    EXPECT_EQ(rect, (CelRect{7680, 0, 8192, 448}));
    EXPECT_EQ(decoded(right), block(60, 63, 0, 3));
    EXPECT_EQ(right.width(), kWorldWidth);
    // Twin columns share the compressed picture of their column.
    EXPECT_EQ(right.cell(42, 3).source(), right.cell(2, 3).source());

    CelRect start{0, 0, 512, 448};
    CCellBG level(1001, start);
    EXPECT_EQ(decoded(level), block(0, 3, 0, 3));
    level.SetOrigin(0, 128);  // one column on: column 0 goes, column 4 comes
    EXPECT_EQ(decoded(level), block(1, 4, 0, 3));
    level.SetOrigin(224, 128);  // two rows down
    EXPECT_EQ(decoded(level), block(1, 4, 2, 5));

    // Drawn into the buffer, each place shows its cell's picture.
    WorkBuffer work;
    ASSERT_TRUE(PrepGroup(work, start));
    CelRect all = start;
    level.Draw(work, &all);
    EXPECT_EQ(rowOf(work, 0)[0], cellColour(24 * 2 + 1));
    EXPECT_EQ(rowOf(work, 120)[300], cellColour(24 * 3 + 3));
    EXPECT_EQ(rowOf(work, 447)[511], cellColour(24 * 5 + 4));
}

TEST_F(Backdrops, PicturesFlatColourAndCellCopiesKeepToTheirRectangles) {
    addPictures(600, {solidCel(40, 30, 77), solidCel(8, 6, 78)});
    open();
    WorkBuffer work;
    ASSERT_TRUE(PrepGroup(work, {0, 0, 64, 48}));
    EXPECT_EQ(work.stride, 64);

    CBackGnd picture(600);
    picture.Load();
    EXPECT_EQ(picture.width(), 40);
    EXPECT_EQ(picture.height(), 30);
    CelRect part{10, 5, 50, 20};
    picture.Draw(work, &part);
    EXPECT_EQ(rowOf(work, 5)[10], 77);
    EXPECT_EQ(rowOf(work, 19)[39], 77);
    EXPECT_EQ(rowOf(work, 19)[40], 0);  // past the picture's right edge
    EXPECT_EQ(rowOf(work, 4)[10], 0);

    // The flat colour fills whole groups of four and says so.
    CBlandBk flat(9);
    CelRect r{5, 30, 10, 38};
    flat.Draw(work, &r);
    EXPECT_EQ(r, (CelRect{4, 30, 12, 38}));
    EXPECT_EQ(rowOf(work, 30)[4], 9);
    EXPECT_EQ(rowOf(work, 37)[11], 9);
    EXPECT_EQ(rowOf(work, 30)[12], 0);

    // A cell copy that runs past the cell's edge copies only what it holds.
    std::vector<uint8_t> cell(128 * 112, 33);
    WorkBuffer wide;
    ASSERT_TRUE(PrepGroup(wide, {0, 0, 300, 120}));
    DrawCellPicture(cell.data(), wide, {100, 100, 300, 120});
    EXPECT_EQ(rowOf(wide, 100)[127], 33);
    EXPECT_EQ(rowOf(wide, 111)[100], 33);
    EXPECT_EQ(rowOf(wide, 100)[128], 0);
    EXPECT_EQ(rowOf(wide, 112)[100], 0);
}

TEST_F(Backdrops, ButtonsAndTextBoxes) {
    addPictures(700, {solidCel(8, 6, 1), solidCel(8, 6, 2)});
    open();
    CButton button(700, {10, 20, 0, 0}, '7', 0, 1);
    EXPECT_EQ(button.GetRect(), (CelRect{10, 20, 18, 26}));
    EXPECT_EQ(button.GetSize(), (8u << 16) | 6u);
    // Left and top edges are inside, right and bottom outside; points are {v, h}.
    EXPECT_TRUE(button.Contains(20, 10));
    EXPECT_TRUE(button.Contains(25, 17));
    EXPECT_FALSE(button.Contains(26, 10));
    EXPECT_FALSE(button.Contains(20, 18));
    EXPECT_EQ(button.SetPicture(-1), 0);
    EXPECT_EQ(button.frame(), 0);
    EXPECT_EQ(button.SetPicture(1), 0);
    EXPECT_EQ(button.frame(), 1);
    EXPECT_EQ(button.GetChar(), '7');

    CTextBox box("Frimble & friends", {0, 0, 100, 20}, {}, false);
    char buffer[24];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(box.GetText(buffer, 20), 17);
    EXPECT_STREQ(buffer, "Frimble & friends");
    EXPECT_EQ(buffer[19], 0);
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(box.GetText(buffer, 7), 17);
    EXPECT_EQ(std::string(buffer, 8), "Frimblex");  // no terminator when it does not fit
    EXPECT_EQ(box.SetRect({1, 2, 3, 4}), (CelRect{0, 0, 100, 20}));
}

}  // namespace
}  // namespace frimble

namespace frimble {
namespace {

// A spoken text scrolls at most 10 rows a call and stops with its last line
// (and 10 rows more) at the bottom of the 143-row window; a short one stays.
TEST(TextScroll, MovesTenRowsAtMostAndStopsAtTheEnd) {
    win16::test::useVirtualBackend();
    std::string longText;
    for (int i = 0; i < 40; ++i) longText += "Frimble says hello to everyone. ";
    {
        CTextScroll scroll(win16::HWND{}, win16::HFONT{}, longText.c_str());
        ASSERT_GT(scroll.maximum(), 30);
        scroll.Scroll(50);
        EXPECT_EQ(scroll.offset(), 10);
        scroll.Scroll(3);
        EXPECT_EQ(scroll.offset(), 13);
        for (int i = 0; i < 200; ++i) scroll.Scroll(10);
        EXPECT_EQ(scroll.offset(), scroll.maximum());
    }
    {
        CTextScroll scroll(win16::HWND{}, win16::HFONT{}, "Hi!");
        EXPECT_EQ(scroll.maximum(), 0);
        scroll.Scroll(10);
        EXPECT_EQ(scroll.offset(), 0);
    }
    win16::resetForTest();
}

}  // namespace
}  // namespace frimble
