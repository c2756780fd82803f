// The calculator panel without a window, on the demo library: sums with
// memory, errors and remainder mode; frimbulating on its own and through a
// stand-in of the level; energizing against the clock; Zoruviz on the
// telephone; the pop quiz; the keypad layouts, the keyboard and the
// tutorial's switches.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "math/config.h"
#include "math/data/frimbledata.h"
#include "math/frimpane.h"
#include "math/problems.h"
#include "math/qbllib.h"
#include "math/shell.h"
#include "platform/host/testing/golden.h"
#include "platform/win16/windows.h"

namespace {

using namespace frimble;

// What the level sees of the panel.
struct StandInLevel : CFrimLevel {
    bool creatures = true;
    int group = 10;
    std::vector<std::string> calls;
    bool HasCreatures() override { return creatures; }
    int GroupNumber() override { return group; }
    void ShowBeams(bool on) override { calls.push_back(on ? "beams on" : "beams off"); }
    void Frimbulated(int v) override { calls.push_back("hit " + std::to_string(v)); }
    void TooBig(int v) override { calls.push_back("too big " + std::to_string(v)); }
    void TooSmall(int v) override { calls.push_back("too small " + std::to_string(v)); }
    void QuizRight() override { calls.push_back("quiz right"); }
    void QuizWrong() override { calls.push_back("quiz wrong"); }
};

struct Panel : ::testing::Test {
    std::filesystem::path user;
    std::unique_ptr<TProblemGenerator> generator;
    std::unique_ptr<CFrimbulatorPane> pane;

    void SetUp() override {
        user = std::filesystem::temp_directory_path() / ("frimble_panel_" + std::to_string(getpid()));
        std::filesystem::create_directories(user);
        win16::setFileRoots(std::string(CLASSICS_BINARY_DIR) + "/data/frimble", user.string());
        gDataLib = new CQUOBLib(2, "data.qbl", "frimlib");
        gSoundLib = new CQUOBLib(2, "sound.qbl", "sndlib");
        ASSERT_EQ(gDataLib->Status(), kQuobOk);
        program().game = std::make_unique<CFrimGame>();
        program().game->Reset(340);
        Open(340);
    }
    void TearDown() override {
        pane.reset();
        generator.reset();
        program().game.reset();
        delete gDataLib;
        gDataLib = nullptr;
        delete gSoundLib;
        gSoundLib = nullptr;
        win16::setFileRoots("", "");
        std::filesystem::remove_all(user);
    }
    void Open(int grade, CFrimLevel* level = nullptr, int energy = 15) {
        pane.reset();
        program().game->gradeLevel = static_cast<int16_t>(grade);
        std::string error;
        ASSERT_TRUE(gradeTables().Load(grade, error)) << error;
        generator = std::make_unique<TProblemGenerator>(grade / 10 - 10);
        pane = std::make_unique<CFrimbulatorPane>(nullptr, generator.get(), gDataLib, energy, 100, level);
    }
    int index(char c) {
        for (int i = 0; i < kPanelKeys; ++i)
            if (pane->keyAt(i) == c) return i;
        ADD_FAILURE() << "no key " << c;
        return -1;
    }
    void press(const std::string& keys) {
        for (char c : keys) pane->PressKey(index(c));
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) pane->Step();
    }
    bool played(int16_t id) {
        const auto& s = pane->soundsPlayed();
        return std::find(s.begin(), s.end(), id) != s.end();
    }
};

