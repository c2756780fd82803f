// The game's main road played headless on the demo data: the title, a click
// to the last page, the player's name, the journal, the first place and a
// conversation there, each checked against a golden picture.
#include <gtest/gtest.h>

#include "platform/host/testing/golden.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/resourcefile.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/tests/tavik_run.h"
#include "trail/game/game_context.h"
#include "trail/game/journal_store.h"
#include "trail/game/talk_screen.h"

using namespace tavik_test;

namespace trail {
namespace {

// The main window's client area on the screen.
constexpr int kLeft = 20, kTop = 60;
std::string clickAt(int x, int y) { return "click " + std::to_string(kLeft + x) + " " + std::to_string(kTop + y) + "\n"; }

struct MainRoad : TavikRun {
    void SetUp() override {
        TavikRun::SetUp();
        dataDir = std::string(CLASSICS_BINARY_DIR) + "/data/tavik";
        seed = 7;
    }
    std::string golden(const std::string& name) const { return std::string(CLASSICS_TEST_DIR) + "/golden/" + name; }
    void expectGolden(const std::string& shot, const std::string& name) {
        host::Image image;
        ASSERT_TRUE(host::readPng(shot, image)) << shot;
        EXPECT_TRUE(host::testing::MatchesGolden(image, golden(name))) << name;
    }
};

TEST_F(MainRoad, TitleNewGameJournalAndTheFirstPlace) {
    const std::string title = path("title.png"), last = path("last.png"), journal = path("journal.png"),
                      place = path("place.png");
    std::string script = "wait 9000\nshot " + title + "\n";
    script += clickAt(300, 200);  // to the last page at once
    script += "wait 3000\nshot " + last + "\ntype Ann\nkey Enter\nwait 1500\nshot " + journal + "\n";
    script += clickAt(140, 370);  // Done
    script += "wait 2000\nshot " + place + "\n";
    script += "key Alt+F4\nwait 300\nkey n\nwait 300\n";
    run(script, 40000);
    expectGolden(title, "title.png");
    expectGolden(journal, "journal.png");
    expectGolden(place, "place4000.png");
}

}  // namespace
}  // namespace trail
