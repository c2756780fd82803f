// The settings file and the hi-score list in "FRIMBLE.INI".
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "math/config.h"
#include "platform/win16/windows.h"

namespace frimble {
namespace {

namespace fs = std::filesystem;

// Gives each test its own empty data and user directories and points the platform layer's file
// roots at them, so the settings file read and written is the test's own.
struct ConfigTest : ::testing::Test {
    fs::path base;
    void SetUp() override {
        win16::resetForTest();
        // The process id and test name keep tests running at the same time out of each other's
        // directories.
        base = fs::temp_directory_path() /
               ("frimini_" + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base);
        fs::create_directories(base / "data");
        fs::create_directories(base / "user");
        win16::setFileRoots((base / "data").string(), (base / "user").string());
        win16::setProgramDirectory("FRIMBLE");
    }
    void TearDown() override {
        win16::resetForTest();
        fs::remove_all(base);
    }
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // a CConfig reads it. Earlier contents are replaced.
    void putIni(const std::string& text) { std::ofstream(base / "user" / "FRIMBLE.INI", std::ios::binary) << text; }
};

TEST_F(ConfigTest, HiScoresOrderTiesAndAFullList) {
    CConfig config;
    EXPECT_EQ(config.hiScores.count, 0);
    {
        CHiScore hs(config);
        EXPECT_EQ(hs.FindSlot(0), -1);
        EXPECT_EQ(hs.FindSlot(-5), -1);
        EXPECT_EQ(hs.Insert(100, "Ann"), 0);
        EXPECT_EQ(hs.Insert(100, "Bob"), 1);  // a tie goes below
        EXPECT_EQ(hs.Insert(300, ""), 0);     // a blank name
        // Scores 50 down to 44 fill places 3 to 9, bringing the list to its limit of ten.
        for (int i = 0; i < 7; ++i) hs.Insert(50 - i, "Filler");
        EXPECT_EQ(hs.list().count, 10);
        EXPECT_EQ(hs.FindSlot(44), -1);  // equal to the tenth
        // 45 goes below the equal score at place 8 and pushes the 44 out of place 9.
        EXPECT_EQ(hs.Insert(45, "Late"), 9);
        EXPECT_EQ(hs.list().entries[9].score, 45);
    }
    // Written to the file as it goes, and read back in order.
    CConfig again;
    ASSERT_EQ(again.hiScores.count, 10);
    EXPECT_STREQ(again.hiScores.entries[0].name.data(), "The Unknown Hero");
    EXPECT_EQ(again.hiScores.entries[0].score, 300);
    EXPECT_STREQ(again.hiScores.entries[1].name.data(), "Ann");
    EXPECT_STREQ(again.hiScores.entries[2].name.data(), "Bob");
    EXPECT_EQ(again.hiScores.entries[9].score, 45);
    // Clearing deletes the section.
    again.ClearHiScores();
    // Reading again takes the count from the file, not from what ClearHiScores left in memory.
    again.ReadHiScores();
    EXPECT_EQ(again.hiScores.count, 0);
}

TEST_F(ConfigTest, CountsAndGradesOutsideTheirRanges) {
    struct Case {
        const char* ini;
        int count;
        int grade;
    };
    // An entry count is held to 0 through 10, even when fewer entries are present. Grade 690 is
    // kept, while 305, 700 and 90 give 300, the same as no setting.
    const Case cases[] = {
        {"[High Scores]\nnumentries=25\nhscore0=5\n", 10, 300},
        {"[High Scores]\nnumentries=-3\n", 0, 300},
        {"[High Scores]\nnumentries=2\nhsname0=Al\nhscore0=9\n[Game Configuration]\nGradeLevel=690\n", 2, 690},
        {"[Game Configuration]\nGradeLevel=305\n", 0, 300},
        {"[Game Configuration]\nGradeLevel=700\n", 0, 300},
        {"[Game Configuration]\nGradeLevel=90\n", 0, 300},
    };
    for (const Case& c : cases) {
        putIni(c.ini);
        CConfig config;
        EXPECT_EQ(config.hiScores.count, c.count) << c.ini;
        EXPECT_EQ(config.gradeLevel, c.grade) << c.ini;
        // The free function must agree with the grade CConfig loads.
        EXPECT_EQ(ReadGradeSetting(), c.grade) << c.ini;
    }
    putIni("[High Scores]\nnumentries=2\nhsname0=Al\nhscore0=9\n");
    CConfig config;
    // The count promises two entries but only the first has keys, so the second gets the default
    // name and a score of 0.
    EXPECT_STREQ(config.hiScores.entries[1].name.data(), "The Unknown Hero");
    EXPECT_EQ(config.hiScores.entries[1].score, 0);
}

}  // namespace
}  // namespace frimble