TEST_F(Panel, SumsMemoryAndErrors) {
    EXPECT_EQ(pane->message(), "Ready!");
    press("12+3=");
    EXPECT_EQ(pane->entryLine(), "15");
    EXPECT_TRUE(played(1038) && played(1048) && played(1052));
    press("\xD7" "2=");  // an operator goes on from the result
    EXPECT_EQ(pane->entryLine(), "30");
    press("7");  // a digit starts anew
    EXPECT_EQ(pane->entryLine(), "7");
    press("D");
    EXPECT_EQ(pane->calculator().memory(), 7);
    press("C05F");
    EXPECT_EQ(pane->entryLine(), "5");
    EXPECT_EQ(pane->calculator().memory(), 2);
    press("CS");
    EXPECT_EQ(pane->entryLine(), "2");
    press("A");
    EXPECT_EQ(pane->calculator().memory(), 0);
    // An error shows until the next key clears it first.
    press("C7\xF7" "0=");
    EXPECT_EQ(pane->entryLine(), "Divide by 0");
    press("4");
    EXPECT_EQ(pane->entryLine(), "4");
    press("<");
    EXPECT_EQ(pane->entryLine(), "");
    press("\xAF" "5+2=");
    EXPECT_EQ(pane->entryLine(), "-3");
    // At most 15 characters.
    press("C1234567890123456789");
    EXPECT_EQ(pane->entryLine(), "123456789012345");
    press("C(2+3");
    press("=");
    EXPECT_EQ(pane->entryLine(), "Re-enter");
    // Memory that would overflow keeps its value.
    press("C99999999D1D");
    EXPECT_EQ(pane->entryLine(), "Overflow");
    EXPECT_EQ(pane->calculator().memory(), 99999999);
}

TEST_F(Panel, RemainderMode) {
    program().game->remainderMode = 1;
    press("17/5=");
    EXPECT_EQ(pane->entryLine(), "3r2");
    press("4");
    EXPECT_EQ(pane->entryLine(), "4");
    press("C7\xF7" "2=");
    EXPECT_EQ(pane->entryLine(), "3r1");
}

TEST_F(Panel, FrimbulatingOnItsOwnJudgesAgainstTen) {
    struct Case {
        const char* keys;
        int result;
        const char* message;
        int state;
    } cases[] = {
        {"4+6", 0, "10\nfrimbulate!", 1},
        {"3+3", 2, "6\nfrimbulate!", 1},
        {"9+9", 1, "18\nfrimbulate!", 1},
        {"10", 3, "You must use the + key", 2},
        {"10+0", 4, "You can't use zero.", 2},
        {"", 8, "You must enter an equation.", 2},
        {"2+(3", 9, "Re-enter", 2},
    };
    for (const Case& c : cases) {
        Open(340);
        press("T");
        EXPECT_EQ(pane->State(), kFrimbulate);
        EXPECT_EQ(pane->message(), "Ready to frimbulate!");
        EXPECT_TRUE(played(1035));
        // Only T among the mode keys, and no memory keys.
        EXPECT_FALSE(pane->keyEnabled(29));
        EXPECT_FALSE(pane->keyEnabled(30));
        EXPECT_FALSE(pane->keyEnabled(24));
        EXPECT_TRUE(pane->keyEnabled(28));
        press(c.keys);
        press("T");
        EXPECT_EQ(pane->resultWord(), c.result) << c.keys;
        EXPECT_EQ(pane->message(), c.message) << c.keys;
        EXPECT_EQ(pane->State(), c.state) << c.keys;
        EXPECT_TRUE(played(c.result <= 2 ? 1036 : 1064)) << c.keys;
        EXPECT_EQ(pane->calculator().energy(), c.result <= 2 ? 13 : 15) << c.keys;
    }
    // Messages go after 450 ticks.
    steps(449);
    EXPECT_EQ(pane->message(), "Re-enter");
    steps(1);
    EXPECT_EQ(pane->message(), "Ready to frimbulate!");
    // "=" shows the equation's value and keeps the equation.
    press("C2+8=");
    EXPECT_EQ(pane->entryLine(), "2+8=10");
    press("T");
    EXPECT_EQ(pane->resultWord(), 0);
}

