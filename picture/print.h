// Printing a rectangle of the display on the installed printer of BD.PDT
// through the printer kit, with a progress bar in the control panel and a
// panel that asks whether to stop.
#pragma once

#include "picture/rect.h"

namespace picture {

void PrintDisplayRect(const Rect& r);

// The rectangles the album and the colouring screen print.
constexpr Rect kAlbumPrintRect{5, 5, 181, 313};
constexpr Rect kColouringPrintRect{0, 36, 179, 319};

}  // namespace picture
