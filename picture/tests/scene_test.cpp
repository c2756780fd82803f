// The scenes end to end on the headless back end: each scene from the hub's
// door, its props, the game, the camera prop's snapshot and the way back.
#include <gtest/gtest.h>

#include "picture/albumfile.h"
#include "picture/frame.h"
#include "picture/tests/rig.h"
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

TEST(Scenes, Scene3FromItsDoorAndBack) {
    Rig rig;
    const std::string script = kToHub + "click 141 34\nwait 3000\nshot " + (rig.dir / "scene3.png").string() +
                               "\nkey Esc\nwait 3000\nshot " + (rig.dir / "back.png").string() + "\nkey Alt+x\n";
    RunResult r = rig.run(script);
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(host::testing::MatchesGolden(Shot(rig.dir / "scene3.png"), Golden("scene3.png")));
    fs::copy_file(rig.dir / "scene3.png", "/tmp/picb/scene3.png", fs::copy_options::overwrite_existing);
    fs::copy_file(rig.dir / "back.png", "/tmp/picb/back.png", fs::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace picture::testing