TEST_F(Panel, FrimbulatingInALevel) {
    StandInLevel level;
    Open(340, &level);
    level.creatures = false;
    press("T");
    EXPECT_EQ(pane->message(), "No frimbles to frimbulate!");
    EXPECT_EQ(pane->State(), kCalculator);
    EXPECT_TRUE(played(1064));
    level.creatures = true;
    pane->SetOperation(2);
    EXPECT_EQ(program().game->operationKey, '-');
    press("T12+2T");
    EXPECT_EQ(pane->message(), "You must use the - key");
    press("C12-2T");
    EXPECT_EQ(pane->message(), "10\nfrimbulate!");
    press("T12-1T");
    EXPECT_EQ(pane->message(), "11\nfrimbulate!\nToo big!");
    press("T12-5T");
    EXPECT_EQ(pane->message(), "7\nfrimbulate!\nToo small!");
    // The beams come on with T; the judgement comes before they go.
    const std::vector<std::string> want = {"beams on", "hit 10", "beams off", "beams on", "too big 11", "beams off",
                                     "beams on", "too small 7", "beams off"};
    EXPECT_EQ(level.calls, want);
    EXPECT_EQ(pane->calculator().energy(), 9);
    EXPECT_EQ(program().game->score, 1111 + 333);
    // Times and divide as the required keys.
    pane->SetOperation(4);
    level.group = 8;
    press("T8\xD7" "1T");
    EXPECT_EQ(pane->message(), "You can't use 1.");
    press("C2\xD7" "4T");
    EXPECT_EQ(pane->message(), "8\nfrimbulate!");
    pane->SetOperation(8);
    press("T16\xF7" "2T");
    EXPECT_EQ(pane->message(), "8\nfrimbulate!");
    // A full gauge cannot energize; no energy, no frimbulating or calls.
    Open(340, &level, 15);
    press("E");
    EXPECT_EQ(pane->message(), "FULL!\nYou cannot energize");
    EXPECT_EQ(pane->State(), kCalculator);
    Open(340, &level, 0);
    press("T");
    EXPECT_EQ(pane->message(), "Not enough energy to frimbulate!");
    press("P");
    EXPECT_EQ(pane->message(), "Not enough energy to call Zoruviz!");
    EXPECT_EQ(pane->State(), kCalculator);
    // The level's other messages.
    pane->ShowCount(1);
    EXPECT_EQ(pane->message(), "1 frimble");
    pane->ShowCount(4);
    EXPECT_EQ(pane->message(), "4 frimbles");
    pane->ShowPaused();
    EXPECT_EQ(pane->message(), "Game paused. Click to continue.");
    pane->LeavePaused();
    EXPECT_EQ(pane->message(), "4 frimbles");
    pane->ShowMustEnter();
    EXPECT_EQ(pane->message(), kMustEnterText);
    EXPECT_EQ(pane->Energy(3), 3);
    EXPECT_EQ(program().game->calcEnergy, 3);
}

TEST_F(Panel, EnergizingAgainstTheClock) {
    Open(340, nullptr, 12);
    press("E");
    ASSERT_EQ(pane->State(), kEnergize);
    EXPECT_TRUE(played(1062));
    EXPECT_EQ(pane->calculator().countdown(), 100);
    const std::string problem = pane->calculator().equation();
    EXPECT_EQ(pane->entryLine(), problem + "=");
    EXPECT_FALSE(pane->keyEnabled(index('A')));
    // The right answer: energy, points, a new problem.
    press(ResultText(pane->calculator().answer(), false, 0) + "=");
    EXPECT_EQ(pane->calculator().energy(), 13);
    EXPECT_TRUE(played(1085));
    EXPECT_EQ(pane->message().rfind("Right!"), pane->message().find('\n') + 1);
    // A wrong one shows the right result.
    const float answer = pane->calculator().answer();
    press(ResultText(answer + 1, false, 0) + "=");
    EXPECT_TRUE(played(1086));
    EXPECT_EQ(pane->calculator().energy(), 13);
    EXPECT_EQ(pane->message(), " " + ResultText(answer, false, 0) + "\nwas the answer.");
    steps(75);
    EXPECT_EQ(pane->message(), "Energize!");
    // Each 60 ticks the clock ticks; at the 1200-tick mark the limit is the
    // countdown plus 10.
    steps(60 - 75 % 60);
    EXPECT_EQ(pane->calculator().countdown(), 98);
    EXPECT_TRUE(played(1105));
    steps(1200 - pane->ticks());
    EXPECT_EQ(pane->calculator().countdownLimit(), 100);
    steps(1);
    EXPECT_EQ(pane->calculator().countdownLimit(), 90);
    // The clock runs out.
    for (int n = 0; n < 10000 && pane->State() == kEnergize; ++n) steps(1);
    EXPECT_EQ(pane->State(), kCalculator);
    EXPECT_EQ(pane->message(), "No time left to energize");
    EXPECT_TRUE(played(1106));
    EXPECT_EQ(pane->calculator().countdownLimit(), 0);
    // E again energizes; E once more stops.
    press("E");
    EXPECT_EQ(pane->State(), kEnergize);
    press("E");
    EXPECT_EQ(pane->State(), kCalculator);
}

