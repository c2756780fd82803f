// The end of the journey played headless on the demo data of both editions:
// a game that has just reached the town (the picture sign of place 4000 puts
// it there on 20 June with partner 2) goes to the claim map, stakes a claim,
// digs, works the season to 2 November and ends on the high-score list. On
// the claim map, the claim and the season's screen the game is saved and
// loaded, and goes on from the screen it was saved on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "trail/engine/gameshell.h"
#include "trail/engine/preferences.h"
#include "trail/engine/screenmanager.h"
#include "trail/game/claim_screens.h"
#include "trail/game/game_context.h"
#include "trail/game/game_services.h"
#include "trail/game/highscore_screen.h"
#include "trail/game/newspaper_screen.h"
#include "trail/game/picture_screens.h"
#include "trail/game/place_screen.h"
#include "trail/game/talk_screen.h"
#include "trail/game/tests/demo_run.h"

using namespace tavik_test;
using namespace trail::demo;

namespace trail {
namespace {

std::vector<uint32_t> gKeys;  // the screens made, in order, as (id << 16) | value
std::vector<int16_t> gSelected;
std::vector<int16_t> gSeasonGold;  // the gold supply as each season's screen starts
bool gSetUp = false;

struct HighScores : HighScoreScreen {
    explicit HighScores(uint16_t v) : HighScoreScreen(v) {}
    ~HighScores() override { gSelected.push_back(selected()); }
};

template <typename Make>
void recordAs(uint16_t id, Make make) {
    registerScreenClass(id, [id, make](uint16_t value, uint16_t current) -> Screen* {
        gKeys.push_back(screenKey(id, value));
        return make(value, current);
    });
}

int journeyEntry(win16::HINSTANCE instance, win16::HINSTANCE previous, win16::LPSTR line, int show) {
    gKeys.clear();
    gSelected.clear();
    gSeasonGold.clear();
    gSetUp = false;
    recordAs(1700, [](uint16_t value, uint16_t) -> Screen* {
        if (!gSetUp) {
            // Arrived in the town on 20 June with partner 2, 300 dollars and no gold.
            gSetUp = true;
            GameContext& g = *gGameContext;
            GameContext::Record record = g.record();
            writeLe16(record, ctx::day, 20);
            writeLe16(record, ctx::month, 6);
            g.replaceRecord(record);
            g.setPartner(2);
            g.setSupply(kCash, 300);
            g.setSupply(kGold, 0);
            g.setSupply(kEquipmentB, 0);
            queueScreen(ScreenRequest::kGoTo, 200, 21000);
        }
        return new PictureScreen(value);
    });
    recordAs(200, [](uint16_t value, uint16_t) -> Screen* { return new PlaceScreen(value); });
    recordAs(300, [](uint16_t value, uint16_t current) -> Screen* { return makeTalkScreen(value, current); });
    recordAs(2100, [](uint16_t, uint16_t) -> Screen* { return new ClaimMapScreen(); });
    recordAs(700, [](uint16_t value, uint16_t) -> Screen* { return new ClaimWorkScreen(value); });
    recordAs(800, [](uint16_t, uint16_t) -> Screen* {
        gSeasonGold.push_back(gGameContext->supply(kGold));
        return new TimedWorkScreen();
    });
    recordAs(1100, [](uint16_t value, uint16_t) -> Screen* { return new NewspaperScreen(value); });
    recordAs(900, [](uint16_t value, uint16_t) -> Screen* { return new HighScores(value); });
    const int result = WinMain(instance, previous, line, show);
    clearScreenClasses();
    return result;
}

// The first answer of a conversation.
std::string answer() { return wait(2500) + clickAt(250, 310) + wait(1000); }
// Save Game (naming the file the first time) and Load Game of that file.
std::string saveAndLoad(bool first) {
    // Load follows the save at once: nothing changes the game between them.
    std::string s = "key Ctrl+S\n";
    if (first) s += wait(500) + "type journey\n" + wait(100) + "key Enter\n" + wait(300) + "key Y\n" + wait(500);
    return s + "key Ctrl+L\n" + wait(500) + "type journey\n" + wait(100) + "key Enter\n" + wait(1500);
}

// From the town: the claim map and the partner's first remark, saved and
// loaded; claim 8 staked and four places dug, saved and loaded (the claim
// resumes on the map); claim 8 again, the adviser's question answered with
// the season's work, saved and loaded during the season; the season's last
// scene, the newspaper figure, the outcome talk, the paper and the list.
std::string fromTheTown() {
    const std::string cheechako = clickAt(210, 251);
    std::string script = clickAt(500, 270) + wait(1500);
    script += "move " + std::to_string(kLeft + 300) + " " + std::to_string(kTop + 30) + "\n" + answer();
    script += saveAndLoad(true);
    script += cheechako + wait(1500) + answer();
    for (int i = 0; i < 4; ++i) script += clickAt(75 * (i + 2) + 37, 120 + 15) + wait(500) + answer();
    script += saveAndLoad(false);
    script += cheechako + wait(1500);
    script += clickAt(20, 140) + answer();  // the adviser
    script += wait(5000) + saveAndLoad(false);
    script += wait(80000) + clickAt(300, 200) + wait(1000);
    script += clickAt(74, 174) + wait(6000) + answer() + wait(2000);
    script += clickAt(300, 200) + wait(1500) + clickAt(120, 375) + wait(1500);
    return script + quitWithoutSaving();
}

struct JourneyEnd : DemoRun {
    void expectTheEnd() {
        const std::vector<uint32_t> expected = {
            screenKey(200, 4000),  screenKey(1700, 12001), screenKey(200, 21000), screenKey(2100, 0),
            screenKey(300, 580),   screenKey(2100, 21000), screenKey(700, 8),     screenKey(300, 580),
            screenKey(300, 580),   screenKey(2100, 21000), screenKey(700, 8),     screenKey(300, 580),
            screenKey(800, 0),     screenKey(800, 21000),  screenKey(1700, 42066), screenKey(1100, 0),
            screenKey(300, 35802), screenKey(900, 1),
        };
        EXPECT_EQ(gKeys, expected);
        // The gold found before the save came back with the loaded game.
        ASSERT_EQ(gSeasonGold.size(), 2u);
        EXPECT_EQ(gSeasonGold[0], 0);
        EXPECT_GT(gSeasonGold[1], 0);
        ASSERT_EQ(gSelected.size(), 1u);
        const std::string ini = file("tavik.ini");
        const std::string n = std::to_string(gSelected[0]);
        EXPECT_NE(ini.find("Entries=6"), std::string::npos) << ini;
        EXPECT_NE(ini.find("Name" + n + "=Ann"), std::string::npos) << ini;
        EXPECT_NE(ini.find("Score" + n + "=33067"), std::string::npos) << ini;  // 300 in cash, 32767 in gold
        EXPECT_NE(ini.find("Date" + n + "=Jun 20, 1898"), std::string::npos) << ini;
    }
};

TEST_F(JourneyEnd, FullEdition) {
    run(toTheLanding() + pictureSign() + wait(1500) + fromTheTown(), 200000, journeyEntry);
    expectTheEnd();
}

TEST_F(JourneyEnd, SpeechlessEdition) {
    dataDir = std::string(CLASSICS_BINARY_DIR) + "/data/tavik-nospeech";
    const std::string landing = wait(20000) + "type Ann\nkey Enter\n" + wait(1500) + clickAt(140, 370) + wait(2000);
    run(landing + pictureSign() + wait(1500) + fromTheTown(), 200000, journeyEntry);
    expectTheEnd();
}

}  // namespace
}  // namespace trail
