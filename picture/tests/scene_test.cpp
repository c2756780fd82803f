// The scenes end to end on the headless back end: each scene from the hub's
// door, its props, the game, the camera prop's snapshot and the way back.
#include <gtest/gtest.h>

#include <algorithm>

#include "picture/albumfile.h"
#include "picture/frame.h"
#include "picture/tests/rig.h"
#include "platform/kits/graphics/graphics.h"
#include "platform/host/testing/golden.h"

namespace picture::testing {
namespace {

host::Image Shot(const fs::path& p) {
    host::Image image;
    EXPECT_TRUE(host::readPng(p.string(), image)) << p;
    return image;
}

// From the opening to the hub: the clicks skip the title and the figure.
// The mouse moves by the host pointer's steps: two moves to the corner put
// both at 0, 0, so the script's coordinates are the screen's from then on.
const std::string kToHub =
    "wait 1000\nclick 160 100\nwait 1000\nclick 160 100\nwait 3000\nmove 0 0\nwait 50\nmove 0 0\nwait 50\n";

// Each scene's door on the hub (x, y).
struct Door {
    int screen, x, y;
};
constexpr Door kDoors[] = {{3, 141, 34}, {4, 140, 96}, {5, 283, 34}, {6, 212, 34}, {7, 283, 96}, {8, 212, 96}};

std::string DoorClick(int screen) {
    for (const Door& d : kDoors)
        if (d.screen == screen) return "click " + std::to_string(d.x) + " " + std::to_string(d.y) + "\n";
    return "";
}

TEST(Scenes, EachSceneFromItsDoorAsStoredAndBackToTheHub) {
    const int scenes[] = {3, 4, 5, 6, 7, 8};
    for (int screen : scenes) {
        SCOPED_TRACE(screen);
        Rig rig;
        const std::string name = "scene" + std::to_string(screen) + ".png";
        int column = -1;
        rig.after = [&](dos::Machine&) { column = Screens().column; };
        // Back on the hub, a click takes the next scene's door.
        const int next = screen == scenes[0] ? scenes[1] : scenes[0];
        const std::string script = kToHub + DoorClick(screen) + "wait 3000\nshot " + (rig.dir / name).string() +
                                   "\nkey Esc\nwait 6000\n" + DoorClick(next) + "wait 3000\n";
        RunResult r = rig.run(script, {}, 20000);
        EXPECT_EQ(r.code, 124);
        EXPECT_EQ(column, next);
        EXPECT_TRUE(host::testing::MatchesGolden(Shot(rig.dir / name), Golden(name)));
    }
}

// Slots 12 to 15 of the display palette as they stand at a moment of the run.
struct SlotProbe : dos::Device {
    uint64_t atMs = 0;
    uint8_t slots[12] = {};
    bool seen = false;
    void advance(uint64_t) override {
        if (seen || host::nowMs() < atMs) return;
        uint8_t palette[768];
        kits::graphics::getPalette(palette);
        std::copy(palette + 36, palette + 48, slots);
        seen = true;
    }
};

// Scene 7's colours run for as long as it is shown; back on the hub by its
// exit road the run has stopped: the hub's colours stay as its palette has them.
TEST(Scenes, SceneSevensColourRunStopsOnTheWayToTheHub) {
    Rig rig;
    const fs::path a = rig.dir / "a.png", b = rig.dir / "b.png";
    SlotProbe probe;
    probe.atMs = 17000;
    bool running = true;
    rig.before = [&](dos::Machine& m) { m.addDevice(&probe); };
    rig.after = [&](dos::Machine& m) {
        m.removeDevice(&probe);
        running = false;
        for (int slot = 0; slot < kJobSlots; ++slot)
            if (JobSlot(slot).id == 5 && JobSlot(slot).jobClass != 0) running = true;
    };
    const std::string script = kToHub + DoorClick(7) + "wait 3000\nkey Esc\nwait 8000\nshot " + a.string() +
                               "\nwait 1000\nshot " + b.string() + "\n";
    RunResult r = rig.run(script, {}, 18000);
    EXPECT_EQ(r.code, 124);
    EXPECT_EQ(Screens().column, 2);
    EXPECT_FALSE(running);
    // Slots 12 to 15 as the hub's palette has them (light red, pink, yellow, white).
    const uint8_t hub[12] = {63, 21, 21, 63, 21, 63, 63, 63, 21, 63, 63, 63};
    ASSERT_TRUE(probe.seen);
    EXPECT_TRUE(std::equal(probe.slots, probe.slots + 12, hub));
    EXPECT_TRUE(Shot(a).rgb == Shot(b).rgb);
}

}  // namespace
}  // namespace picture::testing
