// The random player (--monkey): what it plays replays exactly from the script
// it writes, it aims at what is drawn, and the watchdog ends a run that hangs.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/host/host.h"
#include "platform/host/player.h"

namespace {

namespace fs = std::filesystem;
using host::Event;
using host::EventType;

std::string tempPath(const std::string& name) {
    fs::path dir = fs::path(testing::TempDir()) / "host_monkey";
    fs::create_directories(dir);
    return (dir / name).string();
}

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A small program: a grey screen with a white square in it, which it redraws
// in another colour now and then, so that the player sees a changing screen.
// Reads input in bursts between waits of varying length, as programs do, and
// returns everything it was given, with the time it came.
std::string play(uint64_t untilUs) {
    host::Screen& s = host::screen();
    s.setPixels(320, 200);
    std::ostringstream seen;
    uint64_t step = 0;
    try {
        while (host::nowUs() < untilUs) {
            std::fill(s.pixels.begin(), s.pixels.end(), 7);
            const uint8_t colour = static_cast<uint8_t>(15 - (host::nowUs() / 1'000'000) % 3);
            for (int y = 90; y < 110; ++y) std::fill_n(s.pixels.begin() + y * 320 + 150, 20, colour);
            Event e;
            while (host::pollEvent(e)) {
                seen << static_cast<int>(e.type) << ' ' << e.timeUs << ' ' << host::nowUs() << ' ' << e.scancode
                     << ' ' << e.mods << ' ' << e.x << ' ' << e.y << ' ' << e.button << '\n';
            }
            // Waits of 0, 7, 16 and 40 ms, and now and then none at all.
            static constexpr uint64_t kWaits[] = {0, 7'000, 16'000, 40'000};
            host::waitUntil(host::nowUs() + kWaits[step++ % 4]);
        }
    } catch (const host::ProgramExit&) {
    }
    return seen.str();
}

// The session the player made and the script it wrote give the program the
// same events at the same times, whatever the seed.
TEST(Monkey, ItsScriptReplaysTheSessionExactly) {
    for (uint64_t seed : {1u, 2u, 77u}) {
        const std::string script = tempPath("session" + std::to_string(seed) + ".script");
        host::Options o;
        o.runMs = 30'000;
        host::PlayerOptions p;
        p.monkey = seed;
        p.monkeyOut = script;
        p.monkeyKeys = {"Alt+x", "Ctrl+q"};
        host::startHeadlessForTest(o, p, "wait 5\nkey Enter\n");
        const std::string played = play(40'000'000);
        host::endSessionForTest();

        host::Options r;
        r.scriptFile = script;
        r.runMs = 30'000;
        host::startHeadlessForTest(r);
        const std::string replayed = play(40'000'000);
        host::endSessionForTest();

        EXPECT_GT(std::count(played.begin(), played.end(), '\n'), 100) << seed;
        EXPECT_EQ(played, replayed) << "seed " << seed;
        // The given script comes first, and the session is the seed's own.
        EXPECT_EQ(readAll(script).find("wait 5\nkey Enter\n"), readAll(script).find('\n') + 1);
    }
}

TEST(Monkey, AimsMostlyAtWhatIsDrawnAndUsesTheProgramsKeys) {
    const std::string script = tempPath("aim.script");
    host::Options o;
    o.runMs = 200'000;
    host::PlayerOptions p;
    p.monkey = 5;
    p.monkeyOut = script;
    p.monkeyKeys = {"Alt+x"};
    host::startHeadlessForTest(o, p, "");
    play(300'000'000);
    host::endSessionForTest();
    // The square is 400 of the screen's 64000 pixels.
    std::istringstream in(readAll(script));
    std::string cmd;
    int clicks = 0, onSquare = 0, altX = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        int x = 0, y = 0;
        l >> cmd;
        if (cmd == "click" && l >> x >> y) {
            ++clicks;
            onSquare += x >= 150 && x < 170 && y >= 90 && y < 110;
        }
        altX += line == "key Alt+x";
    }
    EXPECT_GT(clicks, 100);
    EXPECT_GT(onSquare * 2, clicks);
    EXPECT_GT(altX, 2);
}

TEST(Monkey, BadProgramKeysAreRefused) {
    host::PlayerOptions p;
    p.monkey = 1;
    p.monkeyOut = tempPath("bad.script");
    p.monkeyKeys = {"Alt+Nothing"};
    EXPECT_THROW(host::startHeadlessForTest(host::Options{}, p, ""), std::runtime_error);
    host::endSessionForTest();
}

TEST(Monkey, ItsOptionsComeOffTheCommandLine) {
    std::vector<std::string> words = {"prog", "--monkey", "12", "--data", "d", "--monkey-keys=Alt+x,F10",
                                      "--hang-s", "4", "--", "--monkey", "1"};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    int argc = static_cast<int>(argv.size());
    host::PlayerOptions p;
    std::string error;
    ASSERT_TRUE(host::takePlayerOptions(argc, argv.data(), p, error)) << error;
    EXPECT_EQ(p.monkey, 12u);
    EXPECT_EQ(p.monkeyKeys, (std::vector<std::string>{"Alt+x", "F10"}));
    EXPECT_EQ(p.hangSeconds, 4);
    EXPECT_EQ(std::vector<std::string>(argv.begin(), argv.begin() + argc),
              (std::vector<std::string>{"prog", "--data", "d", "--", "--monkey", "1"}));

    for (std::vector<std::string> bad : {std::vector<std::string>{"p", "--monkey", "x"}, {"p", "--hang-s", "0"},
                                         {"p", "--monkey-out"}}) {
        argv.clear();
        for (std::string& w : bad) argv.push_back(w.data());
        argc = static_cast<int>(argv.size());
        EXPECT_FALSE(host::takePlayerOptions(argc, argv.data(), p, error)) << bad[1];
    }
}

// A program that computes without ever waiting is ended with a message that
// names the session's script; one that waits, however busy, is not.
TEST(MonkeyDeathTest, TheWatchdogEndsAHangNamingTheScript) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string script = tempPath("hang.script");
    EXPECT_EXIT(
        {
            host::PlayerOptions p;
            p.monkey = 3;
            p.monkeyOut = script;
            p.hangSeconds = 1;
            host::startHeadlessForTest(host::Options{}, p, "");
            Event e;
            for (;;) host::pollEvent(e);  // spins in the host: virtual time creeps, but no wait
        },
        testing::ExitedWithCode(125), "HANG.*random session 3, replay with --script .*hang.script");

    host::PlayerOptions p;
    p.hangSeconds = 1;
    host::startHeadlessForTest(host::Options{}, p, "");
    // Busy for two seconds of processor time, waiting a microsecond at a time.
    auto cpuSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    };
    const double start = cpuSeconds();
    while (cpuSeconds() - start < 2.0) host::waitUntil(host::nowUs() + 1);
    host::endSessionForTest();
}

}  // namespace
