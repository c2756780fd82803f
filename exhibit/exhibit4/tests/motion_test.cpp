// The motions of the hall's parts and the completion watcher's count.
#include <gtest/gtest.h>

#include <algorithm>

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

TEST(HallMotion, APushDrivesHalfTheGapAndFrictionTakesAnEighth) {
    struct Case {
        int32_t speed;
        bool pushed;
        int32_t target, after;
        const char* what;
    } cases[] = {
        {0, true, 12 * kOne, 6 * kOne, "pushed from rest: half the way"},
        {6 * kOne, true, 12 * kOne, 9 * kOne, "and half the rest"},
        {12 * kOne, true, -4 * kOne, 4 * kOne, "pushed the other way"},
        {8 * kOne, false, 0, 7 * kOne, "unpushed: an eighth lost"},
        {-8 * kOne, false, 0, -7 * kOne, "to the left too"},
        {kOne / 4, false, 0, 0, "under a quarter pixel it stops"},
        {kOne / 3, true, 0, 0, "pushed to nothing it stops"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(hall::DriveSpeed(c.speed, c.pushed, c.target), c.after);
    }
}

TEST(HallMotion, TheRopeHoldsTheBallOnItsCircle) {
    int x = 300, y = 16, length = hall::RopeLength(200, 114);
    EXPECT_EQ(length, 230);
    EXPECT_FALSE(hall::RopeHold(110, 16, length, x, y));  // within reach
    x = 110 + 460;
    y = 16;
    EXPECT_TRUE(hall::RopeHold(110, 16, length, x, y));
    EXPECT_EQ(x, 340);
    EXPECT_EQ(y, 16);
    // Tied near the floor and pushed as the Rope Hall's machine pushes, the
    // ball swings up, above y 70, and keeps running on the rope.
    const int anchorX = 110, anchorY = 16;
    hall::BallMotion ball{290 * kOne, hall::kPartAFloor * kOne, 0, 0};
    int held = 0, longest = 0, highest = hall::kPartAFloor;
    for (int frame = 0; frame < 80; ++frame) {
        hall::StepBall(ball, true, 3 * hall::kPartAPush * kOne);
        int cx = ball.x >> 16, cy = (ball.y >> 16) - 8;
        if (hall::RopeHold(anchorX, anchorY, length, cx, cy)) {
            ball.x = cx * kOne;
            ball.y = (cy + 8) * kOne;
            ball.vy = 0;
            held = ball.vx != 0 ? held + 1 : 0;
        } else {
            held = 0;
        }
        longest = std::max(longest, held);
        highest = std::min(highest, ball.y >> 16);
    }
    EXPECT_GE(longest, kCompletionFrames);
    EXPECT_LT(highest, 70);
}

TEST(HallMotion, TheBucketShuttlesOnItsRailAndSinksUnlessABeamLiftsIt) {
    struct Case {
        int x, facing;
        int32_t lift;
        int afterX, afterFacing;
        int32_t afterLift;
        const char* what;
    } cases[] = {
        {150, -1, 0, 145, -1, 0, "five pixels the way it faces"},
        {83, -1, 0, 80, 1, 0, "it turns at the rail's left end"},
        {238, 1, 0, 240, -1, 0, "and at its right end"},
        {150, 1, hall::kOne, 155, 1, hall::kOne - hall::kBucketFade, "a lift fades"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hall::BucketMotion b{c.x * kOne, 60 * kOne, c.lift, c.facing};
        EXPECT_TRUE(hall::StepBucket(b));
        EXPECT_EQ(b.x >> 16, c.afterX);
        EXPECT_EQ(b.facing, c.afterFacing);
        EXPECT_EQ(b.lift, c.afterLift);
    }
    EXPECT_EQ(hall::BucketLift(8), kOne / 2);
    EXPECT_EQ(hall::BucketLift(5000), 3 * kOne);
    // Hung at y 50: alone it comes down within 61 frames; in a beam at x 200
    // it stays up for good.
    for (bool beam : {false, true}) {
        SCOPED_TRACE(beam ? "with the beam" : "without a beam");
        hall::BucketMotion b{150 * kOne, 50 * kOne, 0, -1};
        int up = 0;
        while (up < 400) {
            int x = b.x >> 16;
            if (beam && x + 10 > 200 && x - 10 < 219) b.lift = std::max(b.lift, hall::BucketLift(400));
            if (!hall::StepBucket(b)) break;
            ++up;
        }
        if (beam) EXPECT_EQ(up, 400);
        else EXPECT_EQ(up, 60);
    }
}

TEST(HallMotion, TheWheelTurnsThenRunsIntoItsDock) {
    hall::WheelMotion w;
    w.x = 150 * kOne;
    int32_t selectorB = 2;
    hall::StepWheel(w, 0, selectorB);
    EXPECT_EQ(selectorB, 0);  // taken at once
    EXPECT_EQ(w.target, 4);
    EXPECT_EQ(w.quarter, 1);
    for (int f = 0; f < 15; ++f) hall::StepWheel(w, 0, selectorB);
    EXPECT_EQ(w.quarter, 16);  // frame 4 after sixteen quarter turns
    EXPECT_EQ(w.direction, 0);
    // Running right at 6 pixels a frame: it reaches the dock and stays there,
    // pressing on, for as long as selector A is set.
    int docked = 0;
    for (int f = 0; f < 80; ++f) {
        hall::StepWheel(w, 3, selectorB);
        docked = hall::WheelAtDock(w) ? docked + 1 : 0;
    }
    EXPECT_GE(docked, kCompletionFrames);
    EXPECT_EQ(w.x >> 16, hall::kWheelRight);
    // Selector A back to 0: it stands, and the task is not held.
    hall::StepWheel(w, 0, selectorB);
    EXPECT_EQ(w.direction, 0);
    EXPECT_FALSE(hall::WheelAtDock(w));
    // Frame 0 runs it to the left; another turn by 2 a frame short of 4 stands.
    hall::WheelMotion left;
    left.x = 150 * kOne;
    hall::StepWheel(left, 1, selectorB);
    EXPECT_EQ(left.direction, -1);
    EXPECT_LT(left.x, 150 * kOne);
    selectorB = 3;  // a turn of six frames: the short way back, by two
    hall::StepWheel(left, 1, selectorB);
    EXPECT_EQ(left.target, 6);
    EXPECT_EQ(left.quarter, 31);
    EXPECT_EQ(left.direction, 0);
}

}  // namespace
}  // namespace exhibit
