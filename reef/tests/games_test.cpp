// Games and their pieces: the Reef Rulers file and lists, the Challenge
// draws, the status bar's arithmetic and texts, the meals, the Create-A-Fish
// budget and shapes, and the attract sequence's records.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "platform/crt/crt.h"
#include "platform/win16/backend.h"
#include "platform/win16/testing.h"
#include "reef/attract.h"
#include "reef/bytes.h"
#include "reef/create.h"
#include "reef/game.h"
#include "reef/main.h"
#include "reef/rule.h"
#include "reef/statinfo.h"
#include "reef/status.h"
#include "tools/reefres/reefres.h"

extern const win16::CompiledResource pelko_resources[];
extern const unsigned pelko_resources_count;

namespace reef {
namespace {

using namespace win16;
namespace fs = std::filesystem;

struct Games : ::testing::Test {
    fs::path dir = fs::path(CLASSICS_BINARY_DIR) / ("games_test_" + std::to_string(getpid()));
    void SetUp() override {
        test::useVirtualBackend();
        registerProgramResources(pelko_resources, pelko_resources_count);
        fs::create_directories(dir / "user");
        setFileRoots((dir / "data").string(), (dir / "user").string());
        hInst = programInstance();
        rule_list = "C:\\RULE.LST";
        game = GAME{};
        verbose = true;
    }
    void TearDown() override {
        DisposeRulers();
        resetForTest();
        fs::remove_all(dir);
    }
    std::vector<uint8_t> RuleFile() const {
        std::ifstream in(dir / "user" / "RULE.LST", std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    // A list of entries read back from the file.
    std::vector<std::pair<std::string, uint32_t>> Listed(int list) {
        LoadRulers();
        std::vector<std::pair<std::string, uint32_t>> out;
        for (int i = 0; i < kRulersPerList; ++i)
            if (!RulerName(list, i).empty()) out.push_back({RulerName(list, i), RulerScore(list, i)});
        DisposeRulers();
        return out;
    }
};

using Entries = std::vector<std::pair<std::string, uint32_t>>;

TEST_F(Games, RulerListsKeepTheirOrder) {
    LoadRulers();
    EXPECT_TRUE(CheckScore(0, 1));  // an empty list takes anything
    for (uint32_t s : {500u, 300u, 100u}) Check_N_Add(s, 1, "S" + std::to_string(s));
    Check_N_Add(300, 1, "Tie");  // a tie goes above
    SaveRulers();
    EXPECT_EQ(RuleFile().size(), kRulerFileSize);
    EXPECT_EQ(Listed(1), (Entries{{"S500", 500}, {"Tie", 300}, {"S300", 300}, {"S100", 100}}));
    // Deleting the second of three leaves the first and the former third.
    LoadRulers();
    ClearAllRulers();
    for (uint32_t s : {30u, 20u, 10u}) Check_N_Add(s, 0, "N" + std::to_string(s));
    DeleteRuler(0, 1);
    SaveRulers();
    EXPECT_EQ(Listed(0), (Entries{{"N30", 30}, {"N10", 10}}));
    // A full list of higher scores takes no lower one.
    LoadRulers();
    for (int i = 0; i < kRulersPerList; ++i) SetRuler(2, i, "High", 1000);
    EXPECT_FALSE(CheckScore(999, 2));
    EXPECT_FALSE(Check_N_Add(999, 2, "Low"));
    EXPECT_TRUE(CheckScore(1000, 2));
}

// Entering a score at a game's end: a full list of higher scores refuses it
// with no dialog at all; a name left blank is stored as "Unknown Fish".
TEST_F(Games, EnteringAScoreAsksForANameOnlyWhenTheListTakesIt) {
    constexpr uint16_t kEnter = 0x1C;
    game.gamType = kChallenge;
    LoadRulers();
    for (int i = 0; i < kRulersPerList; ++i) SetRuler(0, i, "High", 1000);
    SaveRulers();
    DisposeRulers();
    const Entries full = Listed(0);
    test::pushKey(kEnter);  // would accept a name dialog if one came up
    EXPECT_EQ(AddRuler(hInst, HWND{}, 0, 999, 0), 0);
    test::pump();
    EXPECT_EQ(Listed(0), full);
    // OK on an empty name field.
    test::pushKey(kEnter);
    EXPECT_EQ(AddRuler(hInst, HWND{}, 1, 500, 0), 1);
    EXPECT_EQ(Listed(1), (Entries{{"Unknown Fish", 500}}));
}

// With every list empty the page carries one line under its title, centred
// in the lower half; one entry takes it away.
TEST_F(Games, AnEmptyRulersPageSaysThereAreNone) {
    const RECT page{30, 70, 482, 342};
    auto draw = [&](const std::function<void(HDC)>& paint) {
        OFFSCREENBUFFER* b = CreateBuffer(512, 342);
        HDC dc = CreateDIBDC(b);
        paint(dc);
        DeleteDC(dc);
        std::vector<uint8_t> lower;
        for (int y = (page.top + page.bottom) / 2; y < page.bottom; ++y) lower.insert(lower.end(), b->at(0, y), b->at(0, y) + 512);
        DeleteBuffer(b);
        return lower;
    };
    const auto empty = draw([&](HDC dc) { PrintRuler(dc, 1, page); });
    // The same line drawn alone where the page puts it.
    const auto expected = draw([&](HDC dc) {
        SetTextColor(dc, PALETTEINDEX(0xE2));
        SetBkMode(dc, TRANSPARENT);
        RECT lower{page.left, (page.top + page.bottom) / 2, page.right, page.bottom};
        DrawText(dc, "There are currently no Reef Rulers.", -1, &lower, DT_CENTER | DT_WORDBREAK);
    });
    EXPECT_NE(std::count(empty.begin(), empty.end(), 0xE2), 0);
    EXPECT_EQ(empty, expected);
    LoadRulers();
    SetRuler(1, 0, "Ann", 700);
    SaveRulers();
    DisposeRulers();
    const auto one = draw([&](HDC dc) { PrintRuler(dc, 1, page); });
    EXPECT_EQ(std::count(one.begin(), one.end(), 0xE2), 0);
}

TEST_F(Games, NamesEndAtFifteenCharactersWhateverTheFileHolds) {
    std::vector<uint8_t> file(kRulerFileSize, 'A');  // no NUL anywhere
    std::ofstream(dir / "user" / "RULE.LST", std::ios::binary).write(reinterpret_cast<const char*>(file.data()), 600);
    LoadRulers();
    EXPECT_EQ(RulerName(0, 0), std::string(15, 'A'));
    // A short file reads as far as it goes; the rest is free.
    std::ofstream(dir / "user" / "RULE.LST", std::ios::binary | std::ios::trunc).write("Ann\0", 4);
    LoadRulers();
    EXPECT_EQ(RulerName(0, 0), "Ann");
    EXPECT_EQ(RulerScore(0, 0), 0u);
    EXPECT_EQ(RulerName(2, 9), "");
}

TEST_F(Games, GetRankRows) {
    struct Row {
        uint32_t score, scale;
        int rank;
    } rows[] = {{0, 500, 9},     {500, 500, 9},     {501, 500, 8},        {2000, 500, 8},
                {2001, 500, 7},  {50000, 500, 0},   {50001, 500, 0},      {0xFFFFFFFFu, 500, 0},
                {0xFFFFFFFFu, 5000, 0}, {8000, 2000, 8}, {4500000, 5000, 0}, {45000, 5000, 7}};
    for (const Row& r : rows) EXPECT_EQ(GetRank(r.score, r.scale), r.rank) << r.score << " on " << r.scale;
}

// A clock that really waits the time asked: two processes retrying a busy
// file give each other the program's whole five seconds, even on a loaded
// machine where the one holding the file may wait long for its turn.
struct SleepingBackend : detail::Backend {
    uint64_t now = 0;
    uint64_t nowUs() override { return now; }
    void waitUntil(uint64_t untilUs) override {
        if (untilUs > now) ::usleep(static_cast<useconds_t>(untilUs - now));
        now = std::max(now, untilUs);
    }
    bool pollEvent(host::Event&) override { return false; }
    host::Screen scr;
    host::Screen& screen() override { return scr; }
    void present() override {}
};

// Two programs entering scores at once both keep theirs: each takes the file
// under its lock, re-reads it and writes it back whole.
TEST_F(Games, TwoProgramsEnteringScoresKeepBoth) {
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            static SleepingBackend sleeping;
            detail::setBackend(&sleeping);
            char c;
            if (read(go[0], &c, 1) != 1) _exit(3);
            for (int i = 0; i < 4; ++i) {
                LoadRulers();
                Add_N_Save(static_cast<uint32_t>(100 * (p + 1) + i), 0, (p ? "B" : "A") + std::to_string(i));
                DisposeRulers();
            }
            _exit(0);
        }
        children.push_back(child);
    }
    ASSERT_EQ(write(go[1], "xx", 2), 2);
    for (pid_t c : children) {
        int status = 0;
        waitpid(c, &status, 0);
        EXPECT_EQ(status, 0);
    }
    close(go[0]), close(go[1]);
    std::set<std::string> names;
    for (const auto& [name, score] : Listed(0)) names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"A0", "A1", "A2", "A3", "B0", "B1", "B2", "B3"}));
}

