// The motions of the hall's parts and the completion watcher's count.
#include <gtest/gtest.h>

#include "exhibit/exhibit4/exhibit4.h"

namespace exhibit {
namespace {

using hall::kOne;

TEST(HallMotion, ImpulsesPushByThePartsOwnView) {
    struct Case {
        int circuit, view, x, strength;
        const char* what;
    } cases[] = {
        {0, 1, 10, 3, "circuit 0 on a part of view 1"},
        {0, 4, 100, 0, "circuit 0 on a part of view 4"},
        {3, 4, 100, -3, "circuit 3 pushes a part of view 4 to the left"},
        {3, 1, 100, 0, "circuit 3 on a part of view 1"},
        {0, 1, 960, 0, "a part of view 4 seen from view 1"},
        {3, 1, 700, -2, "a part of view 3 seen from view 1"},
        {0, 4, -1, 1, "just left of view 4: a part of view 3"},
        {0, 4, -320, 1, "the left edge of view 3"},
        {0, 4, -321, 2, "view 2"},
        {3, 2, -5, 0, "a part of view 1 seen from view 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(hall::ImpulseStrength(c.circuit, c.view, c.x), c.strength);
    }
}

TEST(HallMotion, CompletionNeedsTwentyFourFramesInARow) {
    int count = 0;
    for (int f = 0; f < 23; ++f) count = CompletionCount(count, 15);
    EXPECT_EQ(count, 23);
    EXPECT_EQ(CompletionCount(count, 15 & ~4), 0);  // a bit cleared on the 24th frame starts it over
    count = 0;
    for (int f = 0; f < kCompletionFrames; ++f) count = CompletionCount(count, 0x1F);
    EXPECT_EQ(count, kCompletionFrames);
}

}  // namespace
}  // namespace exhibit