TEST_F(Panel, EnergizingInALevelStopsWhenTheCellsAreFull) {
    StandInLevel level;
    Open(340, &level, 14);
    press("E");
    press(ResultText(pane->calculator().answer(), false, 0) + "=");
    EXPECT_EQ(pane->calculator().energy(), 15);
    steps(60);
    EXPECT_EQ(pane->State(), kCalculator);
    EXPECT_EQ(pane->message(), "Energy cells are full!");
    EXPECT_TRUE(played(1104));
}

TEST_F(Panel, ZoruvizOnTheTelephone) {
    press("P");
    EXPECT_EQ(pane->State(), kCalling);
    EXPECT_TRUE(pane->speaking());
    EXPECT_EQ(pane->calculator().energy(), 14);
    EXPECT_TRUE(played(2303));
    std::string phone;
    for (int i = 0; i < 16; ++i) phone += pane->keyAt(i);
    EXPECT_EQ(phone, "*0#P789+456-123\xD7");
    // Keys on the telephone: '*' stays, '+' rings its own click.
    pane->Key('*');
    EXPECT_EQ(pane->entry(), "*");
    pane->soundsPlayed().clear();
    press("+");
    EXPECT_TRUE(played(1078));
    // Her speech lasts as long as its sounds: 2303 and 2601, five seconds
    // each at 7,418 a second, less 180 ticks.
    const int32_t bytes = gSoundLib->GetSize(makeTag("RSND"), 2303) + gSoundLib->GetSize(makeTag("RSND"), 2601);
    const int ticks = bytes / 123 - 180;
    steps(ticks - 1);
    EXPECT_TRUE(pane->speaking());
    steps(1);
    EXPECT_FALSE(pane->speaking());
    EXPECT_EQ(pane->State(), kCalculator);
    EXPECT_EQ(pane->keyAt(0), '0');
    // Cancel hangs up a call in progress (index 3 is the telephone's P).
    press("P");
    pane->Cancel();
    EXPECT_EQ(pane->State(), kCalculator);
    EXPECT_FALSE(pane->speaking());
}

TEST_F(Panel, ZoruvizSpeaksForTheLevel) {
    StandInLevel level;
    Open(340, &level);
    program().game->level = 2;
    program().game->highestLevel = 3;
    program().game->encounterGate = 0;
    pane->Speak(2304);
    EXPECT_TRUE(pane->speaking());
    EXPECT_EQ(pane->State(), kCalculator);
    EXPECT_TRUE(played(2304));
    steps(2000);
    EXPECT_FALSE(pane->speaking());
    EXPECT_TRUE(played(2305));  // the next speech follows its sound
    EXPECT_TRUE(played(2601));
    EXPECT_EQ(program().game->encounterGate, 3);
    // A call on a level below the highest: its own text.
    pane->soundsPlayed().clear();
    press("P");
    EXPECT_TRUE(played(2305));
    program().game->level = 3;
    pane->Reset();
    press("P");
    EXPECT_TRUE(played(2405));
}

