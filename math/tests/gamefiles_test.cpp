// Saved games through the file dialogs: a game loaded, saved under another
// name and ended into the heroes' list; refused files that change nothing;
// a full disk and a failed write that keep the old file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "math/config.h"
#include "math/gamerecord.h"
#include "math/scenes.h"
#include "math/tests/frimble_run.h"
#include "math/tests/script.h"
#include "platform/host/testing/golden.h"

namespace {

using frimble::CFrimGame;
using frimble::program;
using frimble_test::FrimbleRun;
using frimble_test::kGolden;
using frimble_test::key;
using frimble_test::kTitleUp;
using frimble_test::openGame;
using frimble_test::saveAs;
using frimble_test::type;


// A game in level 2 with answers and points, as a file image.
frimble::SavedGameImage levelTwo() {
    // The product name is set before SaveImage, because the tests build this image before they
    // first run the program.
    frimble::SetSavedGameProduct("Frimble Trouble Math");
    CFrimGame g;
    g.Reset(300);
    std::strcpy(g.name.data(), "Ada");
    g.sceneType = frimble::kSceneLevel;
    g.sceneId = 2000;
    g.level = g.highestLevel = 2;
    g.score = 1234;
    g.gameStarted = 1;
    // The counts differ from slot to slot, so a shifted slot shows. No slot has more right answers
    // than tries: 7 of 10, 4 of 4, 2 of 3, 1 of 2, 0 of 1.
    g.tries = {10, 4, 3, 2, 1};
    g.right = {7, 4, 2, 1, 0};
    return frimble::SaveImage(g, 0);
}

struct GameFiles : FrimbleRun {
    void put(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a script opens it. Binary mode keeps its size exact.
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    // Built from the iterator range, so zero bytes inside the image do not end the string.
    static std::string str(const frimble::SavedGameImage& image) { return std::string(image.begin(), image.end()); }
};

TEST_F(GameFiles, LoadSaveAsAndEndIntoTheHeroes) {
    put("START.GAM", str(levelTwo()));
    const std::string script = kTitleUp + openGame("start.gam") + key("Alt+F") + key("R") + "shot " +
                               path("report.png") + "\n" + key("Enter") + saveAs("second") + key("Alt+F") +
                               key("E") + "shot " + path("hero.png") + "\n" + key("End") + type("ie") + key("Enter");
    EXPECT_EQ(run(script, 12000), 124);
    // The game record and the configuration outlive the session; the checks below still read them.
    host::endSessionForTest();
    EXPECT_TRUE(host::testing::MatchesGolden([&] {
        host::Image img;
        host::readPng(path("report.png"), img);
        return img;
    }(), kGolden + "report_level.png"));
    EXPECT_TRUE(host::testing::MatchesGolden([&] {
        host::Image img;
        host::readPng(path("hero.png"), img);
        return img;
    }(), kGolden + "hero.png"));
    // The saved file is the loaded game (the level's own state, filled
    // afresh by the level, aside); the score at the save is kept.
    const std::string saved = fileNoCase("SECOND.GAM");
    ASSERT_EQ(saved.size(), frimble::kSavedGameSize);
    CFrimGame back, loaded;
    int16_t bland = 0;
    std::string message;
    ASSERT_EQ(frimble::LoadImage(reinterpret_cast<const uint8_t*>(saved.data()), saved.size(), back, bland, message), 0);
    // The expected game takes the same way through SaveImage and LoadImage, so whatever the file
    // format does to a field happens on both sides.
    const auto two = levelTwo();
    ASSERT_EQ(frimble::LoadImage(two.data(), two.size(), loaded, bland, message), 0);
    // Clearing the fields in both records lets one comparison cover everything else. A new field
    // that the running level changes has to be cleared here too.
    for (CFrimGame* g : {&back, &loaded}) {
        g->lastEncounterClock = g->lastEncounterFrame = 0;
        g->goalChoiceA = g->goalChoiceB = 0;
        g->encountersArmed = g->encounterGate = 0;
        // Where the level's figures stood at the save.
        g->dogPosition = g->goalItemPosition = g->wandererPosition = 0;
        g->biscuitCount = g->stuckCount = g->savedCreatureCount = g->savedGroupCount = g->frimbulateFlag = 0;
        g->biscuitPositions = {};
        g->crystalPositions = {};
        g->stuckPositions = {};
        g->creaturePositions = {};
        g->groupCelSet = g->groupSize = g->groupValue = {};
    }
    EXPECT_TRUE(back == loaded);
    // The image leaves savedScore unset and loading does not fill it (the failed saves below leave
    // 0), so 1234 comes from the save.
    EXPECT_EQ(program().game->savedScore, 1234);
    // The hero's name is the player's from now on, and the list keeps it.
    EXPECT_STREQ(program().game->name.data(), "Adaie");
    EXPECT_EQ(frimble::gConfig->hiScores.count, 1);
    EXPECT_STREQ(frimble::gConfig->hiScores.entries[0].name.data(), "Adaie");
    EXPECT_EQ(frimble::gConfig->hiScores.entries[0].score, 1234);
    EXPECT_NE(file("FRIMBLE.INI").find("Adaie"), std::string::npos);
    EXPECT_EQ(program().game->sceneType, frimble::kSceneTitle);
}

TEST_F(GameFiles, RefusedFilesChangeNothing) {
    const std::string good = str(levelTwo());
    std::string foreign = good, newer = good, badLevel = good, badScene = good;
    // Byte 6 lies past the first four, which ALIEN.GAM replaces, so this file gets a different
    // message.
    foreign[6] = 'X';
    // Three characters replace three, so the size and all later offsets stay as they were.
    newer.replace(70, 3, "1.1");
    badLevel[616] = 9;
    // Scene 2000 is 0x07D0, stored low byte first; changing this byte alone keeps the 0x07 and
    // gives 1843.
    badScene[608] = 0x33;  // scene 0x0733 is no level
    struct File {
        const char* name;
        std::string bytes;
        const char* message;
    } files[] = {
        {"SHORT.GAM", good.substr(0, 683), frimble::kUnreadableMessage},
        {"LONG.GAM", good + "x", frimble::kUnreadableMessage},
        {"ALIEN.GAM", "QUIB" + good.substr(4), frimble::kUnreadableMessage},
        {"FOREIGN.GAM", foreign, frimble::kForeignMessage},
        {"NEWER.GAM", newer, frimble::kNewerMessage},
        {"LEVEL.GAM", badLevel, frimble::kUnreadableMessage},
        {"SCENE.GAM", badScene, frimble::kUnreadableMessage},
    };
    std::string script = kTitleUp;
    for (const File& f : files) {
        put(f.name, f.bytes);
        script += openGame(f.name) + key("Enter");
    }
    EXPECT_EQ(run(script, 20000), 124);
    host::endSessionForTest();
    const auto& boxes = win16::messageBoxLog();
    // Boxes are matched to files by position, so the counts must agree before the loop indexes
    // both.
    ASSERT_EQ(boxes.size(), std::size(files));
    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].text, files[i].message) << files[i].name;
        EXPECT_EQ(boxes[i].caption, "Error Loading Game");
    }
    // A freshly reset game supplies the default name; a loaded file would have brought "Ada",
    // level 2 and 1234 points.
    CFrimGame fresh;
    fresh.Reset(300);
    const CFrimGame& g = *program().game;
    EXPECT_EQ(g.sceneType, frimble::kSceneTitle);
    EXPECT_EQ(g.score, 0);
    EXPECT_EQ(g.level, 1);
    EXPECT_EQ(g.name, fresh.name);
}

