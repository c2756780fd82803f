// The module template's decisions that do not depend on the actors: the
// screen transition of a change of view, the guide's aim at a walk target
// and the companion's choice of hint.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace exhibit {

// The view manager's messages that change the view.
enum : uint16_t { kMsgJump = 11, kMsgLeft = 12, kMsgRight = 13, kMsgJumpKeep = 14 };
// 0 for the module's start.
int ViewTransition(uint16_t message, int previousView, int newView);

struct GuideSpeeds {
    bool boosted = false;
    int32_t boostedX = 0, boostedY = 0;  // 16.16, 0: the normal speed
};
struct GuideAim {
    bool arrived = false;
    int32_t vx = 0, vy = 0;  // 16.16 a frame
    int sequence = 0;        // offset from the guide's base: 2 sideways, 3 down, 4 up
    uint16_t blitFlags = 0;  // 4000 hex: mirrored (walking right)
};
// The walk from the guide's position towards the target (pixels).
GuideAim AimGuide(int dx, int dy, const GuideSpeeds& speeds);

constexpr int kGeneralHints = 7, kHintViews = 50;
struct HintTexts {
    uint16_t intro = 0, alt = 0, view = 0;
    std::array<uint16_t, kGeneralHints> general{};
};
struct HintState {
    std::array<int16_t, kHintViews> seen{};  // entry 0: the introduction was given
    int cycle = 0;                           // 0 ... 7
};
// The text list the companion gives next in `view` (0: none); `present`
// answers whether a list has any item (TextListPresent).
uint16_t NextHint(HintState& state, int view, const HintTexts& texts, bool hintsOff, bool taskDone,
                  const std::function<bool(uint16_t)>& present);

}  // namespace exhibit