// A file another program holds is retried ten times, 500 ms apart, and the
// score is given up.
TEST_F(Games, ABusyFileIsRetriedForFiveSeconds) {
    LoadRulers();
    SaveRulers();
    OFSTRUCT of;
    const HFILE held = OpenFile("RULE.LST", &of, OF_READWRITE | OF_SHARE_DENY_WRITE);
    ASSERT_NE(held, HFILE_ERROR);
    const DWORD before = GetTickCount();
    Add_N_Save(77, 0, "Lost");
    EXPECT_EQ(GetTickCount() - before, 5000u);
    _lclose(held);
    EXPECT_TRUE(Listed(0).empty());
}

TEST_F(Games, ChallengeDrawsOneFishFromEachQuarter) {
    for (int count = 1; count <= 12; ++count) {
        for (unsigned seed = 1; seed <= 20; ++seed) {
            crt::srand(seed);
            const auto drawn = ChallengeDraw(count);
            std::set<int> distinct;
            for (int e : drawn) {
                EXPECT_GE(e, 1) << count;
                EXPECT_LE(e, count) << count;
                distinct.insert(e);
            }
            if (count >= 4) {
                EXPECT_EQ(distinct.size(), 4u) << count << " seed " << seed;
            }
        }
    }
}

TEST_F(Games, TextsOfTheStatusBar) {
    struct Commas {
        int64_t v;
        const char* text;
    } commas[] = {{0, "0"}, {999, "999"}, {5000, "5,000"}, {123456, "123,456"}, {1234567, "1,234,567"}};
    for (const Commas& c : commas) EXPECT_EQ(AddCommas(c.v), c.text);
    struct Score {
        int32_t v;
        const char* text;
    } scores[] = {{3, "0"}, {103, "100"}, {1203, "1,200"}, {13, "13"}, {30, "30"}, {5000, "5,000"}};
    for (const Score& s : scores) EXPECT_EQ(ScoreText(s.v), s.text);
    EXPECT_EQ(InsertStrings("^0 That ^1 was delicious!", "Yum!", "Snail"), "Yum! That Snail was delicious!");
    EXPECT_EQ(InsertStrings("a^xb^", "S", "T"), "aSb");
    EXPECT_EQ(TargetMessage(5000), "You need to get 5,000 points to make it to the next fish.  Good Luck!");
}

