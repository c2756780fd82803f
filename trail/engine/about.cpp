// The About box. This first form has nothing to show yet.
#include "trail/engine/about.h"

namespace trail {

void showAboutBox(win16::HWND) {}

}  // namespace trail
