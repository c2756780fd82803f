// The conditions of exhibit 5's tasks as tables: the level marker's height
// and sequence for the dials, the pair the workbench's slots make, and when
// the item panel's hook makes the link pieces.
#include <gtest/gtest.h>

#include "exhibit/engine/actors.h"
#include "exhibit/engine/display.h"
#include "exhibit/exhibit5/exhibit5.h"

namespace exhibit {
namespace {

TEST(ExhibitFiveTasks, TheLevelReachesTheTopMarkOnlyForTwoZeroTwo) {
    struct Case {
        int a, b, c, target, combination;
    } cases[] = {
        {0, 2, 0, 80, 2},  {2, 2, 0, 70, 34}, {0, 0, 0, 70, 0},  {0, 2, 2, 70, 10},
        {2, 0, 0, 60, 32}, {2, 2, 2, 60, 42}, {2, 0, 2, 50, 40}, {3, 3, 3, 80, 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << c.b << c.c);
        EXPECT_EQ(LevelTarget(c.a, c.b, c.c), c.target);
        EXPECT_EQ(DialCombination(c.a, c.b, c.c), c.combination);
    }
}

TEST(ExhibitFiveTasks, ThePairBuilderGivesAPairOnlyForMatchingParts) {
    struct Case {
        int upper, lower, result;
    } cases[] = {
        {0, 1, 59}, {2, 3, 60}, {4, 5, 61}, {2, 1, -1}, {0, 3, -1}, {4, -1, -1}, {-1, 3, -1}, {-1, -1, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(PairFromSlots(c.upper, c.lower), c.result) << c.upper << " " << c.lower;
}

TEST(ExhibitFiveTasks, OnlyTheCordOnTheClampMakesTheLinkPieces) {
    struct Case {
        int32_t carried;
        int16_t clicked;
        int doubleClick;
        int answer;
    } cases[] = {
        {kLinkToolItem, 13, 0, 0},       // the pieces are made, the panel closes
        {kLinkToolItem, 13, 1, 1},       // a double-click picks up as usual
        {-1, 13, 0, 1},                  // nothing carried
        {kLinkToolItem, 12, 0, 1},       // another item clicked
        {kHolderItem, 13, 0, 1},         // another item carried
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.carried << " on " << c.clicked << " double " << c.doubleClick);
        ModuleState.fill(0);
        ModuleState[kCarriedItem] = c.carried;
        ModuleState[kLinkObjectItem] = 1;
        LastKey = 0;
        PanelEntry entries[1];
        entries[0].item = c.clicked;
        EXPECT_EQ(ExhibitFiveItemHook(entries, 0, 1, 6, c.doubleClick), c.answer);
        bool made = c.answer == 0;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(ModuleState[kLinkPieceFirst + i], made ? 1 : 0);
        EXPECT_EQ(ModuleState[kLinkObjectItem], made ? 0 : 1);
        EXPECT_EQ(ModuleState[kReopenBag], made ? 1 : 0);
        EXPECT_EQ((ModuleState[kLinkBits] & kLinkPiecesMade) != 0, made);
        EXPECT_EQ(LastKey & 0xFF, made ? 27 : 0);
        if (made) {
            EXPECT_EQ(ModuleState[kCarriedItem], -1);
        }
    }
    LastKey = 0;
    ModuleState.fill(0);
}

}  // namespace
}  // namespace exhibit