TEST_F(Panel, PopQuiz) {
    StandInLevel level;
    Open(340, &level);
    pane->PopQuiz(true);
    pane->NewQuiz();
    ASSERT_EQ(pane->State(), kPopQuiz);
    EXPECT_TRUE(pane->keyEnabled(index('U')));
    EXPECT_FALSE(pane->keyEnabled(28));
    const double target = pane->calculator().targetAnswer();
    press(ResultText(target + 1, false, 0));
    pane->Key(' ');  // Space answers in the quiz
    EXPECT_EQ(level.calls.back(), "quiz wrong");
    EXPECT_EQ(pane->message(), "Too big. Try again!");
    press(ResultText(target, false, 0) + "U");
    EXPECT_EQ(level.calls.back(), "quiz right");
    EXPECT_EQ(pane->message(), "Right! The answer is " + ResultText(target, false, 0) + ".");
    EXPECT_EQ(program().game->score, 777);
    press("1U");
    EXPECT_EQ(level.calls.size(), 2u);  // the quiz is over
    // Four wrong tries end it with the answer.
    pane->NewQuiz();
    const double t2 = pane->calculator().targetAnswer();
    for (int i = 0; i < 4; ++i) press(ResultText(t2 + 1, false, 0) + "U");
    EXPECT_EQ(pane->message(), "The answer is " + ResultText(t2, false, 0) + ".");
    // The answer told is the quotient itself, not its single-precision copy.
    pane->NewQuiz();
    pane->calculator().EvaluateTarget("10/7");
    for (int i = 0; i < 4; ++i) press("2U");
    EXPECT_EQ(pane->message(), "The answer is 1.4285714.");
    pane->PopQuiz(false);
    EXPECT_EQ(pane->State(), kCalculator);
}

TEST_F(Panel, LayoutsByGrade) {
    struct Case {
        int grade;
        const char* keys;
    } cases[] = {
        {150, "0.U=123+456-789NC<NN\xAF%()ASDFTPE"},
        {340, "0.U=123+456-789\xD7" "C</\xF7\xAF%()ASDFTPE"},
        {560, "0.U=123+456-789\xD7" "C</\xF7\xAF%()ASDFTPE"},
    };
    for (const Case& c : cases) {
        Open(c.grade);
        std::string keys;
        for (int i = 0; i < kPanelKeys; ++i) keys += pane->keyAt(i);
        EXPECT_EQ(keys, c.keys) << c.grade;
        EXPECT_EQ(pane->keyEnabled(18), c.grade != 150) << c.grade;  // a blank key, or the fraction bar
    }
    // A grade changed meanwhile rebuilds the keypad at the next key.
    Open(150);
    program().game->gradeLevel = 340;
    press("1");
    EXPECT_EQ(pane->keyAt(15), kTimesKey);
}

TEST_F(Panel, TheTutorialsSwitches) {
    pane->SetAllowedKeys("N");
    press("5");
    EXPECT_EQ(pane->entry(), "");
    EXPECT_EQ(pane->LastKey(), 0);
    pane->SetAllowedKeys("123+T");
    press("3+3");
    EXPECT_EQ(pane->entry(), "3+3");
    EXPECT_EQ(pane->LastKey(), '3');
    EXPECT_EQ(pane->LastKey(), 0);
    EXPECT_EQ(pane->resultWord(), 8);
    press("T");
    EXPECT_EQ(pane->resultWord(), 8);
    press("3+3T");
    EXPECT_EQ(pane->resultWord(), 2);
    pane->SetResultWord(8);
    pane->SetAllowedKeys("");
    // The blinking T key and gauge change the picture every 12 ticks.
    auto picture = [&] {
        pane->ComposeForTest();
        const Bitmap b = pane->work();
        return std::vector<uint8_t>(b.bits, b.bits + 112 * 363);
    };
    steps(11);
    const auto before = picture();
    pane->BlinkKeyT(true);
    steps(12);
    EXPECT_NE(picture(), before);
    steps(12);
    EXPECT_EQ(picture(), before);
    pane->BlinkKeyT(false);
    pane->FlashGauge(true);
    steps(12);
    EXPECT_NE(picture(), before);
}

