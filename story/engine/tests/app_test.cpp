// The story maker's frame: the command line, QVR.CFG and its configuration
// program, the start screen, the ways out; run as a user runs the program,
// headless on the demo data.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tools/datatool/testing.h"
#include "platform/dos/machine.h"
#include "platform/dos/runner.h"
#include "platform/host/host.h"
#include "platform/host/testing/golden.h"
#include "story/engine/app.h"
#include "story/engine/tests/own_machine.h"
#include "story/engine/tests/run_fablor.h"

namespace story {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The title card, the arrival, the looping scene with its prompt, and the
// start screen once a key has stopped the scene; Esc then ends the program.
TEST_F(Fablor, OpeningThenStartScreenThenEsc) {
    std::string out;
    const std::string p = dir.string() + "/";
    ASSERT_EQ(Run("wait 700\nshot " + p + "title.png\nwait 1300\nshot " + p + "arrival.png\nwait 12000\nshot " + p +
                      "scene.png\nkey Space\nwait 6000\nshot " + p + "start.png\nkey Esc\n",
                  "", out),
              0)
        << out;
    EXPECT_NE(out.find("We hope you enjoyed QVR!"), std::string::npos) << out;
    for (const char* name : {"title", "arrival", "scene", "start"}) {
        host::Image image;
        ASSERT_TRUE(host::readPng(p + name + ".png", image)) << name;
        EXPECT_TRUE(host::testing::MatchesGolden(image, std::string(CLASSICS_TEST_DIR) + "/golden/" + name + ".png")) << name;
    }
    // Nothing left behind but what the user had.
    for (const auto& e : fs::directory_iterator(dir / "user"))
        EXPECT_EQ(e.path().filename().string().find("QVRTMP"), std::string::npos) << e.path();
}

TEST_F(Fablor, AKeyInTheArrivalSkipsTheSceneAndAltMFlipsTheMusic) {
    std::string out;
    // A key during the arrival: no looping scene, the start screen soon after.
    EXPECT_EQ(Run("wait 1000\nkey Space\nwait 7000\nkey Esc\n", "", out), 0) << out;
    // Alt-M switches the music and the scene runs on: Esc then only stops
    // the scene, and the start screen waits until the run's end.
    out.clear();
    EXPECT_EQ(Run("wait 1000\nkey Alt+m\nwait 9000\nkey Esc\nwait 8000\n", "", out), 124) << out;
    // Started quiet, Alt-M ends the opening like any key.
    out.clear();
    EXPECT_EQ(Run("wait 1000\nkey Alt+m\nwait 7000\nkey Esc\n", "q", out), 0) << out;
}

TEST_F(Fablor, SceneryFileOfTheWrongLengthStopsTheStart) {
    // The index's count word says 47 (then 49) entries.
    for (uint8_t count : {47, 49}) {
        std::fstream f(dir / "data" / "SCENES.ACT", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(4);
        f.put(static_cast<char>(count));
        f.close();
        std::string out;
        EXPECT_EQ(Run(std::string(kToStartScreen) + "key Enter\nwait 3000\n", "", out), 1) << out;
        EXPECT_NE(out.find(count == 47 ? "Error reading scenery file" : "Problem reading file"), std::string::npos) << out;
    }
}

TEST_F(Fablor, ARunCutShortLeavesNoSwapFile) {
    std::string out;
    EXPECT_EQ(Run("wait 300\nkey 1\nwait 2000\n", "", out), 124) << out;  // --run-ms ends it in the opening
    for (const auto& e : fs::directory_iterator(dir / "user"))
        EXPECT_EQ(e.path().filename().string().find("QVRTMP"), std::string::npos) << e.path();
}

// The pointer starts on choice 1; Tab goes on to the next choice and from
// choice 5 back to 1; Enter acts at the pointer.
TEST_F(Fablor, StartScreenChoicesByTheKeys) {
    std::string out;
    // Choice 1 (after five Tabs) starts a story: the main loop runs until Ctrl-Break.
    EXPECT_EQ(Run(std::string(kToStartScreen) + "key Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\nkey Enter\nwait 3000\nkey Ctrl+ScrollLock\nwait 100\n", "", out), 0)
        << out;
    EXPECT_NE(out.find("CTRL-Break pressed to exit Fablorn."), std::string::npos) << out;
    out.clear();
    EXPECT_EQ(Run(std::string(kToStartScreen) + "key Tab\nkey Tab\nkey Tab\nkey Tab\nkey Enter\n", "", out), 0) << out;
    EXPECT_NE(out.find("We hope you enjoyed QVR!"), std::string::npos) << out;
}

TEST_F(Fablor, NoConfigurationRunsTheConfigurationProgram) {
    fs::remove(dir / "data" / "QVR.CFG");
    std::string out;
    const std::string shot = (dir / "cnfg.txt").string();
    ASSERT_EQ(Run("wait 100\ntype n\nwait 100\nshot " + shot + "\ntype 3\nwait 1000\nkey Space\nwait 7000\nkey Esc\n", "", out), 0) << out;
    EXPECT_EQ(ReadText(dir / "user" / "QVR.CFG"), "14");  // music off, AdLib
    EXPECT_NE(ReadText(shot).find("Which sound device"), std::string::npos);
}

TEST_F(Fablor, ConfigurationFilesAndWords) {
    struct Case {
        std::string config;  // written to QVR.CFG in the user directory; "-": none there
        std::string args;
        int code;
        std::string message;
    } cases[] = {
        {"2", "", 1, "Your configuration file (C:QVR.CFG) has been corrupted.\nType 'QVR VGA' to reconfigure."},
        {"0X", "", 1, "has been corrupted"},
        {"", "", 1, "Make sure you have sufficient disk space to save QVR.CFG."},
        {"-", std::string(90, 'x'), 1, "is too long"},
        {"04", "q", 0, "We hope you enjoyed QVR!"},
    };
    for (const Case& c : cases) {
        fs::remove(dir / "user" / "QVR.CFG");
        if (c.config != "-") std::ofstream(dir / "user" / "QVR.CFG", std::ios::binary) << c.config;
        std::string out;
        EXPECT_EQ(Run("wait 1000\nkey Space\nwait 7000\nkey Esc\n", c.args, out), c.code) << c.config << " " << c.args << ": " << out;
        std::string want = c.message;
        for (size_t at = 0; (at = want.find('\n', at)) != std::string::npos; at += 2) want.replace(at, 1, "\n");
        EXPECT_NE(out.find(want), std::string::npos) << c.config << ": " << out;
    }
}

// A data file missing when objects mode first needs it, with the busy
// pointer up: its message and exit code 1, nothing after them (the
// unwinding once redrew the pointer through the freed heap and aborted),
// no swap file left.
TEST_F(Fablor, AMissingNameListEndsWithItsMessageWhileBusy) {
    fs::remove(dir / "data" / "people1.LST");
    const auto at = [](int x, int y) {
        const std::string p = std::to_string(x) + " " + std::to_string(y) + "\n";
        return "move 319 199\nwait 20\nmove 0 0\nwait 20\nmove " + p + "wait 20\n";
    };
    // A new story, a picture page, then the objects tool.
    const std::string script = std::string(kToStartScreen) + "key Enter\nwait 3000\nkey PgDn\nwait 1000\n" + at(90, 106) +
                               "key Enter\nwait 1500\n" + at(48, 32) + "down 48 32\nwait 50\nup 48 32\nwait 1000\n";
    std::string out;
    EXPECT_EQ(Run(script, "", out), 1) << out;
    EXPECT_EQ(out, "Could not find C:\\people1.LST. Make sure the file is in the Fablorn directory.\n");
    for (const auto& e : fs::directory_iterator(dir / "user"))
        EXPECT_EQ(e.path().filename().string().rfind("QVRTMP", 0), std::string::npos) << e.path();
}

// Too little memory ends the program at start-up with the bytes missing
// and exit code 1 (a fatal end, as a bad configuration's), no swap file
// left; started quiet it needs 6,800 bytes less.
TEST_F(Fablor, TooLittleMemoryIsToldAtStartUp) {
    struct Case {
        std::string args;
        int code;
    } cases[] = {{"--dos-kb 150", 1}, {"--dos-kb 300", 1}, {"--dos-kb 300 q", 0}, {"", 0}};
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(Run("wait 1000\nkey Space\nwait 7000\nkey Esc\n", c.args, out), c.code) << c.args << ": " << out;
        const bool told = out.find("You need at least ") != std::string::npos &&
                          out.find(" more bytes of RAM memory to run Fablorn.\nConsult the README file installed with Fablorn on "
                                   "how to free up\nmemory.\n") != std::string::npos;
        EXPECT_EQ(told, c.code == 1) << c.args << ": " << out;
        for (const auto& e : fs::directory_iterator(dir / "user"))
            EXPECT_EQ(e.path().filename().string().rfind("QVRTMP", 0), std::string::npos) << c.args << " " << e.path();
    }
}

TEST(FablorConfig, CharactersAndCodes) {
    struct Case {
        std::string bytes;
        bool quiet;
        int code;
        bool musicOff;
    } cases[] = {
        {"04", false, 4, false}, {"14", false, 4, true},  {"10", true, 0, false}, {"08", false, 8, false},
        {"01", false, 1, false}, {"0@", false, 16, false}, {"0P", false, 32, false}, {"02", false, -1, false},
        {"0", false, -1, false}, {"", false, -1, false},   {"049", false, 4, false},
    };
    for (const Case& c : cases) {
        bool musicOff = false;
        EXPECT_EQ(ParseConfig(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), c.quiet, musicOff), c.code)
            << c.bytes;
        if (c.code >= 0) {
            EXPECT_EQ(musicOff, c.musicOff) << c.bytes;
        }
    }
}

