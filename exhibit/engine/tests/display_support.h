// A display on a VGA of its own, for the engine's drawing tests, and PNG
// comparison of the scanned-out screen with stored golden pictures.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "exhibit/engine/display.h"
#include "exhibit/engine/input.h"
#include "exhibit/engine/tests/test_support.h"
#include "exhibit/engine/video.h"
#include "platform/dos/mouse.h"
#include "platform/dos/vga.h"
#include "platform/host/host.h"
#include "platform/host/testing/golden.h"

namespace exhibit::testing {

struct DisplayRig {
    MemoryRig memory{0x8000, 0};
    dos::Vga vga;
    host::Screen screen;
    dos::Mouse mouse{true};
    explicit DisplayRig(bool withMouse = false) {
        vga.setScreen(&screen);
        BindVga(&vga);
        InputDevices d;
        if (withMouse) d.mouse = &mouse;
        BindInputDevices(d);
        OpenDisplay(320, 200);
    }
    ~DisplayRig() {
        CloseDisplay();
        BindVga(nullptr);
        BindInputDevices(InputDevices{});
    }
    std::vector<uint8_t> rgb() {
        vga.present();
        std::vector<uint8_t> out;
        for (uint8_t p : screen.pixels) {
            const host::Rgb& c = screen.palette[p];
            out.insert(out.end(), {c.r, c.g, c.b});
        }
        return out;
    }
};

// Compares with tests/golden/NAME.png (320 x 200).
inline ::testing::AssertionResult MatchesGolden(const std::vector<uint8_t>& rgb, const std::string& name) {
    return host::testing::MatchesGolden(host::Image{320, 200, rgb},
                                        std::string(CLASSICS_TEST_DIR) + "/golden/" + name + ".png");
}

}  // namespace exhibit::testing
