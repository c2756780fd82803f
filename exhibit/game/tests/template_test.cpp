/*
 * Table tests for the template's decisions: the transition of a view change, the guide's walk, the
 * next hint, the button flags of a frame and the slot of a message code. Rows stand alone in all
 * of them but the hint test, where one HintState runs through the whole table and a row's result
 * depends on the rows above it.
 */
#include "exhibit/game/template.h"

#include <gtest/gtest.h>

#include <vector>

namespace exhibit {
namespace {

// 1.0 in 16.16 fixed point, the form of the guide's speeds.
constexpr int32_t kOne = 1 << 16;

// For doors the view numbers decide, not the side: the right door from 4 to 1 gives 21, just as
// the left door from 6 to 5 does.
TEST(Template, ViewTransitions) {
    struct Case {
        uint16_t message;
        int from, to, transition;
        const char* what;
    } cases[] = {
        {kMsgRight, 5, 6, 22, "a right door to a higher view"},
        {kMsgLeft, 6, 5, 21, "a left door to a lower view"},
        {kMsgRight, 4, 1, 21, "a door to a lower number, whatever its side"},
        {kMsgJump, 5, 21, 16, "a jump"},
        {kMsgJumpKeep, 21, 5, 16, "a jump that keeps the return view"},
        {0, 0, 9, 16, "the module's start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ViewTransition(c.message, c.from, c.to), c.transition);
    }
}

// The longer axis moves at full speed, 8 sideways or 4 vertically, and the whole number of steps
// it needs sets the other axis. For (20, 11) that is 20 / 8 = 2 frames, so vy is 11 / 2 = 5.5; for
// (30, 30) it is 30 / 4 = 7 frames. A count of 0, as in 20 / 64, is raised to 1. A boosted speed
// of 0 falls back to the normal one.
TEST(Template, TheGuideAimsAlongTheLongerAxis) {
    struct Case {
        int dx, dy;
        GuideSpeeds speeds;
        GuideAim aim;
        const char* what;
    } cases[] = {
        {20, 11, {}, {false, 8 * kOne, 11 * kOne / 2, 2, 0x4000}, "20 across, 11 down: sideways, mirrored right"},
        {15, 10, {}, {true, 0, 0, 0, 0}, "within 15 and 10: arrived"},
        {-15, -10, {}, {true, 0, 0, 0, 0}, "within on the other sides too"},
        {-40, 0, {}, {false, -8 * kOne, 0, 2, 0}, "left, not mirrored"},
        {0, 40, {}, {false, 0, 4 * kOne, 3, 0}, "down"},
        {12, -40, {}, {false, 12 * kOne / 10, -4 * kOne, 4, 0}, "up, the sideways part over the ten frames"},
        {30, 30, {}, {false, 30 * kOne / 7, 4 * kOne, 3, 0}, "equal distances walk vertically"},
        {5, 20, {true, 0, 64 * kOne}, {false, 5 * kOne, 64 * kOne, 3, 0}, "a walk shorter than a step takes one frame"},
        {0, 3 * 11, {true, 0, 11 * kOne}, {false, 0, 11 * kOne, 3, 0}, "boosted vertical speed"},
        {80, 0, {true, 16 * kOne, 0}, {false, 16 * kOne, 0, 2, 0x4000}, "boosted sideways speed"},
        {80, 0, {false, 16 * kOne, 0}, {false, 8 * kOne, 0, 2, 0x4000}, "not boosted: the normal speed"},
        {0, 40, {true, 16 * kOne, 0}, {false, 0, 4 * kOne, 3, 0}, "boosted without a vertical speed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Speeds compare exactly because the table multiplies before it divides: 12 * kOne / 10 is
        // 786432 / 10 = 78643, with the fraction cut off.
        GuideAim a = AimGuide(c.dx, c.dy, c.speeds);
        EXPECT_EQ(a.arrived, c.aim.arrived);
        EXPECT_EQ(a.vx, c.aim.vx);
        EXPECT_EQ(a.vy, c.aim.vy);
        EXPECT_EQ(a.sequence, c.aim.sequence);
        EXPECT_EQ(a.blitFlags, c.aim.blitFlags);
    }
}

TEST(Template, TheCompanionsHints) {
    // The general list has seven slots. Slot 1 holds 0 and slot 3 holds 303, which `present`
    // reports as empty, so the cycle runs 300, 302, 304, 305, 306 and back to 300.
    HintTexts texts{100, 101, 200, {300, 0, 302, 303, 304, 305, 306}};
    auto present = [](uint16_t id) { return id != 303; };  // an empty list
    struct Case {
        int view;
        bool off, done;
        uint16_t hint;
        const char* what;
    } cases[] = {
        {1, false, false, 100, "the introduction, the first time in the game"},
        {1, false, false, 200, "the view's hint, the first time in the view"},
        {1, false, false, 300, "then the general hints in turn"},
        {1, false, false, 302, "an empty slot skipped"},
        {1, false, false, 304, "an empty list skipped"},
        {1, true, false, 0, "none while hints are off"},
        {1, false, false, 305, ""},
        {1, false, false, 306, ""},
        {1, false, false, 300, "wrapping after the seventh"},
        {2, false, false, 200, "a new view: its hint first"},
        {2, false, false, 300, "and the cycle starts again"},
        {2, false, true, 101, "with the view's task done: the other text"},
    };
    // Do not reorder the rows. The call with hints off returns 0 without using up a turn, which is
    // why the next one still gets 305.
    HintState state;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NextHint(state, c.view, texts, c.off, c.done, present), c.hint);
    }
    HintState fresh;
    // A finished task does not suppress the introduction; it only replaces what follows, so 101
    // comes second and the view's own hint 200 is not given.
    EXPECT_EQ(NextHint(fresh, 3, texts, false, true, present), 100);  // task done, never introduced
    EXPECT_EQ(NextHint(fresh, 3, texts, false, true, present), 101);
    HintTexts none{100, 101, 200, {}};
    HintState empty;
    // The introduction and view 4's hint are marked as given, so the search reaches seven empty
    // slots and has to end with 0 instead of going round them.
    empty.seen[0] = empty.seen[4] = 1;
    EXPECT_EQ(NextHint(empty, 4, none, false, false, present), 0);  // nothing to say
}

}  // namespace
}  // namespace exhibit