// The intro's tutorial on the grade-3.4 keypad: its own presses go by key
// index and clear an allowed-keys text that lacks their key; the player's
// keys are held to that text.
TEST_F(Panel, TheTutorialsRoad) {
    const std::string allKeys = "0.=123+456-789\xD7\xF7" "C<\xAF%()ASDFT", digitKeys = "0.=123+456-789C<\xAF%()ASDF";
    auto tutorialPress = [&](int i) {
        const std::string& allowed = pane->allowedKeys();
        if (!allowed.empty() && allowed.find(pane->keyAt(i)) == std::string::npos) pane->SetAllowedKeys("");
        pane->PressKey(i);
    };
    enum { kEquals = 3, kThree = 6, kPlus = 7, kC = 16, kT = 28, kP = 29, kE = 30 };
    pane->SetAllowedKeys("N");
    pane->BlinkKeyT(true);
    tutorialPress(kT);
    pane->SetAllowedKeys("N");
    pane->BlinkKeyT(false);
    EXPECT_EQ(pane->State(), kFrimbulate);
    for (int i : {kThree, kPlus, kThree, kT}) tutorialPress(i);
    pane->SetAllowedKeys("N");
    EXPECT_EQ(pane->resultWord(), 2);  // 3+3 is too small for 10
    pane->SetResultWord(8);
    pane->Key('5');
    EXPECT_EQ(pane->entry(), "");
    // The player's turn: every key but the modes' P and E.
    pane->SetAllowedKeys(allKeys);
    tutorialPress(kT);
    tutorialPress(kC);
    for (int k : {'4', '+', '6'}) pane->Key(k);
    pane->Key(152);  // E is not allowed
    EXPECT_EQ(pane->State(), kFrimbulate);
    pane->Key(' ');
    EXPECT_EQ(pane->resultWord(), 0);
    // Zoruviz, and "=" (index 3, the telephone's P) hangs up.
    pane->Reset();
    tutorialPress(kC);
    pane->SetAllowedKeys("N");
    pane->Speak(2601);
    EXPECT_TRUE(pane->speaking());
    tutorialPress(kP);
    EXPECT_EQ(pane->State(), kCalling);
    tutorialPress(kEquals);
    EXPECT_EQ(pane->State(), kCalculator);
    pane->Reset();
    pane->FlashGauge(true);
    pane->FlashGauge(false);
    // Energizing: the player's "=" is what the tutorial waits for.
    tutorialPress(kE);
    pane->SetAllowedKeys(digitKeys);
    EXPECT_EQ(pane->State(), kEnergize);
    EXPECT_EQ(pane->LastKey(), 'E');
    pane->Key('7');
    EXPECT_EQ(pane->LastKey(), '7');
    pane->Key(13);
    EXPECT_EQ(pane->LastKey(), '=');
    EXPECT_EQ(pane->LastKey(), 0);
    tutorialPress(kE);
    tutorialPress(kE);
    EXPECT_EQ(pane->State(), kEnergize);
}

TEST(GameKeys, AsPanelKeys) {
    struct PanelCase {
        int key, state;
        char c;
    } keys[] = {
        {'5', 1, '5'},        {8, 1, '<'},          {13, 1, '='},        {' ', 1, 'T'},        {' ', 5, 'U'},
        {156, 1, '#'},        {'*', 1, kTimesKey},  {'*', 4, '*'},       {'/', 1, '/'},        {'c', 1, 'C'},
        {146, 1, kDivideKey}, {147, 1, 'D'},        {148, 1, 'F'},       {149, 1, 'A'},        {150, 1, 'S'},
        {151, 1, 'P'},        {152, 1, 'E'},        {153, 1, '('},       {154, 1, ')'},        {155, 1, '%'},
        {'Q', 1, 0},
    };
    for (const PanelCase& k : keys) EXPECT_EQ(PanelKeyForGameKey(k.key, k.state), k.c) << k.key;
}

// The pop quiz's look (the title never shows it), from the panel's own pictures.
TEST_F(Panel, PopQuizLooksAsStored) {
    StandInLevel level;
    Open(340, &level);
    pane->PopQuiz(true);
    pane->NewQuiz();
    pane->ComposeForTest();
    const Bitmap b = pane->work();
    host::Image img;
    img.width = 112;
    img.height = 363;
    const auto& palette = frimbledata::demoPalette();
    for (int y = 0; y < 363; ++y)
        for (int x = 0; x < 112; ++x) {
            const auto& c = palette[rowOf(b, y)[x]];
            img.rgb.insert(img.rgb.end(), {c.r, c.g, c.b});
        }
    EXPECT_TRUE(host::testing::MatchesGolden(img, std::string(CLASSICS_TEST_DIR) + "/golden/panel_quiz.png"));
}

}  // namespace
