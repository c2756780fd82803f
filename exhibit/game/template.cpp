/*
 * Three independent decisions for a module: which transition a view change uses, how the guide
 * walks towards a point, and which hint text comes next. Only NextHint keeps state, in the
 * HintState its caller passes in.
 */
#include "exhibit/game/template.h"

#include <cstdlib>

namespace exhibit {

int ViewTransition(uint16_t message, int previousView, int newView) {
    if (message == kMsgLeft || message == kMsgRight) return newView < previousView ? 21 : 22;
    return 16;  // the start and the jumps
}

namespace {

constexpr int32_t kOne = 1 << 16;

// The other axis's speed: its distance over the frames the walk takes.
int32_t follow(int distance, int along, int32_t speed) {
    // The product is 64-bit because distances from 32768 up would overflow 32 bits. A speed above
    // the whole distance gives 0 frames, raised to 1 to avoid dividing by zero.
    int32_t frames = static_cast<int32_t>((static_cast<int64_t>(std::abs(along)) * kOne) / speed);
    if (frames < 1) frames = 1;
    return static_cast<int32_t>(static_cast<int64_t>(distance) * kOne / frames);
}

}  // namespace

GuideAim AimGuide(int dx, int dy, const GuideSpeeds& speeds) {
    GuideAim aim;
    if (std::abs(dx) <= 15 && std::abs(dy) <= 10) {
        aim.arrived = true;
        return aim;
    }
    // The longer axis gets full speed, ties going to vertical. For dx 30, dy -60 at 4 pixels a
    // frame, the walk takes 15 frames, so vx is 2 pixels.
    if (std::abs(dy) >= std::abs(dx)) {
        int32_t speed = speeds.boosted && speeds.boostedY != 0 ? std::abs(speeds.boostedY) : 4 * kOne;
        aim.vy = dy > 0 ? speed : -speed;
        aim.vx = follow(dx, dy, speed);
        aim.sequence = dy > 0 ? 3 : 4;
    } else {
        int32_t speed = speeds.boosted && speeds.boostedX != 0 ? std::abs(speeds.boostedX) : 8 * kOne;
        aim.vx = dx > 0 ? speed : -speed;
        aim.vy = follow(dy, dx, speed);
        aim.sequence = 2;
        aim.blitFlags = dx > 0 ? 0x4000 : 0;
    }
    return aim;
}

uint16_t NextHint(HintState& state, int view, const HintTexts& texts, bool hintsOff, bool taskDone,
                  const std::function<bool(uint16_t)>& present) {
    // Leaves the state untouched, so the intro is still due later.
    if (hintsOff) return 0;
    auto have = [&](uint16_t id) { return id != 0 && (!present || present(id)); };
    if (taskDone) {
        if (!state.seen[0]) {
            state.seen[0] = 1;
            return texts.intro;
        }
        return texts.alt;
    }
    if (!state.seen[0]) {
        state.seen[0] = 1;
        return texts.intro;
    }
    // View 0 and views out of range have no hint of their own.
    size_t v = view > 0 && view < kHintViews ? static_cast<size_t>(view) : 0;
    if (v != 0 && !state.seen[v]) {
        state.seen[v] = 1;
        state.cycle = 0;
        return texts.view;
    }
    // The general hints in turn, the empty ones skipped.
    for (int tries = 0; tries < kGeneralHints; ++tries) {
        // Runs from 1 to kGeneralHints and wraps; the bounded tries end the search when every hint
        // is empty.
        state.cycle = state.cycle % kGeneralHints + 1;
        uint16_t id = texts.general[static_cast<size_t>(state.cycle - 1)];
        if (have(id)) return id;
    }
    return 0;
}

}  // namespace exhibit
