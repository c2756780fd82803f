/*
 * Feeds scripted key codes to the keyboard-driven cursor and checks the position and buttons that
 * READMOUSE reports. The rig's device callbacks take keys and shift state from file-level
 * variables, so a read queues one key, runs one display command and hands back its three results.
 * Reads build on each other, since cursor position and acceleration carry over from one to the
 * next.
 */
#include <deque>

#include "exhibit/engine/tests/display_support.h"

namespace exhibit {
namespace {

using testing::DisplayRig;
using testing::ExitCodeOf;

std::deque<uint16_t> g_keys;
uint16_t g_shift = 0;

struct KeyRig : DisplayRig {
    KeyRig() {
        InputDevices d;
        d.keyWaiting = [] { return !g_keys.empty(); };
        d.readKey = [] {
            // front() needs a queued key, so keyWaiting has to be asked before readKey.
            uint16_t k = g_keys.front();
            g_keys.pop_front();
            return k;
        };
        d.shiftState = [] { return g_shift; };
        BindInputDevices(d);
        g_keys.clear();
        g_shift = 0;
    }
    MouseReport read(uint16_t key) {
        g_keys.push_back(key);
        int16_t m[3] = {0, 0, 0};
        DispEx(DisplayList().cmdPtr(READMOUSE, {}, m));
        return MouseReport{m[0], m[1], static_cast<uint16_t>(m[2])};
    }
};

TEST(ReadMouseKeys, ArrowsAccelerateEnterPressesAltQQuits) {
    KeyRig rig;
    DispEx(DisplayList().cmd(ENABLECURSOR).cmd(MOVECURSOR, {100, 100}));
    EXPECT_EQ(rig.read(0x4DE0).x, 101);  // grey Right: 1, 2, 3 pixels
    EXPECT_EQ(rig.read(0x4DE0).x, 103);
    EXPECT_EQ(rig.read(0x4DE0).x, 106);
    for (int i = 0; i < 6; ++i) TickHandler();
    EXPECT_EQ(rig.read(0x4D00).x, 107);  // after a pause it starts again at 1
    EXPECT_EQ(rig.read(0x1C0D).buttons & 0xFF00, 0x1100);  // Enter
    EXPECT_EQ(rig.read(0x3920).buttons & 0xFF00, 0x0100);  // space
    rig.read(0x1E61);
    EXPECT_EQ(LastKey, 0x1E61);
    g_shift = 0x08;
    EXPECT_EQ(ExitCodeOf([&] { rig.read(0x1000); }), -1);
}

}  // namespace
}  // namespace exhibit
