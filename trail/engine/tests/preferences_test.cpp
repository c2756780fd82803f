// Preferences: the settings file, the password rules and the Management
// actions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/win16/windows.h"
#include "trail/engine/preferences.h"

using namespace trail;
namespace fs = std::filesystem;

namespace {

struct PreferencesTest : ::testing::Test {
    fs::path base;
    void SetUp() override {
        win16::resetForTest();
        base = fs::temp_directory_path() / ("tavprefs_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base);
        fs::create_directories(base / "data");
        fs::create_directories(base / "user");
        win16::setFileRoots((base / "data").string(), (base / "user").string());
        win16::setProgramDirectory("TAVIK");
    }
    void TearDown() override {
        win16::resetForTest();
        fs::remove_all(base);
    }
    void putIni(const std::string& text) { std::ofstream(base / "user" / "tavik.ini", std::ios::binary) << text; }
    std::string ini() {
        std::ifstream f(base / "user" / "tavik.ini", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
};

}  // namespace

TEST_F(PreferencesTest, FirstStartWritesEveryKeyAndOnlyAHashOfTheDefaultPassword) {
    Preferences prefs;
    std::string text = ini();
    EXPECT_NE(text.find("Entries=-1"), std::string::npos) << text;
    EXPECT_EQ(text.find("Name0"), std::string::npos);
    EXPECT_NE(text.find("Allow card game=1"), std::string::npos);
    EXPECT_NE(text.find("Clue=The wagon master's name"), std::string::npos);
    EXPECT_NE(text.find("Password=$argon2"), std::string::npos);
    EXPECT_EQ(text.find("TULV"), std::string::npos);
    // Case of letters does not count; a wrong password keeps management off.
    EXPECT_FALSE(prefs.enableManagement("tulx"));
    EXPECT_EQ(prefs.managementEnabled, 0);
    EXPECT_TRUE(prefs.enableManagement("tulv"));
    EXPECT_EQ(prefs.managementEnabled, 1);
    prefs.disableManagement();
    EXPECT_EQ(prefs.managementEnabled, 0);
    // A second start reads the hash back and still knows the password.
    Preferences again;
    EXPECT_EQ(again.passwordHash(), prefs.passwordHash());
    EXPECT_TRUE(again.passwordMatches("TuLv"));
}

TEST_F(PreferencesTest, ClearPasswordOfAnOlderFileIsAcceptedAndReplacedByItsHash) {
    putIni("[Game Configuration]\r\nPassword=Kiwi\r\nClue=a green bird\r\n");
    Preferences prefs;
    EXPECT_TRUE(prefs.passwordMatches("KIWI"));
    EXPECT_FALSE(prefs.passwordMatches("tulv"));
    std::string text = ini();
    EXPECT_EQ(text.find("Kiwi"), std::string::npos) << text;
    EXPECT_NE(text.find("Clue=a green bird"), std::string::npos);
    Preferences again;
    EXPECT_TRUE(again.passwordMatches("kiwi"));

}

// The fixture holds a hash of "PRAIRIE" made by libsodium's crypto_pwhash_str
// at 3 passes and 16 MiB, where ours are 2 passes and 64 MiB.
std::string otherCostsFixture() {
    std::ifstream f(std::string(CLASSICS_TEST_DIR) + "/fixtures/tavik_other_costs.ini", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

std::string passwordLine(const std::string& ini) {
    size_t at = ini.find("Password=");
    return at == std::string::npos ? std::string() : ini.substr(at, ini.find('\r', at) - at);
}

TEST_F(PreferencesTest, HashOfOtherCostsIsCheckedAndRenewedWithOursAfterASuccess) {
    const std::string fixture = otherCostsFixture();
    ASSERT_NE(passwordLine(fixture).find("$m=16384,t=3,p=1$"), std::string::npos);
    putIni(fixture);
    Preferences prefs;
    EXPECT_EQ(ini(), fixture);  // the start's save keeps the hash as it is
    // Wrong passwords, the default among them, leave the file byte for byte.
    for (const char* wrong : {"tulv", "prairi", "wrong", ""}) {
        EXPECT_FALSE(prefs.enableManagement(wrong)) << wrong;
        EXPECT_EQ(ini(), fixture) << wrong;
    }
    EXPECT_EQ(prefs.managementEnabled, 0);
    EXPECT_TRUE(prefs.enableManagement("prairie"));
    EXPECT_EQ(prefs.managementEnabled, 1);
    // Now the file holds a hash with our costs and nothing else changed.
    std::string renewed = ini();
    EXPECT_NE(passwordLine(renewed).find("$m=16384,t=4,p=1$"), std::string::npos) << renewed;
    std::string rest = renewed;
    rest.replace(rest.find(passwordLine(renewed)), passwordLine(renewed).size(), passwordLine(fixture));
    EXPECT_EQ(rest, fixture);
    Preferences again;
    EXPECT_TRUE(again.passwordMatches("Prairie"));
    EXPECT_FALSE(again.passwordMatches("tulv"));
    EXPECT_EQ(ini(), renewed);
}

// A stored value that is neither a hash we can check nor a clear password of
// an older file: no password opens Management, and nothing writes over it.
TEST_F(PreferencesTest, UnreadableStoredPasswordKeepsManagementLockedAndTheFileUnchanged) {
    const std::string fixture = otherCostsFixture();
    const std::string good = passwordLine(fixture);
    const std::string damaged[] = {
        good.substr(0, good.size() - 20),                               // cut short
        "Password=$argon2id$v=19$m=65536,t=999999,p=1$c29tZXNhbHQ$aGFzaA",  // costs of hours
        "Password=$argon2id$v=19$m=16384,t=3,p=1$not a salt$not a hash",
        "Password=longer than any clear password",
    };
    for (const std::string& line : damaged) {
        SCOPED_TRACE(line);
        std::string file = fixture;
        file.replace(file.find(good), good.size(), line);
        putIni(file);
        Preferences prefs;
        EXPECT_EQ(ini(), file);
        for (const char* typed : {"tulv", "prairie", ""}) EXPECT_FALSE(prefs.enableManagement(typed)) << typed;
        EXPECT_FALSE(prefs.changePassword("tulv", "kiwi", "bird"));
        EXPECT_EQ(prefs.managementEnabled, 0);
        prefs.save();
        EXPECT_EQ(ini(), file);
    }
}

TEST_F(PreferencesTest, ChangePasswordNeedsTheOldOneAndKeepsNineCharacters) {
    Preferences prefs;
    EXPECT_FALSE(prefs.changePassword("wrong", "Kiwi", "bird"));
    EXPECT_TRUE(prefs.passwordMatches("tulv"));
    EXPECT_TRUE(prefs.changePassword("tulv", "Kiwi", "bird"));
    EXPECT_TRUE(prefs.passwordMatches("KIWI"));
    EXPECT_TRUE(prefs.passwordMatches("kiwi"));
    EXPECT_FALSE(prefs.passwordMatches("tulv"));
    EXPECT_EQ(ini().find("Kiwi"), std::string::npos);
    EXPECT_NE(ini().find("Clue=bird"), std::string::npos);

    // Ten characters are stored as nine; typing the ten again succeeds.
    ASSERT_TRUE(prefs.changePassword("kiwi", "abcdefghij", std::string(30, 'h')));
    EXPECT_STREQ(prefs.hint, std::string(24, 'h').c_str());
    Preferences again;
    EXPECT_TRUE(again.passwordMatches("ABCDEFGHIJ"));
    EXPECT_TRUE(again.passwordMatches("abcdefghi"));
    EXPECT_FALSE(again.passwordMatches("abcdefgh"));
    // Only letters lose their case.
    EXPECT_EQ(normalPassword("a1-z{"), "A1-Z{");
}

TEST_F(PreferencesTest, SetPreferencesSavesPermissionsAndStartsOrStopsMusic) {
    Preferences prefs;
    int plays = 0, stops = 0;
    prefs.setHooks({[&] { ++plays; }, [&] { ++stops; }});
    PreferencesChoices c = prefs.currentChoices(false);
    EXPECT_TRUE(c.music && c.voice && !c.metric);
    c.music = false;
    c.voice = false;
    c.metric = true;
    prefs.balloonsSwitch = 0;
    prefs.applyChoices(c, false);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(prefs.balloonsSwitch, 1);  // voice off never leaves text without balloons
    std::string text = ini();
    EXPECT_NE(text.find("Allow music=0"), std::string::npos) << text;
    EXPECT_NE(text.find("Allow voice=0"), std::string::npos);
    EXPECT_NE(text.find("Metric units=1"), std::string::npos);
    EXPECT_EQ(text.find("TULV"), std::string::npos);

    // The speech-less edition never allows voice; music back on plays.
    c = prefs.currentChoices(true);
    EXPECT_FALSE(c.voice);
    c.music = true;
    c.voice = true;
    prefs.applyChoices(c, true);
    EXPECT_EQ(prefs.allowVoice, 0);
    EXPECT_EQ(plays, 1);

    // The player's switches only turn where the management allows.
    prefs.toggleSpeech();
    EXPECT_EQ(prefs.speechSwitch, 1);
    prefs.toggleMusic();
    EXPECT_EQ(prefs.musicSwitch, 0);
    EXPECT_EQ(stops, 2);
    EXPECT_FALSE(prefs.musicOn());
    prefs.toggleSoundEffects();
    EXPECT_FALSE(prefs.soundOn());
    prefs.toggleBalloons();
    EXPECT_EQ(prefs.balloonsSwitch, 0);
}

TEST_F(PreferencesTest, HighScoreListReading) {
    struct Case {
        const char* file;
        int result;
        int count;
        int32_t score0;
    };
    const Case cases[] = {
        // More than ten entries are read as ten.
        {"[High Score List]\nEntries=25\n"
         "Name0=A\nScore0=-2147483648\nName1=B\nName2=C\nName3=D\nName4=E\n"
         "Name5=F\nName6=G\nName7=H\nName8=I\nName9=J\nName10=K\n",
         1, 10, INT32_MIN},
        // An empty name ends the list and the count says what was read.
        {"[High Score List]\nEntries=5\nName0=Ann\nScore0=4294967295\nName1=Bo\nName2=\n", 0, 2, INT32_MAX},
        {"[High Score List]\nEntries=1\nName0=Ann\nScore0=lots\n", 1, 1, 0},
        {"[High Score List]\nEntries=-7\nName0=Ann\n", 1, -1, 0},
        {"", 1, -1, 0},
    };
    for (const Case& c : cases) {
        putIni(c.file);
        Preferences prefs{Preferences::DefaultsOnly{}};
        EXPECT_EQ(prefs.load(), c.result) << c.file;
        EXPECT_EQ(prefs.highScoreCount, c.count) << c.file;
        if (c.count > 0) {
            EXPECT_EQ(prefs.highScores[0].score, c.score0) << c.file;
        }
    }
    putIni("[High Score List]\nEntries=2\nName0=" + std::string(30, 'n') + "\nDate0=" + std::string(40, 'd') +
           "\n");
    Preferences prefs{Preferences::DefaultsOnly{}};
    EXPECT_EQ(prefs.load(), 1);
    EXPECT_EQ(std::string(prefs.highScores[0].name), std::string(19, 'n'));
    EXPECT_EQ(std::string(prefs.highScores[0].date), std::string(24, 'd'));
    EXPECT_STREQ(prefs.highScores[1].name, "error");  // a missing name is not the end
    EXPECT_EQ(prefs.highScores[1].score, 0);
}
