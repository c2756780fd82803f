// Exhibit 4: the machine hall. Four views side by side that the guide walks
// through; switches power lamps, lamps light the machine parts, impulse
// sources and beams move them, and four tasks, one a view, complete the
// exhibit. Built on the module template.
#pragma once

#include <cstdint>

#include "exhibit/game/routines.h"

namespace exhibit {

// Module-state entries of the hall.
enum : int {
    kHallItems = 32,  // items 0 ... 10
    kPowerBits = 44,
    kBlockedBits = 45,
    kLitBits = 46,
    kVisitedBits = 47,
    kFoundBits = 48,
    kSelectorA = 53,
    kSelectorB = 54,
    kPickupState = 58,
    kTaskBits = 60,
};
// What a carried thing is while it is on the mouse (CarriedItem).
enum : int { kCarryItem5 = 37, kCarryItem7 = 39, kCarryItem8 = 40, kCarryItem10 = 42, kCarryRope = 41, kCarryBucket = 43 };

// ModuleTable entry 4.
void ExhibitFourEntry();
int ExhibitFourItemHook(PanelEntry* entries, int index, int set, int sequence, int doubleClick);

// The completion watcher's count: frames in a row with all four tasks done
// (24 end the run); `bits` the task bits of this frame.
int CompletionCount(int count, int32_t bits);
constexpr int kCompletionFrames = 24;

}  // namespace exhibit

// ---- the motions of the hall's parts (16.16 fixed point, a frame a step) ----

namespace exhibit::hall {

constexpr int32_t kOne = 1 << 16;
constexpr int kViewWidth = 320;

// The push of impulse source `circuit` (4 for circuit 0, 1 for the others,
// less the part's own view) on a part at screen x while `view` is shown.
int ImpulseStrength(int circuit, int view, int x);

// A rolling part's speed after one frame: pushed, it closes half the gap to
// `target`; unpushed, it loses an eighth; below a quarter pixel it stops.
int32_t DriveSpeed(int32_t speed, bool pushed, int32_t target);

// Part A: a ball that falls to its floor line, rolls under impulses and
// swings on the rope once tied.
constexpr int kPartAFloor = 126;
constexpr int32_t kPartAGravity = kOne / 2, kPartAFall = 8 * kOne;
constexpr int kPartAPush = 4;  // pixels a frame for each unit of strength
struct BallMotion {
    int32_t x = 0, y = 0, vx = 0, vy = 0;
};
void StepBall(BallMotion& ball, bool pushed, int32_t target);
// A ball at rest behind the screen frame at a view's edge (its middle less
// than half its width inside the view's picture, x 24 to 296) is set
// rolling again, a pixel a frame, until it is wholly in that view, so it
// never rests out of sight. `hallOffset` is the shown view's distance from view 1 in pixels.
constexpr int kPartAHalfWidth = 8, kViewPictureLeft = 24, kViewPictureRight = 296;
void SettleBall(BallMotion& ball, int hallOffset);
// The rope: true when (x, y) lies further than `length` from the anchor,
// with (x, y) moved back onto that circle.
bool RopeHold(int anchorX, int anchorY, int length, int& x, int& y);
int RopeLength(int width, int height);

// Part B floats at this height once item 8 is fitted, pushed half as hard.
constexpr int kPartBFloat = 94, kPartBRiseFrames = 10, kPartBPush = 2;

// The bucket hangs on a rail: it runs along it, turning at the ends, and
// sinks half a pixel a frame less the lift a beam gave it, which fades.
constexpr int kBucketLine = 80, kBucketFloor = 126, kBucketCeiling = 24;
constexpr int kBucketLeft = 80, kBucketRight = 240, kBucketSpeed = 5;
constexpr int32_t kBucketSink = kOne / 2, kBucketFade = kOne / 32;
struct BucketMotion {
    int32_t x = 0, y = 0, lift = 0;
    int facing = -1;  // -1 left, 1 right
};
// One frame on the rail; false when it came down below its line.
bool StepBucket(BucketMotion& bucket);
int32_t BucketLift(int32_t beamCount);

// The wheel turns a quarter frame a step towards its target frame and, with
// selector A set, runs along its track while it shows frame 0 (left) or 4
// (right); its speed closes a quarter of the gap each frame.
constexpr int kWheelLeft = 40, kWheelRight = 270, kWheelDock = 262, kWheelNear = 9;
struct WheelMotion {
    int32_t x = 0, speed = 0;
    int quarter = 0;  // the frame shown, in quarters (0 ... 31)
    int target = 0;   // the target frame (0 ... 7)
    int direction = 0;  // 1 right, -1 left, 0 standing
};
void StepWheel(WheelMotion& wheel, int selectorA, int32_t& selectorB);
// Task 3's condition: travelling right within 9 pixels of the dock.
bool WheelAtDock(const WheelMotion& wheel);

}  // namespace exhibit::hall
