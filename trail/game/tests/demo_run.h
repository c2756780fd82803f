// The game run headless on the full edition's demo data with a fixed seed,
// and the script pieces its tests share: clicks in the main window's client
// area, waits, New Game to place 4000, and leaving without saving.
#pragma once

#include <string>

#include "trail/engine/tests/tavik_run.h"

namespace trail::demo {

// The main window's client area on the screen.
constexpr int kLeft = 20, kTop = 60;
inline std::string clickAt(int x, int y) {
    return "click " + std::to_string(kLeft + x) + " " + std::to_string(kTop + y) + "\n";
}
inline std::string wait(int ms) { return "wait " + std::to_string(ms) + "\n"; }

// New Game through the name dialog and the journal to place 4000.
inline std::string toTheLanding() {
    return wait(9000) + clickAt(300, 200) + wait(3000) + "type Ann\nkey Enter\n" + wait(1500) + clickAt(140, 370) +
           wait(2000);
}
// Place 4000's picture sign: the tests put the screen they need behind it.
inline std::string pictureSign() { return clickAt(515, 260); }
inline std::string quitWithoutSaving() { return "key Alt+F4\nwait 300\nkey n\nwait 300\n"; }

struct DemoRun : tavik_test::TavikRun {
    void SetUp() override {
        TavikRun::SetUp();
        dataDir = std::string(CLASSICS_BINARY_DIR) + "/data/tavik";
        seed = 7;
    }
};

}  // namespace trail::demo
