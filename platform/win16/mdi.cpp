// The "MDICLIENT" class.
#include "platform/win16/controls_internal.h"

namespace win16::detail {
void registerMdiClientClass() {}
}  // namespace win16::detail