TEST_F(GameFiles, AFullDiskOrAFailedWriteKeepsTheOldFile) {
    const std::string good = str(levelTwo());
    put("START.GAM", good);
    diskFree = 687;  // one byte short of what a save asks
    EXPECT_EQ(run(kTitleUp + openGame("start.gam") + saveAs("third") + key("Enter"), 10000), 124);
    host::endSessionForTest();
    ASSERT_EQ(win16::messageBoxLog().size(), 1u);
    EXPECT_EQ(win16::messageBoxLog()[0].caption, "Disk Full");
    EXPECT_EQ(win16::messageBoxLog()[0].text, "The disk is too full to save your file.");
    EXPECT_TRUE(fileNoCase("THIRD.GAM").empty());
    EXPECT_EQ(program().game->savedScore, 0);
    // The test runs the program twice, so the first run's state is taken down before the second
    // starts.
    frimble::Shutdown();

    // No file may grow past 512 bytes (a limit that binds root as well): the
    // write over START.GAM fails.
    diskFree = -1;
    const std::string script = kTitleUp + openGame("start.gam") + key("Alt+F") + key("A") + type("start") +
                               key("Enter") + key("Enter") + key("Enter");
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // The hard limit stays as it was; lowering the soft one alone lets the old value be restored
    // without privileges.
    rlimit small = before;
    small.rlim_cur = 512;
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error the program
    // can report, so this must precede setrlimit.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int code = run(script, 11000);
    host::endSessionForTest();
    // The limit covers the whole test process, so it is lifted before any check that could leave
    // the test early, and before the signal gets its old action back.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(code, 124);
    // Compared byte for byte: an overwrite in place would have left a cut file of at most 512
    // bytes.
    EXPECT_EQ(fileNoCase("START.GAM"), good);
    bool told = false;
    for (const auto& box : win16::messageBoxLog()) told |= box.caption == "Error Saving Game";
    EXPECT_TRUE(told);
    EXPECT_EQ(program().game->savedScore, 0);
}

}  // namespace