TEST(FablorSwapFile, MadeInTheConfigurationDirectoryAndRemovedAtTheEnd) {
    const fs::path root = fs::temp_directory_path() / ("fablor-swap-" + std::to_string(::getpid()));
    OwnMachine m(root);
    app() = AppState{};
    app().configPath = "C:QVR.CFG";
    CreateSwapFile();
    const std::string name = app().swapPath;
    ASSERT_EQ(name.size(), 2u + 12u) << name;
    EXPECT_EQ(name.substr(0, 8), "C:QVRTMP");
    std::string host;
    for (const auto& e : fs::directory_iterator(root / "user")) host = e.path().string();
    const std::string bytes = ReadText(host);
    ASSERT_EQ(bytes.size(), 224000u);
    EXPECT_EQ(bytes.substr(224000 - 17), "Tamsine was here.");
    EXPECT_EQ(bytes.find_first_not_of('\0'), 224000u - 17);
    int code = -1;
    try {
        ExitProgram(0);
    } catch (const host::ProgramExit& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(fs::is_empty(root / "user"));
}

TEST(FablorSwapFile, NoRoomEndsWithTheMessage) {
    const fs::path root = fs::temp_directory_path() / ("fablor-noroom-" + std::to_string(::getpid()));
    OwnMachine m(root);
    m.machine().setDiskFreeForTest('C', 223999, 512);
    app() = AppState{};
    app().configPath = "C:QVR.CFG";
    std::string out;
    EXPECT_EQ(ExitCodeOf([] { CreateSwapFile(); }, out), 1);
    EXPECT_NE(out.find("in the configuration directory."), std::string::npos) << out;
    EXPECT_NE(out.find("You do not have enough room at that location."), std::string::npos) << out;
    // A read-only configuration directory cannot hold it either.
    app() = AppState{};
    app().configPath = "D:\\QVR.CFG";
    EXPECT_EQ(ExitCodeOf([] { CreateSwapFile(); }, out), 1);
}

// The command line in the program's own process, on a machine of its own.
TEST(FablorCommandLine, ConfigurationPaths) {
    const fs::path root = fs::temp_directory_path() / ("fablor-cl-" + std::to_string(::getpid()));
    fs::create_directories(root / "user");
    fs::create_directories(root / "disc" / "STORIES");
    std::ofstream(root / "disc" / "STORIES" / "QVR.CFG") << "04";
    host::Options o;
    o.headless = true;
    o.userDir = (root / "user").string();
    o.drives = {{'D', (root / "disc").string()}};
    host::startHeadlessForTest(o, "");
    dos::Machine m(dos::configFromSession("FABLOR"));
    ASSERT_EQ(m.start(), "");
    dos::Machine::Scope scope(m);
    dos::registerProgram("QVRCNFG", [](const std::vector<std::string>&) { return 0; });
    struct Case {
        std::vector<std::string> args;
        std::string config;
        bool quiet, reconfigure;
    } cases[] = {
        {{"c:\\fablor.exe"}, "C:QVR.CFG", false, false},
        {{"c:\\fablor.exe", "D:\\STORIES"}, "D:\\STORIES\\QVR.CFG", false, false},
        {{"c:\\fablor.exe", "D:\\STORIES\\"}, "D:\\STORIES\\QVR.CFG", false, false},
        {{"c:\\fablor.exe", "D:\\NONE"}, "D:\\NONE\\QVR.CFG", false, true},
        {{"c:\\fablor.exe", "Q"}, "C:QVR.CFG", true, false},
        {{"c:\\fablor.exe", "quiet", "vga"}, "C:QVR.CFG", true, true},
        {{"c:\\fablor.exe", "D:\\STORIES\\MY.CFG"}, "D:\\STORIES\\MY.CFG", false, true},
    };
    for (const Case& c : cases) {
        app() = AppState{};
        ParseCommandLine(c.args);
        EXPECT_EQ(app().programPath, "C:\\FABLOR.EXE");
        EXPECT_EQ(app().configPath, c.config) << c.args.back();
        EXPECT_EQ(app().quiet, c.quiet) << c.args.back();
        EXPECT_EQ(app().musicOff, c.quiet) << c.args.back();
        EXPECT_EQ(app().reconfigure, c.reconfigure) << c.args.back();
    }
    EXPECT_EQ(ProgramDirectory(), "C:\\");
    host::endSessionForTest();
    fs::remove_all(root);
}

}  // namespace
}  // namespace story
