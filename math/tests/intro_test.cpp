// The intro's tutorial end to end: the player's turns on the panel (a hit, a
// miss and a second try, time outs in either try) and what Space may skip.
#include <gtest/gtest.h>

#include <fstream>

#include "math/figures.h"
#include "math/intro.h"
#include "math/scenes.h"
#include "math/tests/frimble_run.h"
#include "math/tests/script.h"

namespace {

using frimble::program;
using namespace frimble_test;

// The intro from the title's button; clicks on the picture skip the opening
// and the narration up to the question, Yes starts the tutorial and three
// Spaces skip its sentences up to the player's first turn (step 4).
std::string toTheFirstTurn() {
    std::string script = kTitleUp + click(64 + 370 + 28, 77 + 306 + 22) + wait(600);
    for (int i = 0; i < 8; ++i) script += click(64 + 40, 77 + 40);
    script += click(64 + 360 + 40, 77 + 247 + 18) + wait(500);
    for (int i = 0; i < 3; ++i) script += key("Space");
    return script + wait(300);
}

// A turn's 1860 ticks of about 16 ms, and a little more.
const std::string kTurnOver = wait(1900 * 16);

TEST_F(FrimbleRun, TheTutorialsTurns) {
    std::ofstream(path("FRIMBLE.INI")) << "[Game Configuration]\nGradeLevel=100\n";
    const std::string send10 = type("4+6") + key("Space"), send9 = type("4+5") + key("Space"),
                      send8 = type("4+4") + key("Space");
    const struct {
        const char* what;
        std::string turns;
        int step, sentence;
    } cases[] = {
        // Space does not skip the player's turn.
        {"space", key("Space") + key("Space"), 4, 3},
        {"hit", send10, 5, 4},
        {"miss: a second try", send9, 6, 5},
        {"miss, then hit", send9 + wait(300) + send10, 5, 4},
        {"two misses", send9 + wait(300) + send8, 5, 6},
        {"miss, then the second try times out", send9 + kTurnOver, 5, 6},
        // Zoruviz's sentence follows at once, and she is called.
        {"the first try times out", kTurnOver, 8, 7},
    };
    const std::string start = toTheFirstTurn();
    for (const auto& c : cases) {
        const std::string script = start + c.turns;
        EXPECT_EQ(run(script, scriptMs(script) + 20), 124) << c.what;
        auto* intro = dynamic_cast<frimble::CIntroScn*>(program().scenes->current());
        ASSERT_TRUE(intro) << c.what;
        EXPECT_EQ(intro->pane().state(), 7) << c.what;
        EXPECT_EQ(intro->pane().tutorialStep(), c.step) << c.what;
        ASSERT_TRUE(intro->pane().tutorialWords()) << c.what;
        EXPECT_EQ(intro->pane().tutorialWords()->parameter, c.sentence) << c.what;
        host::endSessionForTest();
        afterTest();
    }
}

}  // namespace
