// The end of a game: the high-score list's rules as tables, the list opened
// from the menu (the first opening writes the defaults; Clear then Cancel
// restores it), and Close Game through the outcome talk and the growing
// newspaper to the list with the new entry highlighted.
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/testing/golden.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/preferences.h"
#include "trail/engine/screenmanager.h"
#include "trail/game/tests/demo_run.h"
#include "trail/game/game_context.h"
#include "trail/game/highscore_screen.h"
#include "trail/game/newspaper_screen.h"
#include "trail/game/screens.h"

using namespace tavik_test;
using namespace trail::demo;

namespace trail {
namespace {

// Builds a list with exactly these scores, in the given order and without sorting, so a case must
// pass them highest first. Scores above 2^31 are stored as negative numbers: 3000000000 becomes
// -1294967296, and scoresOf casts it back.
Preferences listOf(const std::vector<uint32_t>& scores) {
    Preferences p{Preferences::DefaultsOnly{}};
    clearHighScores(p);
    for (size_t i = 0; i < scores.size(); ++i) {
        const std::string name = "P" + std::to_string(i);
        std::snprintf(p.highScores[i].name, sizeof p.highScores[i].name, "%s", name.c_str());
        p.highScores[i].score = static_cast<int32_t>(scores[i]);
    }
    p.highScoreCount = static_cast<int16_t>(scores.size());
    return p;
}

std::vector<uint32_t> scoresOf(const Preferences& p) {
    std::vector<uint32_t> v;
    // Only entries below the count are read, so whatever lies behind it in the table does not
    // matter.
    for (int i = 0; i < p.highScoreCount; ++i) v.push_back(static_cast<uint32_t>(p.highScores[i].score));
    return v;
}

TEST(HighScores, AddingAFinishedGame) {
    struct Case {
        const char* name;
        std::vector<uint32_t> before;
        uint32_t score;
        int inserted;
        int16_t selected;
        std::vector<uint32_t> after;
    };
    const std::vector<uint32_t> eight = {900, 800, 700, 600, 500, 400, 300, 200};
    std::vector<uint32_t> nine = eight;
    // Nine entries fill the list, so a further score must either push out the last one or be
    // turned away.
    nine.push_back(100);
    const Case cases[] = {
        {"score 0 never", {500}, 0, 0, -1, {500}},
        {"into an empty list", {}, 10, 1, 0, {10}},
        {"an equal score goes below", {500, 300}, 300, 1, 2, {500, 300, 300}},
        {"the top", {500, 300}, 501, 1, 0, {501, 500, 300}},
        {"the ninth of eight", eight, 50, 1, 8, {900, 800, 700, 600, 500, 400, 300, 200, 50}},
        {"not the tenth of nine", nine, 50, 0, -1, nine},
        {"above the ninth drops it", nine, 150, 1, 8, {900, 800, 700, 600, 500, 400, 300, 200, 150}},
        {"the middle of nine", nine, 650, 1, 3, {900, 800, 700, 650, 600, 500, 400, 300, 200}},
        {"above 2^31", {500}, 3000000000u, 1, 0, {3000000000u, 500}},
    };
    for (const Case& c : cases) {
        Preferences p = listOf(c.before);
        // No case expects 7, so a result of -1 shows that addHighScore sets the index even when it
        // inserts nothing.
        int16_t selected = 7;
        EXPECT_EQ(addHighScore(p, "Ann", c.score, "Jun 20, 1898", selected), c.inserted) << c.name;
        EXPECT_EQ(selected, c.selected) << c.name;
        EXPECT_EQ(scoresOf(p), c.after) << c.name;
        if (c.inserted) {
            EXPECT_STREQ(p.highScores[selected].name, "Ann") << c.name;
            EXPECT_STREQ(p.highScores[selected].date, "Jun 20, 1898") << c.name;
        }
    }
    // An empty name is replaced when the entry is stored, while an empty date is accepted.
    Preferences p = listOf({});
    int16_t selected = -1;
    addHighScore(p, "", 5, "", selected);
    EXPECT_STREQ(p.highScores[0].name, "The Unknown Miner");
}

TEST(HighScores, TitlesDatesAndOutcomes) {
    const std::pair<uint32_t, const char*> titles[] = {
        {100001, "Taviker"}, {100000, "Sourdough"}, {50001, "Sourdough"}, {50000, "Stampeder"}, {0, "Stampeder"}};
    // Both limits are exclusive: exactly 100000 is still a Sourdough and exactly 50000 still a
    // Stampeder.
    for (const auto& [score, title] : titles) EXPECT_STREQ(scoreTitle(score), title) << score;
    EXPECT_EQ(highScoreDate({20, 6}), "Jun 20, 1898");
    EXPECT_EQ(highScoreDate({3, 12}), "Dec 3, 1898");
    EXPECT_EQ(highScoreDate({0, 0}), "");  // the game ended before its first arrival
    // A month beyond 12 gives an empty text, as a zero date does, instead of reading past the
    // month names.
    EXPECT_EQ(highScoreDate({5, 13}), "");
    struct Outcome {
        uint16_t flag7;
        uint32_t score;
        int outcome;
    };
    // With the flag at 0 the score does not count, even at 90000. With it set, 15000 still gives
    // outcome 1 and 15001 gives 2.
    for (const Outcome& o : {Outcome{0, 90000, 0}, Outcome{1, 15000, 1}, Outcome{1, 15001, 2}, Outcome{1, 0, 1}})
        EXPECT_EQ(newspaperOutcome(o.flag7, o.score), o.outcome) << o.flag7 << " " << o.score;
}

// What each high-score screen found when it was made and when it went.
struct Seen {
    uint16_t value;
    // -1 means that no list has been saved yet, -2 that there were no preferences to ask.
    int16_t countAtStart;
};
// The screens live and die inside WinMain, so what they saw is kept in globals for the tests to
// read after the run.
std::vector<Seen> gSeen;
std::vector<int> gCountsAtEnd;
std::vector<int> gOutcomes;
std::vector<int16_t> gSelected;
// When the newspaper took each of its states.
std::vector<std::pair<int, uint32_t>> gStates;

// Notes a change of state by comparing it before and after the base class handles an event. A
// change made outside handleEvent would not be recorded.
struct RecordingNewspaper : NewspaperScreen {
    explicit RecordingNewspaper(uint16_t value) : NewspaperScreen(value) {}
    uint32_t handleEvent(uint32_t event, uint32_t parameter) override {
        const int before = state();
        const uint32_t handled = NewspaperScreen::handleEvent(event, parameter);
        if (state() != before) gStates.emplace_back(state(), win16::GetTickCount());
        return handled;
    }
};

struct RecordingHighScores : HighScoreScreen {
    explicit RecordingHighScores(uint16_t value) : HighScoreScreen(value) {}
    ~RecordingHighScores() override {
        // This body runs before the base class is destroyed, so selected() is still valid. The
        // count shows what the closing button left in the list; the preferences may already be
        // gone, hence the check.
        gCountsAtEnd.push_back(gPreferences ? gPreferences->highScoreCount : -2);
        gSelected.push_back(selected());
    }
};

// Passed to run as the program's entry point. It registers the recording screens under the numbers
// 900 and 1100, lets WinMain play the whole game, and removes the registrations so that later
// tests do not get them.
int recordingEntry(win16::HINSTANCE instance, win16::HINSTANCE previous, win16::LPSTR line, int show) {
    // Tests in one process share these globals, so results of an earlier run have to go first.
    gSeen.clear();
    gCountsAtEnd.clear();
    gOutcomes.clear();
    gSelected.clear();
    gStates.clear();
    registerScreenClass(900, [](uint16_t value, uint16_t) -> Screen* {
        // The count is taken before the screen is constructed; afterwards the defaults may have
        // been written and the -1 would be lost.
        gSeen.push_back({value, gPreferences ? gPreferences->highScoreCount : int16_t{-2}});
        return new RecordingHighScores(value);
    });
    registerScreenClass(1100, [](uint16_t value, uint16_t) -> Screen* {
        auto* s = new RecordingNewspaper(value);
        gOutcomes.push_back(s->outcome());
        return s;
    });
    const int result = WinMain(instance, previous, line, show);
    clearScreenClasses();
    return result;
}

struct EndOfGame : DemoRun {
    void expectGolden(const std::string& shot, const std::string& name) {
        host::Image image;
        // A failed ASSERT leaves only this helper, so the test goes on to its next check.
        ASSERT_TRUE(host::readPng(shot, image)) << shot;
        EXPECT_TRUE(host::testing::MatchesGolden(image, std::string(CLASSICS_TEST_DIR) + "/golden/" + name)) << name;
    }
};

std::string highScoreList() { return "key Alt+G\nwait 150\nkey h\n" + wait(800); }
// Takes a button's left edge and clicks 50 pixels into it: Done at 70 is clicked at 120, 375 in
// the client area, which is 140, 435 on the screen.
std::string button(int x) { return clickAt(x + 50, 375) + wait(500); }
constexpr int kDone = 70, kReset = 190, kCancel = 310, kClear = 430;

TEST_F(EndOfGame, TheListFromTheMenuDefaultsClearAndCancel) {
    const std::string list = path("list.png");
    // The picture is taken at the first opening, before any button is pressed, so it shows the
    // fresh defaults.
    std::string script = toTheLanding() + highScoreList() + "shot " + list + "\n";
    script += button(kClear) + button(kCancel);  // Clear is undone
    script += highScoreList() + button(kClear) + button(kDone);  // Clear is kept
    script += highScoreList() + button(kReset) + button(kDone);
    script += quitWithoutSaving();
    run(script, 60000, recordingEntry);
    ASSERT_EQ(gSeen.size(), 3u);
    EXPECT_EQ(gSeen[0].value, 0);
    EXPECT_EQ(gSeen[0].countAtStart, -1);  // no list yet: the defaults are made
    EXPECT_EQ(gSeen[1].countAtStart, 5);   // Cancel read the saved list back
    EXPECT_EQ(gSeen[2].countAtStart, 0);
    // One count for each closing: Clear and Cancel leave 5, Clear and Done leave 0, Reset and Done
    // bring back 5.
    EXPECT_EQ(gCountsAtEnd, (std::vector<int>{5, 0, 5}));
    const std::string ini = file("tavik.ini");
    EXPECT_NE(ini.find("Entries=5"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Score0=140000"), std::string::npos) << ini;
    expectGolden(list, "highscores_defaults.png");
}

TEST_F(EndOfGame, CloseGameTalkNewspaperAndTheNewEntry) {
    const std::string talk = path("talk.png"), early = path("early.png"), half = path("half.png"),
                      whole = path("whole.png"), list = path("list.png");
    std::string script = toTheLanding();
    // Opens the menu with Alt+F and moves down four times, so the script depends on the order of
    // the menu's items.
    script += "key Alt+F\nwait 150\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter\n" + wait(300);
    script += "key n\n" + wait(6000) + "shot " + talk + "\n";        // not saved: the outcome talk
    // The page stays hidden for at least 320 ms after the talk closes, so a shot after 150 ms
    // comes before it starts to grow.
    script += clickAt(250, 310) + wait(150) + "shot " + early + "\n";  // the page is placed, hidden
    script += wait(900) + "shot " + half + "\n";                       // growing
    script += wait(500) + "shot " + whole + "\n";
    script += clickAt(300, 200) + wait(800) + "shot " + list + "\n";
    script += button(kDone) + wait(2000);
    script += quitWithoutSaving();
    run(script, 60000, recordingEntry);
    EXPECT_EQ(gOutcomes, (std::vector<int>{0}));
    // Placed when the talk closed, growing 20 game ticks (16 ms) later.
    ASSERT_EQ(gStates.size(), 3u);
    EXPECT_EQ(gStates[0].first, 1);
    EXPECT_EQ(gStates[1].first, 2);
    EXPECT_GE(gStates[1].second - gStates[0].second, 320u);
    EXPECT_LE(gStates[1].second - gStates[0].second, 320u + 55u);  // alarms fall due on the 55 ms idle tick
    // The zoom takes 20 idle ticks: the half shot lies inside it, the whole one after it.
    EXPECT_LT(gStates[1].second + 400, 23050u);
    // The waits up to the half shot add up to 23000 ms and up to the whole one to 23500; the
    // bounds lie 50 ms above each. The zoom lasts 20 * 55 = 1100 ms, so the first shot must fall
    // before its end and the second at least one idle tick after it. Changing any earlier wait in
    // the script means changing these numbers too.
    EXPECT_GT(gStates[1].second + 20 * 55, 23050u);
    EXPECT_LT(gStates[1].second + 20 * 55 + 55, 23550u);
    host::Image a, b, c;
    ASSERT_TRUE(host::readPng(early, a) && host::readPng(half, b) && host::readPng(whole, c));
    // Hidden, growing and whole must be three different pictures, which would also catch a page
    // that appears at full size at once.
    EXPECT_NE(a.rgb, b.rgb);
    EXPECT_NE(b.rgb, c.rgb);
    ASSERT_EQ(gSeen.size(), 1u);
    // The screen gets 1 when it follows a finished game and 0 when it is opened from the menu.
    EXPECT_EQ(gSeen[0].value, 1);
    ASSERT_EQ(gSelected.size(), 1u);
    const std::string ini = file("tavik.ini");
    EXPECT_NE(ini.find("Entries=6"), std::string::npos) << ini;
    EXPECT_EQ(gSelected[0], 5);  // below the five defaults
    EXPECT_NE(ini.find("Name5=Ann"), std::string::npos) << ini;
    const size_t date = ini.find("Date5=");
    ASSERT_NE(date, std::string::npos);
    // "Date5=" is six characters long, so a line end right behind it means the value is empty.
    EXPECT_TRUE(ini[date + 6] == '\r' || ini[date + 6] == '\n') << ini;  // never arrived anywhere
    expectGolden(whole, "newspaper_whole.png");
    expectGolden(list, "highscores_new_entry.png");
}

}  // namespace
}  // namespace trail
