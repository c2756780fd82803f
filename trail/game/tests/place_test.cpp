// Places, scene scripts, the journal screen and the picture screens: their
// records and rules as tables, and the program played headless on the demo
// data with probes put in place of some screens.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/crt/crt.h"
#include "platform/host/host.h"
#include "platform/win16/windows.h"
#include "tools/tavikres/tavikres.h"
#include "trail/engine/alarmset.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/tests/tavik_run.h"
#include "trail/game/game_context.h"
#include "trail/game/game_document.h"
#include "trail/game/journal_screen.h"
#include "trail/game/journal_store.h"
#include "trail/game/picture_screens.h"
#include "trail/game/place_screen.h"
#include "trail/game/scene_script.h"
#include "trail/game/screen_support.h"
#include "trail/game/talk_screen.h"

using namespace tavik_test;

namespace trail {
namespace {

// The first rectangle is given as 310 to 430 across and 190 to 330 down, so the four numbers are
// the two x bounds followed by the two y bounds. Both bounds of a range are outside: x 310 and 430
// miss, 311 and 429 hit.
TEST(PlaceRecords, HotSpotsAreStrictlyInsideAndEndAtTheZeroRecordOrTheData) {
    auto bytes = tavikres::makeHspt({{310, 430, 190, 330, {1, 400, 31000}}, {10, 20, 10, 20, {2, 300, 3100}}});
    auto spots = parseHotSpots(bytes);
    ASSERT_EQ(spots.size(), 2u);
    EXPECT_EQ(spots[0].action, (ActionRecord{1, 400, 31000}));
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {{311, 250, true}, {310, 250, false}, {430, 250, false}, {429, 329, true}, {350, 190, false}, {350, 330, false}};
    for (const Case& c : cases) EXPECT_EQ(spots[0].contains(c.x, c.y), c.inside) << c.x << "," << c.y;
    // No all-zero record: the list ends with the data; a count larger than
    // the data changes nothing; a cut record is not read.
    bytes.resize(bytes.size() - 16);
    EXPECT_EQ(parseHotSpots(bytes).size(), 2u);
    // The count starts at byte 0. With 255 there and three bytes gone from the end, the second
    // record is incomplete, so the parser must stop after one whole record and not trust the
    // count.
    bytes[0] = 0xFF;
    bytes.resize(bytes.size() - 3);
    EXPECT_EQ(parseHotSpots(bytes).size(), 1u);
    EXPECT_TRUE(parseHotSpots({}).empty());
}

// A scene resource may be shorter than the full record. Fields that lie wholly within the data
// keep their value and the rest become 0, so an empty resource gives a record of zeros.
TEST(PlaceRecords, ShortScenesReadAsZeros) {
    const auto whole = tavikres::makeScne(4000, 4001, 4002, 3);
    const SceneRecord s = parseScene(whole);
    EXPECT_EQ(s.picture, 4000);
    EXPECT_EQ(s.script, 4002);
    EXPECT_EQ(s.days, 3);
    // Seven bytes still hold the picture and the hot spot number. The script number no longer fits
    // whole, so it must read as 0, not as half a word or as bytes beyond the span.
    const SceneRecord cut = parseScene(std::span<const uint8_t>(whole.data(), 7));
    EXPECT_EQ(cut.hotSpots, 4001);
    EXPECT_EQ(cut.script, 0);
    EXPECT_EQ(cut.days, 0);
    EXPECT_EQ(parseScene({}).picture, 0);
}

// The more days a wait covers, the shorter the period of its day alarm: at place 4000 one day
// gives 150 and four days give 60. Zero and negative counts give the same 150 as one day. Place
// 19000 has a scale of its own, from 125 for one day down to 5 for 279.
TEST(PlaceRules, DayAlarmPeriods) {
    struct Case {
        int days;
        uint16_t place;
        int16_t period;
    } cases[] = {{1, 4000, 150}, {4, 4000, 60}, {0, 4000, 150}, {-3, 5000, 150}, {1, 19000, 125}, {279, 19000, 5}};
    for (const Case& c : cases) EXPECT_EQ(dayAlarmPeriod(c.days, c.place), c.period) << c.days << " " << c.place;
}

// The offset depends on the kind and index of the location and, for kind 400 with index 0, also on
// the travel step: steps 15 and 16 differ there. Step 0 of that leg gives the same point as kind
// 200 with index 0, (253, 376).
TEST(PlaceRules, ProgressMarker) {
    GameContext g;
    struct Case {
        uint16_t kind, index, step;
        int16_t x, y;
    } cases[] = {{400, 0, 15, 208, 301}, {400, 0, 16, 211, 314}, {400, 0, 0, 253, 376}, {400, 0, 18, 211, 304},
                 {400, 1, 3, 203, 189},  {400, 3, 0, 217, 180},  {200, 0, 0, 253, 376}, {200, 7, 0, 216, 176}};
    // One context serves all rows, so both the location and the step are set for each row and
    // nothing is left over from the row before.
    for (const Case& c : cases) {
        g.setLocation({c.kind, c.index, 0});
        g.setTravelStep(c.step);
        const Point p = progressMarkerOffset(g);
        EXPECT_EQ(p.h, c.x) << c.kind << " " << c.index << " " << c.step;
        EXPECT_EQ(p.v, c.y) << c.kind << " " << c.index << " " << c.step;
    }
}

TEST(SceneScripts, RecordsAndSpritesReadWithinTheirResource) {
    tavikres::SpriteDef def;
    def.picture = 4010;
    def.x = 5;
    def.click = {2, 300, 3100};
    def.clickSequence = -1;
    def.steps = {{1, 10, 1, 0}, {2, 20, 0, 50}};
    auto bytes = tavikres::makeSprt(def);
    SpriteScript s = parseSpriteScript(bytes);
    EXPECT_EQ(s.steps.size(), 2u);
    EXPECT_EQ(s.click, (ActionRecord{2, 300, 3100}));
    bytes[36] = 200;  // a count past the data
    EXPECT_EQ(parseSpriteScript(bytes).steps.size(), 2u);
    // Twenty bytes end before the step count at byte 36, so there are no steps. The click sequence
    // must still be -1, which means none; 0 would name a real sequence.
    bytes.resize(20);
    s = parseSpriteScript(bytes);
    EXPECT_EQ(s.picture, 4010);
    EXPECT_EQ(s.clickSequence, -1);
    EXPECT_TRUE(s.steps.empty());

    auto scrp = tavikres::makeScrp({{3, 1, {{3, 2}}}, {2, 7, {}}, {3, 2, {{0, 0}, {99, 0}}}});
    const auto records = parseSceneScript(scrp);
    ASSERT_EQ(records.size(), 3u);
    int evaluated = 0;
    // The callback stands in for the game's condition check and fails op 99 alone. It also counts
    // its calls, to show how many conditions are looked at.
    const auto kept = holdingRecords(records, [&](const Condition& c) {
        ++evaluated;
        return c.op != 99;
    });
    // Three records with three condition slots make 9 calls: unused slots are evaluated too, and a
    // failed condition does not cut the record short. The third record fails on its second
    // condition, 99, and its third is still asked.
    EXPECT_EQ(evaluated, 9);  // all three conditions of each record
    ASSERT_EQ(kept.size(), 2u);
    // The records that hold stay in their order, so the second one kept is the one with arg 7.
    EXPECT_EQ(kept[1].arg, 7);
    scrp[0] = 9;  // a count larger than the data
    EXPECT_EQ(parseSceneScript(scrp).size(), 3u);
}

// The search goes forward from the current step and rolls against the skip percentage of the steps
// it meets. Past the end it takes the first step with a duration, whatever its skip value: in the
// fourth case step 0 has been used up, so step 1 is chosen despite its skip of 100. A result equal
// to the number of steps, 2 in the last case, means that none can be played.
TEST(SceneScripts, StepChoices) {
    using Step = SpriteScript::Step;
    crt::srand(5);
    const auto random = [](int n) { return crt::rand() % n; };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        size_t current;
        size_t chosen;
    } cases[] = {
        {"skip 0 is always taken", {{0, 10, 1, 0}, {1, 10, 1, 0}, {2, 10, 1, 0}}, 0, 1},
        {"skip 100 is never taken", {{0, 10, 1, 0}, {1, 10, 1, 100}, {2, 10, 1, 0}}, 0, 2},
        {"past the end: the first with a duration", {{0, 0, 1, 0}, {1, 10, 1, 0}, {2, 10, 1, 100}}, 1, 1},
        {"a step played once is not chosen again", {{0, 10, 0, 0}, {1, 10, 1, 100}}, 0, 1},
        {"all durations 0: none", {{0, 0, 1, 0}, {1, 0, 1, 0}}, 0, 2},
    };
    for (Case& c : cases) {
        // Skips of 0 and 100 must not depend on the random number, so the same choice is repeated
        // over 20 rounds of rolls.
        for (int round = 0; round < 20; ++round) {
            // Choosing changes the steps it is given, so a fresh copy is needed for each round;
            // otherwise a step used up in one round would be missing from the next.
            auto steps = c.steps;
            EXPECT_EQ(chooseNextStep(steps, c.current, random), c.chosen) << c.name;
        }
    }
    // The third number, 0, marks a step that plays once. Leaving it sets its duration to 0, and
    // that is what keeps it from being chosen again.
    std::vector<Step> once = {{0, 10, 0, 0}, {1, 10, 1, 0}};
    chooseNextStep(once, 0, random);
    EXPECT_EQ(once[0].duration, 0);
}

// An owner that notes the actions a sprite asks for and carries out none of them, so sprites can
// be tested without a screen or a running game.
struct RecordingOwner : ScriptOwner {
    uint16_t placeValue() const override { return 4000; }
    uint32_t performAction(const ActionRecord& a) override {
        actions.push_back(a);
        return 0;
    }
    std::vector<ActionRecord> actions;
};

TEST(SceneScripts, ClickWithoutASequenceActsAtOnceEvenWhileAppearing) {
    RecordingOwner owner;
    SpriteScript s;
    s.appearSequence = 0;  // still appearing
    s.click = {2, 300, 3100};
    s.clickSequence = -1;
    ScriptSprite sprite(nullptr, nullptr, 4001, s, &owner);
    EXPECT_EQ(sprite.appearPhase, 1);
    sprite.click();
    ASSERT_EQ(owner.actions.size(), 1u);
    EXPECT_EQ(owner.actions[0], s.click);
    // With a click sequence the action waits for it.
    sprite.script.clickSequence = 2;
    // The count of actions stays at 1 after this click; the sprite has merely entered its click
    // phase, and the action is still to come.
    sprite.click();
    EXPECT_EQ(owner.actions.size(), 1u);
    EXPECT_EQ(sprite.clickPhase, 1);
    // An appearance action without a sequence is performed when the sprite is made.
    SpriteScript acting;
    // No appearance sequence is set here, so there is nothing to wait for and the constructor
    // itself calls the owner. That makes it the second action recorded, after the first click
    // above.
    acting.appear = {290, 0, 0};
    ScriptSprite made(nullptr, nullptr, 4002, acting, &owner);
    ASSERT_EQ(owner.actions.size(), 2u);
    EXPECT_EQ(owner.actions[1].code, 290);
}

// The program on the demo data, with probes in place of some screens.
constexpr int kLeft = 20, kTop = 60;
// Scripts click in screen coordinates, while the tests give positions inside the window:
// clickAt(300, 200) writes "click 320 260".
std::string clickAt(int x, int y) { return "click " + std::to_string(kLeft + x) + " " + std::to_string(kTop + y) + "\n"; }
std::string wait(int ms) { return "wait " + std::to_string(ms) + "\n"; }
// Goes from the title to the open journal: the click skips to the last title page, where the name
// is typed and confirmed with Enter.
std::string toTheJournal() { return wait(9000) + clickAt(300, 200) + wait(3000) + "type Ann\nkey Enter\n" + wait(1500); }
// Presses Done in the journal, which leads on to place 4000, and gives the place time to start.
std::string done() { return clickAt(140, 370) + wait(2000); }
const std::string kPicture = clickAt(515, 260);  // the picture hot spot at 4000: the probe
const std::string kQuit = "key Alt+F4\nwait 300\nkey n\nwait 300\n";

struct Record {
    uint16_t id, value;
};
// The screens made during a run, in order. It is cleared when a run starts, not when it ends, so a
// test can read it after run() has returned. Journal screens are not noted, so the first entry is
// normally the place.
std::vector<Record> gMade;
// Set this before run(); it is called whenever the picture hot spot asks for screen 1700, from
// inside the running game, where the game's globals exist.
std::function<void()> gProbe;
// Called with a new journal screen before the screen is handed back to the engine, so a test can
// change its contents first.
std::function<void(JournalScreen&)> gJournalMade;

class StubScreen : public Screen {
public:
    uint32_t handleEvent(uint32_t event, uint32_t) override {
        if (eventCode(event) != kEventPaint) return 0;
        paintScreen(*this, false);
        return 1;
    }
};

// Takes the place of the program's entry point: it registers the probes, then runs the real
// WinMain, which makes its screens through them. The classes are cleared afterwards so that they
// do not stay registered for a later test.
int probingEntry(win16::HINSTANCE instance, win16::HINSTANCE previous, win16::LPSTR line, int show) {
    gMade.clear();
    registerScreenClass(400, [](uint16_t value, uint16_t) -> Screen* {
        gMade.push_back({400, value});
        return new StubScreen;
    });
    registerScreenClass(1700, [](uint16_t value, uint16_t) -> Screen* {
        gMade.push_back({1700, value});
        // The place is still the current screen at this moment, which is what lets a probe reach
        // it through currentPlace().
        if (gProbe) gProbe();
        return nullptr;  // the place goes on
    });
    registerScreenClass(300, [](uint16_t value, uint16_t current) {
        gMade.push_back({300, value});
        return makeTalkScreen(value, current);
    });
    registerScreenClass(500, [](uint16_t value, uint16_t) {
        auto* screen = new JournalScreen(value);
        if (gJournalMade) gJournalMade(*screen);
        return screen;
    });
    registerScreenClass(200, [](uint16_t value, uint16_t) -> Screen* {
        gMade.push_back({200, value});
        if (value == 19000) return new DawsonPlaceScreen(value);
        return new PlaceScreen(value);
    });
    const int result = WinMain(instance, previous, line, show);
    clearScreenClasses();
    // The probes capture local variables of the test by reference, so they must not outlive the
    // run.
    gProbe = nullptr;
    gJournalMade = nullptr;
    return result;
}

bool made(uint16_t id, uint16_t value) {
    for (const Record& r : gMade)
        if (r.id == id && r.value == value) return true;
    return false;
}

struct PlacePlay : TavikRun {
    void SetUp() override {
        TavikRun::SetUp();
        dataDir = std::string(CLASSICS_BINARY_DIR) + "/data/tavik";
        seed = 7;
    }
};

// Null when there is no screen manager or when the current screen is not a place, so callers have
// to check.
PlaceScreen* currentPlace() { return gScreenManager ? dynamic_cast<PlaceScreen*>(gScreenManager->current()) : nullptr; }

// The order of the screens carries the proof. The talk 3100 comes directly after the place, so the
// click on the ship's edge at x 310 opened nothing. Screen 400 comes last and once, after the
// day's wait that the probe started.
TEST_F(PlacePlay, HotSpotsSpritesAndTheWaitForTheShip) {
    int16_t period = -1;
    bool backWithout = true, backWith = false;
    gProbe = [&] {
        PlaceScreen* place = currentPlace();
        ASSERT_TRUE(place);
        GameContext& g = *gGameContext;
        // The winter-plan screen shows its back button only when the game resumes at 19000.
        auto* choice = new ChoiceScreen(0);
        backWithout = choice->backSprite() != nullptr;
        delete choice;
        g.setSavedScreenValue(19000);
        choice = new ChoiceScreen(0);
        backWith = choice->backSprite() != nullptr;
        delete choice;
        // Put back before the place goes on, since the value was changed just to see the back
        // button appear.
        g.setSavedScreenValue(4000);
        place->waitDays(1);
        // Read straight after waitDays has set the alarm, while it is still pending; one day at
        // place 4000 gives 150.
        period = gAlarmSet->alarm(place->dayAlarm())->period;
    };
    std::string script = toTheJournal() + done();
    script += clickAt(310, 250) + wait(500);  // the ship's left edge: nothing
    script += clickAt(320, 300) + wait(5000);  // the worker stands in front of the ship: his click opens 3100
    script += clickAt(300, 335) + wait(1500);  // good day
    script += kPicture + wait(8000);           // the probe waits a day; then the ship
    script += kQuit;
    EXPECT_EQ(run(script, 90000, probingEntry), 0);
    EXPECT_FALSE(backWithout);
    EXPECT_TRUE(backWith);
    EXPECT_EQ(period, 150);
    ASSERT_GE(gMade.size(), 4u);
    EXPECT_EQ(gMade[1].id, 300);  // the worker's click, not the ship behind him
    EXPECT_EQ(gMade[1].value, 3100);
    EXPECT_EQ(gMade[2].id, 1700);
    EXPECT_EQ(gMade.back().id, 400);
    EXPECT_EQ(gMade.back().value, 31000);
    int ships = 0;
    for (const Record& r : gMade) ships += r.id == 400;
    EXPECT_EQ(ships, 1);
}

// The probe runs once Done has closed the journal. It looks for the typed words in the journal
// store and again in the bytes of the game document's image, where the text stands as plain
// characters.
TEST_F(PlacePlay, JournalTypingSurvivesAnOutfitClickAndReachesTheSavedGame) {
    bool inJournal = false, inSave = false, remark = false;
    gProbe = [&] {
        const std::string text(gJournalStore->text());
        inJournal = text.find("Hello trail") != std::string::npos;
        remark = text.find("remark") != std::string::npos;
        const auto image = gGameDocument->image();
        inSave = std::string(image.begin(), image.end()).find("Hello trail") != std::string::npos;
    };
    std::string script = toTheJournal() + "type Hello trail\n" + wait(200);
    script += clickAt(340, 100) + wait(500);  // the cash picture: a remark
    script += done() + kPicture + wait(500) + kQuit;
    run(script, 60000, probingEntry);
    EXPECT_TRUE(inJournal);
    EXPECT_TRUE(remark);
    EXPECT_TRUE(inSave);
}

// The progress map opened from the journal's map picture and closed with a
// click leaves the journal page as it was before.
TEST_F(PlacePlay, ClosingTheProgressMapLeavesThePageAsItWas) {
    const std::string before = path("before.png"), map = path("map.png"), after = path("after.png");
    std::string script = toTheJournal() + wait(500) + "shot " + before + "\n";
    script += clickAt(510, 370) + wait(1000) + "shot " + map + "\n";  // the map picture, low on the right
    script += clickAt(300, 200) + wait(1000) + "shot " + after + "\n";
    script += done() + kQuit;
    run(script, 60000, probingEntry);
    host::Image first, shown, last;
    ASSERT_TRUE(host::readPng(before, first));
    ASSERT_TRUE(host::readPng(map, shown));
    ASSERT_TRUE(host::readPng(after, last));
    // Without this check the test would also pass if the click had never opened the map, since the
    // page would then not have changed at all.
    EXPECT_NE(shown.rgb, first.rgb);  // the map was there
    EXPECT_EQ(last.rgb, first.rgb);
}

// The journal is filled to its limit as soon as it is made, so Done has to ask first. After No the
// same screen must still be there to take the second Done; after Yes 1024 characters are dropped,
// and the place finds the text that much shorter than the limit.
TEST_F(PlacePlay, DoneWithAFullJournalAndNoKeepsTheScreen) {
    size_t lengthAtPlace = 0;
    gJournalMade = [](JournalScreen& screen) {
        win16::SetWindowText(screen.editWindow(), std::string(JournalScreen::kTextLimit, 'x').c_str());
    };
    gProbe = [&] { lengthAtPlace = gJournalStore->text().size(); };
    std::string script = toTheJournal();
    script += clickAt(140, 370) + wait(500) + "key n\n" + wait(500) + "key Enter\n" + wait(500);  // No: it stays
    script += clickAt(140, 370) + wait(500) + "key y\n" + wait(2000);  // Yes: the oldest text goes
    script += kPicture + wait(500) + kQuit;
    run(script, 60000, probingEntry);
    int places = 0;
    for (const Record& r : gMade) places += r.id == 200;
    EXPECT_EQ(places, 1);
    EXPECT_EQ(lengthAtPlace, size_t(JournalScreen::kTextLimit - 1024));
}

TEST_F(PlacePlay, AWinterPlanWaitsUntilMay29ThenSpringComes) {
    // The probe makes no screen of its own; it queues place 19000, and the game moves there from
    // place 4000 once the probe has returned.
    gProbe = [] {
        gGameContext->changeSupply(6, 1);  // an axe
        gScreenManager->queueRequest({ScreenRequest::kGoTo, 200, 19000, 0});
    };
    std::string script = toTheJournal() + done() + kPicture + wait(2000);
    script += clickAt(200, 250) + wait(1000);  // the plan: screen 2200
    script += clickAt(77, 100) + wait(300);    // the first plan
    script += clickAt(440, 240) + wait(40000);  // confirmed: the place waits until May 29
    script += kQuit;
    run(script, 90000, probingEntry);
    EXPECT_TRUE(made(200, 19000));
    // The wait has to end in talk 19700, and talk 19750 must not have been opened at any point in
    // the run.
    EXPECT_TRUE(made(300, 19700));
    EXPECT_FALSE(made(300, 19750));
}

// This edition reaches the name page without a click, so the script waits 20 seconds and types at
// once where toTheJournal() would click first. The data folder replaces the one chosen in SetUp
// and has to be set before run().
TEST_F(PlacePlay, SpeechlessTitleLeadsStraightToTheLastPage) {
    dataDir = std::string(CLASSICS_BINARY_DIR) + "/data/tavik-nospeech";
    std::string script = wait(20000) + "type Ann\nkey Enter\n" + wait(1500) + done() + kQuit;
    run(script, 60000, probingEntry);
    EXPECT_TRUE(made(200, 4000));
}

}  // namespace
}  // namespace trail
