// The motions of the hall's parts, apart from the actors that show them.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "exhibit/exhibit4/exhibit4.h"

namespace exhibit {

// Advances the hall's parts one frame per call, working only on the structs and numbers handed in,
// so nothing is remembered here between calls. The motion structs hold 16 fraction bits, and y
// grows downwards. StepBall takes its rolling speed from DriveSpeed, and SettleBall acts only once
// both of the ball's speeds are zero. StepWheel sets the direction that WheelAtDock reads.
int CompletionCount(int count, int32_t bits) { return (bits & 15) == 15 ? count + 1 : 0; }

}  // namespace exhibit

namespace exhibit::hall {

namespace {

int32_t clampSpeed(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -64 * kOne, 64 * kOne)); }

// Rounded to the nearest whole pixel.
int nearest(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

int ImpulseStrength(int circuit, int view, int x) {
    int t = circuit == 0 ? 4 : 1;
    // The views the part lies away from the one shown: a part to the left of
    // it counts from the view it is in, like one to the right.
    int offset = x >= 0 ? x / kViewWidth : -((kViewWidth - 1 - x) / kViewWidth);
    // From view 1, circuit 0 gives 2 at x 350 (offset 1) and 4 at x -1 (offset -1); the result can
    // be zero or negative.
    return t - view - offset;
}

int32_t DriveSpeed(int32_t speed, bool pushed, int32_t target) {
    int64_t v = speed;
    if (pushed) v += (static_cast<int64_t>(target) - v) / 2;
    else v -= v / 8;
    // This applies to pushed parts too: from rest, a target under half a pixel never starts one.
    if (std::llabs(v) < kOne / 4) return 0;
    return clampSpeed(v);
}

void StepBall(BallMotion& ball, bool pushed, int32_t target) {
    ball.vx = DriveSpeed(ball.vx, pushed, target);
    ball.x += ball.vx;
    const int32_t floor = kPartAFloor * kOne;
    if (ball.y < floor || ball.vy != 0) {
        ball.vy = std::min(ball.vy + kPartAGravity, kPartAFall);
        ball.y += ball.vy;
        if (ball.y >= floor) {
            ball.y = floor;
            ball.vy = 0;
        }
    }
}

void SettleBall(BallMotion& ball, int hallOffset) {
    if (ball.vx != 0 || ball.vy != 0) return;
    // The second modulo keeps negative positions in range: -10 becomes 310.
    const int local = (((ball.x >> 16) + hallOffset) % kViewWidth + kViewWidth) % kViewWidth;
    if (local > kViewPictureRight - kPartAHalfWidth) ball.vx = -kOne;
    else if (local < kViewPictureLeft + kPartAHalfWidth) ball.vx = kOne;
    ball.x += ball.vx;
}

bool RopeHold(int anchorX, int anchorY, int length, int& x, int& y) {
    double dx = x - anchorX, dy = y - anchorY, d = std::sqrt(dx * dx + dy * dy);
    if (d <= length || d == 0) return false;
    // Scales the offset by length / d: with length 50, an offset of (60, 80) becomes (30, 40).
    x = anchorX + nearest(dx * length / d);
    y = anchorY + nearest(dy * length / d);
    return true;
}

int RopeLength(int width, int height) { return static_cast<int>(std::sqrt(double(width) * width + double(height) * height)); }

bool StepBucket(BucketMotion& b) {
    b.x += b.facing * kBucketSpeed * kOne;
    if (b.x <= kBucketLeft * kOne) {
        b.x = kBucketLeft * kOne;
        b.facing = 1;
    } else if (b.x >= kBucketRight * kOne) {
        b.x = kBucketRight * kOne;
        b.facing = -1;
    }
    b.lift = std::max(b.lift - kBucketFade, 0);
    // A lift of half a pixel cancels the sink; the fade comes first, so BucketLift(8) already
    // sinks by 1/32 pixel.
    b.y += kBucketSink - b.lift;
    b.y = std::max(b.y, kBucketCeiling * kOne);
    return b.y <= kBucketLine * kOne;
}

int32_t BucketLift(int32_t beamCount) { return std::clamp(beamCount, 0, 48) * (kOne / 16); }

void StepWheel(WheelMotion& w, int selectorA, int32_t& selectorB) {
    if (selectorB != 0) {
        w.target = static_cast<int>(((w.target + 2 * static_cast<int64_t>(selectorB)) % 8 + 8) % 8);
        // Cleared so that one setting turns the wheel only once.
        selectorB = 0;
    }
    int goal = w.target * 4;
    if (w.quarter != goal) {
        int ahead = ((goal - w.quarter) % 32 + 32) % 32;
        // Takes the shorter way round; adding 31 modulo 32 is one quarter back.
        w.quarter = (w.quarter + (ahead <= 16 ? 1 : 31)) % 32;
    }
    w.direction = 0;
    if (selectorA != 0 && w.quarter == 0) w.direction = -1;
    if (selectorA != 0 && w.quarter == 16) w.direction = 1;
    int64_t wanted = static_cast<int64_t>(w.direction) * 2 * std::abs(selectorA) * kOne;
    int64_t speed = w.speed + (wanted - w.speed) / 4;
    // Small speeds survive while the wheel is driven, so a reversal can pass through zero.
    w.speed = std::llabs(speed) < kOne / 4 ? static_cast<int32_t>(wanted == 0 ? 0 : speed) : clampSpeed(speed);
    w.x = std::clamp<int32_t>(w.x + w.speed, kWheelLeft * kOne, kWheelRight * kOne);
}

// The track's end, 270, is 8 pixels past the dock, so a wheel driven against it still counts.
bool WheelAtDock(const WheelMotion& w) { return w.direction == 1 && std::abs((w.x >> 16) - kWheelDock) <= kWheelNear; }

}  // namespace exhibit::hall