namespace exhibit {
namespace {

// In the flags the left button uses 0x01 pressed, 0x02 held, 0x04 released and 0x08 double-click;
// the right button has the first three shifted up by four bits. A release is found from the old
// held flag: 0x02 with no button down gives 0x04, and since that has no held flag the next frame
// gives 0.
TEST(Template, TheTrackerReportsPressesHoldsReleasesAndDoubleClicks) {
    struct Case {
        uint16_t before, mouse, after;
        const char* what;
    } cases[] = {
        {0x00, 0x0101, 0x03, "a left press: pressed and held"},
        {0x03, 0x0001, 0x02, "still down: held only"},
        {0x02, 0x0000, 0x04, "let go: released"},
        {0x04, 0x0000, 0x00, "nothing after the release"},
        {0x00, 0x1100, 0x0B, "Enter: a double-click without the button down"},
        {0x0B, 0x0000, 0x04, "and its release in the next frame"},
        {0x02, 0x1101, 0x0B, "a double press while held"},
        {0x00, 0x0202, 0x30, "a right press"},
        {0x20, 0x0000, 0x40, "the right release"},
        {0x22, 0x0003, 0x22, "both held: no change to report"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TrackButtons(c.before, c.mouse), c.after);
    }
}

// The accepted codes follow (code - 11) / 10: 30 gives slot 1, 31 gives slot 2 and 140 gives slot
// 12. Code 15 falls in the first group of ten and still has no slot.
TEST(Template, MessagesGoToTheirSlots) {
    struct Case {
        uint16_t code;
        int slot;
    } cases[] = {{11, 0}, {14, 0}, {16, 0}, {18, 0}, {21, 1}, {23, 1}, {25, 1}, {26, 1}, {30, 1}, {31, 2},
                 {41, 3}, {43, 3}, {61, 5}, {131, 12}, {140, 12}, {141, 13}, {151, 14}, {161, 15}, {162, 15},
                 {15, -1}, {0, -1}};
    for (const Case& c : cases) EXPECT_EQ(MessageSlot(c.code), c.slot) << c.code;
}

}  // namespace
}  // namespace exhibit
