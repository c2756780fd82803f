// Leaving a scene in the middle of something: the lever still held when Esc
// is pressed, and the panel's camera button pressed while the exit waits
// for a prop. Each run goes on to further scenes and quits from the hub;
// a scene that left something of itself behind crashes the next one (the
// sanitizer build reports the first stray write).
#include <gtest/gtest.h>

#include <string>

#include "picture/tests/rig.h"
#include "platform/host/testing/golden.h"

namespace picture::testing {
namespace {

// Each scene's door on the hub.
struct Door {
    int screen, x, y;
};
constexpr Door kDoors[] = {{3, 141, 34}, {4, 140, 96}, {5, 283, 34}, {6, 212, 34}, {7, 283, 96}, {8, 212, 96}};

std::string Click(int x, int y, int ms) {
    return "click " + std::to_string(x) + " " + std::to_string(y) + "\nwait " + std::to_string(ms) + "\n";
}
// After a scene the pointer is pushed into the corner, where the game's
// pointer meets the mouse again.
const std::string kBackOnHub = "move 0 0\nwait 100\n";
const std::string kQuit = "click 29 190\nwait 2000\n";

TEST(SceneLeave, EscWhileTheLeverIsHeldEndsItsDragInEveryScene) {
    Rig rig;
    std::string script = HubScript();
    for (const Door& d : kDoors) {
        script += Click(d.x, d.y, 3000);
        // The lever at the panel's right edge, grabbed and pulled up.
        script += Click(312, 95, 300) + "move 312 40\nwait 300\n";
        script += "key Esc\nwait 9000\n" + kBackOnHub;
    }
    // The pointer is free again: a door of the hub, and the lever of the
    // next scene, still answer.
    script += Click(141, 34, 3000) + Click(312, 95, 300) + Click(312, 95, 300) + "key Esc\nwait 9000\n" + kBackOnHub;
    script += kQuit;
    const RunResult r = rig.run(script);
    EXPECT_EQ(r.code, 0) << r.text;
}

TEST(SceneLeave, CameraPressedWhileTheExitWaitsGoesToTheAlbumWithTheSceneReleased) {
    Rig rig;
    std::string script = HubScript();
    // Scene 7: a chatterer (hot spot 0) keeps the exit waiting for about
    // two seconds; the camera button is pressed in that time.
    script += Click(283, 96, 3000) + Click(34, 148, 200) + "key Esc\nwait 200\n" + Click(150, 190, 3000);
    const fs::path album = rig.dir / "album.png";
    script += "shot " + album.string() + "\n";
    // The album, back to the hub, then two other scenes in and out.
    script += Click(30, 190, 2500) + kBackOnHub;
    for (const Door& d : {kDoors[0], kDoors[3]}) script += Click(d.x, d.y, 3000) + "key Esc\nwait 9000\n" + kBackOnHub;
    script += kQuit;
    const RunResult r = rig.run(script);
    EXPECT_EQ(r.code, 0) << r.text;
    EXPECT_TRUE(host::testing::MatchesGolden(ShotImage(album), Golden("leave_album.png")));
    // Nothing was snapped: the camera button only leaves.
    EXPECT_FALSE(fs::exists(rig.user / "ALBUM.DAT"));
}

}  // namespace
}  // namespace picture::testing
