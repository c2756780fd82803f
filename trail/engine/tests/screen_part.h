// Test support: a rectangle of the Windows layer's screen as a picture in its
// colours, for comparing a window with a stored golden picture.
#pragma once

#include "platform/host/host.h"
#include "platform/win16/testing.h"
#include "platform/win16/windows.h"

namespace trail::testing {

inline host::Image screenPart(const win16::RECT& r) {
    const host::Screen& s = win16::test::screen();
    host::Image image;
    image.width = r.right - r.left;
    image.height = r.bottom - r.top;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const host::Rgb& c = s.palette[s.pixels[static_cast<size_t>(y) * static_cast<size_t>(s.width) + x]];
            image.rgb.insert(image.rgb.end(), {c.r, c.g, c.b});
        }
    return image;
}

}  // namespace trail::testing
