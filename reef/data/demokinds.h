// The demo data's fish kinds (RCDATA 141): a food chain of tiers, the fixed
// roles, and enough life for both times of day.
#pragma once

#include <array>

#include "reef/reefinit.h"

namespace reef::demo {

std::array<FTYPE_DATA, kNumKinds> DemoFishKinds();

// The kind the practice list starts with.
constexpr int kPracticeKind = 0;

}  // namespace reef::demo
