// The gold fields played headless on the demo data: a game put on the claim
// map on 11 August (the picture sign of place 4000 stands in for the town),
// the partner's first remark, captions, a taken claim, staking claim 8,
// digging until a day passes, the tenth click on dug ground, the season of
// work to 2 November, its closing scene and the way to the newspaper; then the
// end of the journey from the town to the high-score list in both editions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/testing/golden.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/resourcefile.h"
#include "trail/engine/screenmanager.h"
#include "trail/game/claim_screens.h"
#include "trail/game/game_context.h"
#include "trail/game/game_services.h"
#include "trail/game/highscore_screen.h"
#include "trail/game/newspaper_screen.h"
#include "trail/game/picture_screens.h"
#include "trail/game/place_screen.h"
#include "trail/game/screen_classes.h"
#include "trail/game/screens.h"
#include "trail/game/talk_screen.h"
#include "trail/game/tests/demo_run.h"

using namespace tavik_test;
using namespace trail::demo;

namespace trail {
namespace {

struct Remark {
    uint16_t conversation, claimTalk;
    bool operator==(const Remark&) const = default;
};

struct Journey {
    std::vector<Remark> remarks;
    std::vector<uint16_t> pictures;  // 1700 values after the set-up
    std::vector<std::string> captions;
    DayMonth workStart, workEnd;
    int16_t slot = -1, digsRecorded = 0;
    uint32_t claimValue = 0;
    int16_t goldAtWorkStart = 0, goldAtNewspaper = 0, cashAtNewspaper = 0;
    uint16_t perDay = 0;
    DayMonth newspaperDate;
    uint16_t workFinished = 0;
    int newspapers = 0;
    int16_t claimState8 = -1;
} gJourney;

// A talk that records what it was asked for and closes at once; the
// adviser's question is answered with the season's work.
struct RecordedTalk : Screen {
    explicit RecordedTalk(uint16_t v) {
        id = 300;
        value = v;
        const uint16_t talk = screenWords().claimTalk;
        gJourney.remarks.push_back({v, talk});
        if (talk == 166) queueScreen(ScreenRequest::kGoTo, 800, 0);
        else if (gScreenManager) gScreenManager->queuePop();
    }
    uint32_t handleEvent(uint32_t event, uint32_t) override {
        if (eventCode(event) == kEventPaint) paintScreen(*this, true);
        return 1;
    }
};

// The caption after each click on the map.
struct RecordingMap : ClaimMapScreen {
    uint32_t handleEvent(uint32_t event, uint32_t parameter) override {
        const uint32_t handled = ClaimMapScreen::handleEvent(event, parameter);
        if (eventCode(event) == kEventMouseDown) gJourney.captions.push_back(caption());
        return handled;
    }
};

struct RecordingWork : ClaimWorkScreen {
    explicit RecordingWork(uint16_t v) : ClaimWorkScreen(v) {
        gJourney.workStart = game().getDate();
        gJourney.slot = static_cast<int16_t>(slot());
        gJourney.claimValue = game().claimGoldValue();
    }
    ~RecordingWork() override {
        gJourney.workEnd = game().getDate();
        int dug = 0;
        for (int r = 0; r < claims::kRows; ++r)
            for (int c = 0; c < claims::kColumns; ++c) dug += game().claimCell(slot(), r, c) != 0;
        gJourney.digsRecorded = static_cast<int16_t>(dug);
    }
};

struct RecordingSeason : TimedWorkScreen {
    RecordingSeason() {
        gJourney.goldAtWorkStart = game().supply(kGold);
        gJourney.perDay = perDay();
    }
};

struct Newspaper : Screen {
    Newspaper() {
        id = 1100;
        ++gJourney.newspapers;
        const GameContext& g = game();
        gJourney.goldAtNewspaper = g.supply(kGold);
        gJourney.cashAtNewspaper = g.supply(kCash);
        gJourney.newspaperDate = g.getDate();
        gJourney.workFinished = screenWords().workFinished;
        gJourney.claimState8 = static_cast<int16_t>(g.claimState(8));
    }
    uint32_t handleEvent(uint32_t event, uint32_t) override {
        if (eventCode(event) == kEventPaint) paintScreen(*this, true);
        return 1;
    }
};

// A game that has just reached the gold fields: the date, the partner, cash
// and gold (no special outfit, so the claim's first visit is the plain one),
// then on to `screen`.
void arriveAt(uint16_t screen, uint16_t value, DayMonth date, int16_t partner, int16_t cash, int16_t gold) {
    GameContext& g = *gGameContext;
    GameContext::Record record = g.record();
    writeLe16(record, ctx::day, date.day);
    writeLe16(record, ctx::month, date.month);
    g.replaceRecord(record);
    g.setPartner(partner);
    g.setSupply(kCash, cash);
    g.setSupply(kGold, gold);
    g.setSupply(kEquipmentB, 0);
    queueScreen(ScreenRequest::kGoTo, screen, value);
}

int goldFieldsEntry(win16::HINSTANCE instance, win16::HINSTANCE previous, win16::LPSTR line, int show) {
    gJourney = Journey{};
    static bool setUp;
    setUp = false;
    registerScreenClass(1700, [](uint16_t value, uint16_t) -> Screen* {
        if (!setUp) {
            setUp = true;
            arriveAt(2100, 0, {11, 8}, 1, 200, 100);
        } else {
            gJourney.pictures.push_back(value);
        }
        return new PictureScreen(value);
    });
    registerScreenClass(300, [](uint16_t value, uint16_t) -> Screen* { return new RecordedTalk(value); });
    registerScreenClass(2100, [](uint16_t, uint16_t) -> Screen* { return new RecordingMap(); });
    registerScreenClass(700, [](uint16_t value, uint16_t) -> Screen* { return new RecordingWork(value); });
    registerScreenClass(800, [](uint16_t, uint16_t) -> Screen* { return new RecordingSeason(); });
    registerScreenClass(1100, [](uint16_t, uint16_t) -> Screen* { return new Newspaper(); });
    const int result = WinMain(instance, previous, line, show);
    clearScreenClasses();
    return result;
}

// Places of the demo's mine of claim 8 worth digging, left to right.
std::vector<std::pair<int, int>> placesWorthDigging() {
    std::vector<std::pair<int, int>> places;
    auto file = ResourceFile::openPath(std::string(CLASSICS_BINARY_DIR) + "/data/tavik/TAVIKRES");
    if (!file || !file->hasLibrary()) return places;
    registerStandardTemplates(*file);
    std::vector<uint8_t> bytes;
    file->readAll(makeTag("CMIN"), claims::kFirstMineId + 8, bytes);
    const claims::Mine mine = claims::Mine::parse(bytes);
    for (int r = 0; r < claims::kRows; ++r)
        for (int c = 0; c < claims::kColumns; ++c) {
            const int16_t t = claims::layoutAt(r, c);
            // Column 0 of the first rows lies under the adviser.
            if (c > 0 && mine.yield(r, c) >= 1 && mine.yield(r, c) <= 4 && t != 0 && t != -1) places.emplace_back(r, c);
        }
    return places;
}

std::string clickPlace(int row, int column) { return clickAt(75 * column + 37, 120 + 30 * row + 15); }

struct GoldFields : DemoRun {
    void expectGolden(const std::string& shot, const std::string& name) {
        host::Image image;
        ASSERT_TRUE(host::readPng(shot, image)) << shot;
        EXPECT_TRUE(host::testing::MatchesGolden(image, std::string(CLASSICS_TEST_DIR) + "/golden/" + name)) << name;
    }
};

TEST_F(GoldFields, StakeDigAndWorkTheSeasonToTheNewspaper) {
    const auto places = placesWorthDigging();
    ASSERT_GE(places.size(), 4u);
    const std::string map = path("map.png"), claim = path("claim.png"), season = path("season.png");
    const Point cheechako(210, 251), taken(231, 247);
    std::string script = toTheLanding() + pictureSign() + wait(1500);
    script += "move " + std::to_string(kLeft + 300) + " " + std::to_string(kTop + 30) + "\n" + wait(500);  // first remark
    script += "move " + std::to_string(kLeft + cheechako.h) + " " + std::to_string(kTop + cheechako.v) + "\n" + wait(300);
    script += "shot " + map + "\n";
    script += clickAt(taken.h, taken.v) + wait(300);  // "Already Staked"
    script += clickAt(cheechako.h, cheechako.v) + wait(1500);
    for (int i = 0; i < 4; ++i) script += clickPlace(places[i].first, places[i].second) + wait(3500);
    for (int i = 0; i < 10; ++i) script += clickPlace(places[0].first, places[0].second) + wait(200);
    script += wait(2000) + "shot " + claim + "\n";
    script += clickAt(20, 140) + wait(1000);  // the adviser: the season's work
    script += wait(30000) + "shot " + season + "\n" + wait(30000);
    script += clickAt(300, 200) + wait(1000);  // closes the season's last scene
    script += clickAt(50 + 24, 150 + 24) + wait(1000);
    script += quitWithoutSaving();
    run(script, 150000, goldFieldsEntry);

    // The first movement brings the partner's remark once; the claim's first
    // visit, the finds and the tenth click on dug ground bring theirs.
    ASSERT_GE(gJourney.remarks.size(), 3u);
    EXPECT_EQ(gJourney.remarks[0], (Remark{180, 168}));
    EXPECT_EQ(gJourney.remarks[1], (Remark{180, 167}));
    int tenth = 0, offers = 0;
    for (const Remark& r : gJourney.remarks) {
        EXPECT_EQ(r.conversation, 180);
        tenth += r.claimTalk == 162;
        offers += r.claimTalk == 166;
        EXPECT_NE(r.claimTalk, 160);
    }
    EXPECT_EQ(tenth, 1);
    EXPECT_EQ(offers, 1);
    EXPECT_EQ(gJourney.captions, (std::vector<std::string>{"Already Staked", "Cheechako  Hill"}));
    // Four digs make a day.
    EXPECT_EQ(gJourney.workStart, (DayMonth{11, 8}));
    EXPECT_EQ(gJourney.workEnd, (DayMonth{12, 8}));
    EXPECT_EQ(gJourney.digsRecorded, 4);
    EXPECT_EQ(gJourney.slot, 1);
    EXPECT_GT(gJourney.claimValue, 0u);
    // The season: gold per day to 2 November, saturating, then the newspaper.
    EXPECT_EQ(gJourney.perDay, static_cast<uint16_t>(gJourney.claimValue / 110));
    EXPECT_EQ(gJourney.pictures, (std::vector<uint16_t>{42066}));
    ASSERT_EQ(gJourney.newspapers, 1);
    EXPECT_EQ(gJourney.newspaperDate, (DayMonth{2, 11}));
    EXPECT_EQ(gJourney.workFinished, 1);
    EXPECT_EQ(gJourney.goldAtNewspaper,
              static_cast<int16_t>(std::min<uint32_t>(32767, 100 + 82u * gJourney.perDay)));
    EXPECT_EQ(gJourney.cashAtNewspaper, 200);
    EXPECT_EQ(gJourney.claimState8, claims::kStaked);
    expectGolden(map, "claim_map.png");
    expectGolden(claim, "claim_work.png");
    expectGolden(season, "timed_work.png");
}

// ---- the end of the journey ----
//
// A game that has just reached the town (on 20 June with partner 2) goes to
// the claim map, stakes a claim, digs, works the season to 2 November and
// ends on the high-score list, in both editions. On the claim map, the claim
// and the season's screen the game is saved and loaded, and goes on from the
// screen it was saved on.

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
            arriveAt(200, 21000, {20, 6}, 2, 300, 0);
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

// From the town: the claims office's talk, the claim map and the partner's
// first remark, saved and loaded; claim 8 staked and four places dug, saved and loaded (the claim
// resumes on the map); claim 8 again, the adviser's question answered with
// the season's work, saved and loaded during the season; the season's last
// scene, the newspaper figure, the outcome talk, the paper and the list.
std::string fromTheTown(bool firstSave = true) {
    const std::string cheechako = clickAt(210, 251);
    std::string script = clickAt(500, 270) + answer();  // the claims office: the claim map
    script += "move " + std::to_string(kLeft + 300) + " " + std::to_string(kTop + 30) + "\n" + answer();
    script += saveAndLoad(firstSave);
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
            screenKey(200, 4000),  screenKey(1700, 12001), screenKey(200, 21000), screenKey(300, 21020),
            screenKey(2100, 0),    screenKey(300, 580),   screenKey(2100, 21000), screenKey(700, 8),     screenKey(300, 580),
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
        // 300 in cash and all the season's 693,196 in gold, of which the gold
        // supply holds 32,767.
        EXPECT_NE(ini.find("Score" + n + "=693496"), std::string::npos) << ini;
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


// ---- the whole journey ----
//
// New Game to the high-score list in one run: the partner, a ticket and the
// outfit at the landing, the ship, place 5000, the trail on foot, the winter
// camp with its plan and its wait, the raft, the rapids and the world map, the
// gold town, the claims and the season, the newspaper and the list. On each
// place and travel screen on the way the game is saved and loaded, and goes
// on from the screen it was saved on.

// The player's hand on the world map: to the right past the first rocks,
// then straight up (the clicks of the journey's script move it too, for a
// moment, until this puts it back).
uint32_t gWorldMapSince = 0;
void steerTheBoat(win16::HWND, win16::UINT, win16::UINT, win16::DWORD) {
    const Screen* s = gScreenManager ? gScreenManager->current() : nullptr;
    if (!s || s->id != 600) {
        gWorldMapSince = 0;
        return;
    }
    const uint32_t now = win16::GetTickCount();
    if (!gWorldMapSince) gWorldMapSince = now;
    if (now - gWorldMapSince < 2000) win16::SetCursorPos(kLeft + 447, kTop + 300);
    else win16::SetCursorPos(kLeft + 224, kTop);
}

// Every screen the real classes make, in order; the season's gold as before.
int wholeJourneyEntry(win16::HINSTANCE instance, win16::HINSTANCE previous, win16::LPSTR line, int show) {
    gKeys.clear();
    gSelected.clear();
    gSeasonGold.clear();
    registerGameScreens();
    registerTravelScreens();
    for (uint16_t id = 200; id <= 2400; id = static_cast<uint16_t>(id + 100)) {
        ScreenCreator made = screenClass(id);
        if (!made) continue;
        registerScreenClass(id, [id, made](uint16_t value, uint16_t current) -> Screen* {
            gKeys.push_back(screenKey(id, value));
            if (id == 800) gSeasonGold.push_back(gGameContext->supply(kGold));
            if (id == 900) return new HighScores(value);
            return made(value, current);
        });
    }
    gWorldMapSince = 0;
    win16::SetTimer(win16::HWND{}, 0, 50, steerTheBoat);
    const int result = WinMain(instance, previous, line, show);
    clearScreenClasses();
    return result;
}

// Answer i of a conversation (0 the first, at the top).
std::string choice(int i) { return wait(5000) + clickAt(250, 310 + 25 * i) + wait(1000); }
// Travel time: a click now and then closes a scene and a partner's remark
// (at `h`, away from the signs of the place the travel ends at).
std::string onTheWay(int seconds, int h = 500) {
    std::string s;
    for (int i = 0; i < seconds; ++i) s += wait(1000) + clickAt(20, 20) + wait(100) + clickAt(h, 310);
    return s;
}

// The journey's script after the landing; `shots` names the pictures of the
// winter camp's plan and of the camp waiting for spring (empty: none).
std::string wholeJourney(const std::string& toTheLanding, const std::string& shots = "") {
    auto shot = [&shots](const char* name) { return shots.empty() ? "" : "shot " + shots + name + "\n"; };
    std::string s = toTheLanding;
    s += clickAt(90, 250) + choice(0) + choice(1);                                       // partner 2
    s += wait(1500) + clickAt(90, 250) + choice(1) + choice(0) + choice(3) + choice(3);  // steerage to 5000
    s += wait(1500) + clickAt(230, 250) + choice(0) + choice(0) + choice(2) + choice(3);  // outfit and axe
    s += choice(1) + choice(1) + choice(1) + choice(1) + choice(3);                       // food
    s += wait(1500) + saveAndLoad(true);
    s += clickAt(370, 260) + onTheWay(3) + saveAndLoad(false) + onTheWay(11);  // the ship to 5000
    s += saveAndLoad(false) + clickAt(300, 250) + onTheWay(40) + saveAndLoad(false) + onTheWay(130);  // on foot
    s += saveAndLoad(false) + clickAt(200, 250) + wait(1000) + shot("plan.png");  // the winter camp's plan
    s += clickAt(77, 100) + wait(300) + clickAt(440, 240) + wait(1000);
    s += onTheWay(5) + shot("waiting.png") + onTheWay(25) + choice(0) + wait(500);  // spring: the raft
    s += onTheWay(2, 300) + saveAndLoad(false) + onTheWay(100, 300);  // the raft, the rapids, the world map
    s += saveAndLoad(false);
    return s + fromTheTown(false);
}

struct WholeJourney : DemoRun {
    // The screens made, without the partner's remarks on the days' events.
    std::vector<uint32_t> road() const {
        std::vector<uint32_t> r;
        for (uint32_t k : gKeys)
            if (k != screenKey(300, 415)) r.push_back(k);
        return r;
    }
    void expectTheJourney() {
        // Each place and travel screen saved on comes back by the load (twice
        // in a row, or once more after a scene), and the claims' as before.
        const std::vector<uint32_t> expected = {
            screenKey(1000, 0),     screenKey(500, 1),      screenKey(200, 4000),   screenKey(300, 3100),
            screenKey(300, 3100),   screenKey(300, 4100),   screenKey(200, 4000),   screenKey(400, 31000),
            screenKey(1700, 31101), screenKey(400, 31000),  screenKey(1700, 31102), screenKey(1700, 31103),
            screenKey(200, 5000),   screenKey(200, 5000),   screenKey(400, 32000),  screenKey(1700, 32200),
            screenKey(1700, 32201), screenKey(400, 32000),  screenKey(1700, 32202), screenKey(1700, 32203),
            screenKey(200, 19000),  screenKey(200, 19000),  screenKey(2200, 0),     screenKey(300, 19700),
            screenKey(400, 33000),  screenKey(400, 33000),  screenKey(1700, 33201), screenKey(1700, 33202),
            screenKey(1700, 33203), screenKey(600, 39000),  screenKey(400, 33000),  screenKey(200, 21000),
            screenKey(200, 21000),  screenKey(300, 21020),  screenKey(2100, 0),     screenKey(300, 580),
            screenKey(2100, 21000), screenKey(700, 8),      screenKey(300, 580),    screenKey(300, 580),
            screenKey(2100, 21000), screenKey(700, 8),      screenKey(300, 580),    screenKey(800, 0),
            screenKey(800, 21000),  screenKey(1700, 42066), screenKey(1100, 0),     screenKey(300, 35802),
            screenKey(900, 1),      screenKey(1000, 1),
        };
        std::string keys;
        for (uint32_t k : road()) keys += std::to_string(k >> 16) + ":" + std::to_string(k & 0xFFFF) + " ";
        EXPECT_EQ(road(), expected) << keys;
        // The season's gold found before its save came back with the load.
        ASSERT_EQ(gSeasonGold.size(), 2u);
        EXPECT_GT(gSeasonGold[1], gSeasonGold[0]);
        // The new entry is the one highlighted, in the list and in tavik.ini.
        ASSERT_EQ(gSelected.size(), 1u);
        ASSERT_GE(gSelected[0], 0);
        const std::string ini = file("tavik.ini");
        const std::string n = std::to_string(gSelected[0]);
        EXPECT_NE(ini.find("Entries=6"), std::string::npos) << ini;
        EXPECT_NE(ini.find("Name" + n + "=Ann"), std::string::npos) << ini;
        const size_t date = ini.find("Date" + n + "=");
        ASSERT_NE(date, std::string::npos) << ini;
        const char first = ini[date + 5 + n.size()];
        EXPECT_TRUE(first >= 'A' && first <= 'Z') << ini;  // the date the party reached the gold fields
    }
};

TEST_F(WholeJourney, FullEdition) {
    run(wholeJourney(toTheLanding(), path("")), 900000, wholeJourneyEntry);
    expectTheJourney();
    for (const char* name : {"plan.png", "waiting.png"}) {
        host::Image image;
        ASSERT_TRUE(host::readPng(path(name), image)) << name;
        EXPECT_TRUE(host::testing::MatchesGolden(image, std::string(CLASSICS_TEST_DIR) + "/golden/winter_" + name))
            << name;
    }
}

TEST_F(WholeJourney, SpeechlessEdition) {
    dataDir = std::string(CLASSICS_BINARY_DIR) + "/data/tavik-nospeech";
    run(wholeJourney(wait(20000) + "type Ann\nkey Enter\n" + wait(1500) + clickAt(140, 370) + wait(2000)), 900000,
        wholeJourneyEntry);
    expectTheJourney();
}

}  // namespace
}  // namespace trail