TEST_F(Games, EveryRowOfTheEatingTable) {
    struct Row {
        int code, sound, score, health, energy, message;
        bool good;
    } rows[] = {
        {1, 311, 1000, 0, 0, 1372, true},    {2, 301, 0, 0, 0, 1344, false},     {3, 301, 0, 0, 0, 1345, false},
        {4, 304, -250, 0, 0, 1346, false},   {5, 304, -500, -200, 0, 1347, false}, {6, 304, -1000, -400, 0, 1348, false},
        {7, 304, -2000, -600, 0, 1349, false}, {8, 304, -300, 0, 0, 1350, false}, {9, 301, 0, 0, 0, 1351, false},
        {10, 301, 0, 0, 0, 1352, false},     {11, 311, 500, 0, 300, 1353, true}, {12, 0, 0, 0, 0, 1354, false},
        {15, 304, -500, 0, 300, 1357, false}, {16, 304, -1000, 0, 0, 1358, false}, {17, 304, -2000, -200, 0, 1359, false},
        {20, 0, 0, 0, 0, 1362, false},       {25, 304, -250, -200, 0, 1367, false}, {26, 304, -500, -200, 0, 1368, false},
        {27, 304, -1000, -200, 0, 1369, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        const MealRow m = MealOf(r.code);
        EXPECT_EQ(m.sound, r.sound);
        EXPECT_EQ(m.score, r.score);
        EXPECT_EQ(m.health, r.health);
        EXPECT_EQ(m.energy, r.energy);
        EXPECT_EQ(m.message, r.message);
        EXPECT_EQ(m.good, r.good);
        for (bool verbose_ : {true, false}) {
            verbose = verbose_;
            game.score = 600;
            fish[0].health = 5000;
            fish[0].energy = 5000;
            const std::string text = EatMeal(r.code, 21);
            EXPECT_EQ(game.score, std::max(0, 600 + r.score));  // never below 0
            EXPECT_EQ(fish[0].health, 5000 + r.health);
            EXPECT_EQ(fish[0].energy, 5000 + r.energy);
            if (verbose) {
                EXPECT_NE(text, "");
                if (r.code != 9) {
                    EXPECT_NE(text.find("Snail"), std::string::npos) << text;
                }
            } else {
                EXPECT_EQ(text, "");
            }
        }
    }
    // A bad meal's exclamation is one of 1302-1321, "Oh, my!" to "Phooey!".
    char first[32] = "", last[32] = "";
    LoadString(hInst, 1302, first, sizeof first);
    LoadString(hInst, 1321, last, sizeof last);
    EXPECT_STREQ(first, "Oh, my!");
    EXPECT_STREQ(last, "Phooey!");
}

// The tick's increment and a pending meal, the floor and the target's cap.
TEST_F(Games, TheScoreStaysBetweenZeroAndTheTarget) {
    fish[0] = FISH_DATA{};
    fish[0].status = kPlayer;
    fish[0].energy = 9990;  // 30 energy units
    fish[0].health = 7980;  // 30 health units: (30 + 30) / 16 = 3 a tick
    game.score = 100;
    game.nextscore = 5000;
    DrawStatusBar(HDC{}, false);
    EXPECT_EQ(game.score, 103);
    fish[0].status = kPlayer | kHiding;  // a hidden fish scores nothing
    DrawStatusBar(HDC{}, false);
    EXPECT_EQ(game.score, 103);
    last_food = 107;  // a deadly meal: -2000
    last_kind = 21;
    verbose = false;
    DrawStatusBar(HDC{}, false);
    EXPECT_EQ(game.score, 0);
    EXPECT_EQ(last_food, 0);
    game.score = 4999;
    fish[0].status = kPlayer;
    DrawStatusBar(HDC{}, false);
    EXPECT_EQ(game.score, 5000);
}

TEST_F(Games, CreateAFishBudgetAndShapes) {
    // Every size and ability is open at the start (100 points).
    EXPECT_EQ(DesignCost(0, 0, 1, 1, 1), 100);
    EXPECT_EQ(SizesWithin(0, 0, 0, kBudget), 3);
    EXPECT_EQ(AbilitiesWithin(0, 0, 0, kBudget), 5);
    // Large (800) leaves Poisonous (another 800) out of reach.
    EXPECT_EQ(AbilitiesWithin(2, 0, 0, kBudget), 4);
    // A page to the right with 100 points left moves the slider by 2.
    EXPECT_EQ(ScrollStep(SB_PAGERIGHT, 0, 1, 1400, kBudget), 3);
    struct Step {
        UINT code;
        int thumb, old, next;
    } steps[] = {{SB_LINELEFT, 0, 1, 1}, {SB_LINERIGHT, 0, 5, 6}, {SB_PAGELEFT, 0, 5, 2}, {SB_PAGERIGHT, 0, 10, 11},
                 {SB_THUMBPOSITION, 7, 2, 7}, {SB_TOP, 0, 9, 1}, {SB_BOTTOM, 0, 1, 11}};
    for (const Step& s : steps) EXPECT_EQ(ScrollStep(static_cast<int>(s.code), s.thumb, s.old, 100, kBudget), s.next);
    struct Shape {
        int s, e, a, shape;
    } shapes[] = {{1, 3, 3, 4}, {3, 3, 1, 5}, {3, 1, 3, 6}, {5, 1, 2, 1}, {1, 2, 5, 0}, {1, 5, 2, 2}, {2, 2, 2, 3}, {0, 0, 0, 3}};
    for (const Shape& s : shapes) EXPECT_EQ(ChooseFishShape(s.s, s.e, s.a), s.shape) << s.s << s.e << s.a;
}

// The Create-A-Fish dialog itself: a size or ability the points cannot pay
// for is not taken (the list keeps its choice), and a slider stops where the
// points run out.
TEST_F(Games, CreateAFishDialogRefusesWhatThePointsCannotPay) {
    constexpr int kSize = 1037, kAbility = 1038, kSpeed = 1036, kAgility = 1045, kRemaining = 1019;
    HWND d = CreateDialogParam(hInst, MAKEINTRESOURCE(122), HWND{}, CREATE, 0);
    ASSERT_TRUE(d);
    EXPECT_EQ(GetDlgItemInt(d, kRemaining, nullptr, FALSE), 1400u);
    struct Step {
        bool slider;
        int id, value, shown;  // a list's new choice, or a slider's SB_ code
        unsigned remaining;
    } steps[] = {
        {false, kSize, 2, 2, 700},                  // Large
        {false, kAbility, kPoisonous, 0, 700},      // 800 more: refused
        {false, kAbility, 3, 3, 100},
        {true, kSpeed, SB_BOTTOM, 3, 0},            // two steps are all 100 points pay
        {true, kSpeed, SB_LINERIGHT, 3, 0},         // none left
        {false, kSize, 1, 1, 400},                  // a smaller size is always taken
        {true, kAgility, SB_PAGERIGHT, 4, 250},
        {true, kAgility, SB_THUMBPOSITION, 9, 0},   // asked for 11: five steps paid
        {false, kSize, 2, 1, 0},                    // Large again: refused
        {true, kAgility, SB_LINELEFT, 8, 50},
    };
    for (const Step& s : steps) {
        HWND control = GetDlgItem(d, s.id);
        if (s.slider) {
            SendMessage(d, WM_HSCROLL, static_cast<WPARAM>(s.value),
                        MAKELONG(static_cast<WORD>(s.value == SB_THUMBPOSITION ? 11 : 0), control.value));
            EXPECT_EQ(GetScrollPos(control, SB_CTL), s.shown) << s.id << " " << s.value;
        } else {
            SendMessage(control, CB_SETCURSEL, static_cast<WPARAM>(s.value), 0);
            SendMessage(d, WM_COMMAND, static_cast<WPARAM>(s.id), MAKELONG(control.value, CBN_SELCHANGE));
            EXPECT_EQ(SendMessage(control, CB_GETCURSEL, 0, 0), s.shown) << s.id << " " << s.value;
        }
        EXPECT_EQ(GetDlgItemInt(d, kRemaining, nullptr, FALSE), s.remaining) << s.id << " " << s.value;
    }
    SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    DestroyWindow(d);
}

TEST_F(Games, ThePrototypeTableWithPoisonous) {
    const std::vector<uint16_t> table = PrototypeTable();
    ASSERT_EQ(table.size(), 48u);
    EXPECT_EQ(PrototypeOf(table, 3, 0, false, 1), 10);
    EXPECT_EQ(PrototypeOf(table, 3, 0, false, 2), 65);
    EXPECT_EQ(PrototypeOf(table, 3, 0, true, 1), 52);  // row shape + 1
    EXPECT_EQ(PrototypeOf(table, 6, 2, true, 2), 20);
    EXPECT_EQ(PrototypeOf(table, 0, 1, false, 2), 5);
}

TEST_F(Games, RecolouringMovesEachColourToItsColumn) {
    tools::reefres::PictureSpec p;
    p.width = 4, p.height = 2, p.transparent = -1;
    p.pixels = {10, 11, 12, 99, 12, 10, 0, 11};
    auto list = IMAGE_LIST::Read(tools::reefres::WriteImageList({p}));
    ASSERT_TRUE(list);
    const std::vector<std::vector<uint8_t>> colours{{10, 11, 12}, {20, 21, 22}, {30, 31, 32}, {40, 41, 42}, {50, 51, 52}};
    RecolourImages(*list, colours, 0, 3);
    const uint8_t* r0 = list->row(0, 0) + 4;
    const uint8_t* r1 = list->row(0, 1) + 4;
    EXPECT_EQ(std::vector<uint8_t>(r0, r0 + 4), (std::vector<uint8_t>{40, 41, 42, 99}));
    EXPECT_EQ(std::vector<uint8_t>(r1, r1 + 4), (std::vector<uint8_t>{42, 40, 0, 41}));
    RecolourImages(*list, colours, 3, 1);
    EXPECT_EQ(list->row(0, 0)[4], 20);
}

TEST_F(Games, AttractRecordsAreCheckedAndOutOfRangeCastsLeftOut) {
    std::vector<CastRec> cast;
    auto words = [](std::vector<int> w) {
        std::vector<uint8_t> b(2 * w.size());
        for (size_t i = 0; i < w.size(); ++i) putLe16(b.data() + 2 * i, static_cast<uint16_t>(w[i]));
        return b;
    };
    ASSERT_TRUE(ReadCastList(words({3, 1, 5, 0, 0, 200, 5, 0, 0, 2, 90, 0, 1}), cast));
    ASSERT_EQ(cast.size(), 1u);  // id 200 and picture set 90 are out of range
    EXPECT_EQ(cast[0].resid, 5);
    EXPECT_FALSE(ReadCastList(words({2, 1, 5, 0, 0}), cast));  // short
    std::vector<ScoreRec> frames;
    ASSERT_TRUE(ReadScoreList(words({2, 1, -5, 7, 2, 9, 9}), frames));
    EXPECT_EQ(frames[0].x, -5);
    EXPECT_FALSE(ReadScoreList(words({3, 1, 2, 3}), frames));
    EXPECT_FALSE(ReadScoreList(words({0}), frames));
}

TEST_F(Games, BalloonPlacement) {
    struct Row {
        POINT p;
        int w, h;
        RECT balloon;
        int icon;
        POINT iconAt;
    } rows[] = {
        {{100, 100}, 80, 20, {102, 66, 202, 96}, 143, {100, 92}},
        {{480, 100}, 80, 20, {411, 66, 511, 96}, 145, {472, 92}},   // far past the right edge
        {{415, 100}, 80, 20, {411, 66, 511, 96}, 143, {415, 92}},   // just past it
        {{100, 20}, 80, 20, {102, 20, 202, 50}, 144, {100, 20}},    // hangs below the point
        {{480, 20}, 80, 20, {411, 20, 511, 50}, 144, {472, 20}},
        {{100, 330}, 80, 20, {102, 282, 202, 312}, 143, {100, 308}},  // below the play area
    };
    for (const Row& r : rows) {
        const BalloonPlace b = PlaceBalloon(r.p, r.w, r.h);
        SCOPED_TRACE(testing::Message() << r.p.x << "," << r.p.y);
        EXPECT_EQ(b.balloon.left, r.balloon.left);
        EXPECT_EQ(b.balloon.top, r.balloon.top);
        EXPECT_EQ(b.balloon.right, r.balloon.right);
        EXPECT_EQ(b.balloon.bottom, r.balloon.bottom);
        EXPECT_EQ(b.icon, r.icon);
        EXPECT_EQ(b.iconAt.x, r.iconAt.x);
        EXPECT_EQ(b.iconAt.y, r.iconAt.y);
    }
}

TEST_F(Games, ActivityTexts) {
    for (auto& f : fish) f = FISH_DATA{};
    fish[6].kind = kAlgae;
    fish[7].kind = 5;
    struct Row {
        int kind;
        uint32_t status;
        uint16_t target;
        std::string text;
    } rows[] = {
        {3, kEatWhole, 6, "Eating some Algae"},
        {3, kBite | kAtSpot, 6, "Eating some Algae"},
        {3, kFleeing, 7, "Fleeing from a Whitemouth Moray Eel"},
        {3, kPursuing, kNone, "Pursuing a"},
        {kLureFish, kSpecial, 7, "Luring prey"},
        {3, kSpecial, 7, "Using its special ability against a"},
        {3, kHiding, 7, "Hiding"},
        {3, kHangOut, 7, ""},
        {3, kHiding | kFleeing, 7, ""},
    };
    for (const Row& r : rows) {
        fish[5].kind = static_cast<uint16_t>(r.kind);
        fish[5].status = r.status;
        fish[5].target = r.target;
        EXPECT_EQ(ActivityText(5), r.text) << std::hex << r.status;
    }
    EXPECT_EQ(ActivityText(0), "This is your fish");
    // The created fish goes by its own name, also as a target.
    game.gamType = 3;
    std::strcpy(game.cafName.data(), "Zippy");
    fish[5].kind = 3, fish[5].status = kPursuing, fish[5].target = 0;
    std::string name, activity;
    MakeFishStringer(0, name, activity);
    EXPECT_EQ(name, "Zippy");
    MakeFishStringer(5, name, activity);
    EXPECT_EQ(activity, "Pursuing a Zippy");
    EXPECT_EQ(fish[5].status, kPursuing);  // the creature is left as it was
}

TEST_F(Games, InfoSpotsAreCheckedWhole) {
    auto words = [](std::vector<int> w) {
        std::vector<uint8_t> b(2 * w.size());
        for (size_t i = 0; i < w.size(); ++i) putLe16(b.data() + 2 * i, static_cast<uint16_t>(w[i]));
        return b;
    };
    const auto rects = words({0, 0, 10, 10, 20, 20, 30, 30, 50, 50, 60, 60});
    InfoSpots spots;
    ASSERT_TRUE(ReadInfoSpots(rects, words({2, 0, 2, 3}), words({4, 22}), spots));
    EXPECT_EQ(spots.grouprects[0].right, 30);
    infoSpots = spots;
    EXPECT_EQ(CheckBackLocs({5, 5}), 0);
    EXPECT_EQ(CheckBackLocs({15, 15}), -1);  // inside the union, in neither rectangle
    EXPECT_EQ(CheckBackLocs({55, 55}), 1);
    EXPECT_EQ(GetKind(1), 22);
    ReleaseReefInfo();
    EXPECT_FALSE(ReadInfoSpots(rects, words({2, 0, 2, 4}), words({4, 22}), spots));  // group past the rectangles
    EXPECT_FALSE(ReadInfoSpots(rects, words({21}), words({}), spots));                // more than 20 spots
    EXPECT_FALSE(ReadInfoSpots(rects, words({2, 0, 2, 3}), words({4}), spots));       // a spot without its kind
    EXPECT_FALSE(ReadInfoSpots(rects, words({2, 2, 0, 3}), words({4, 22}), spots));   // a group backwards
}

}  // namespace
}  // namespace reef
