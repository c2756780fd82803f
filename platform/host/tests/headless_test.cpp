/*
 * Checks a headless session, where time is virtual and input comes from a script, then the script
 * parser and the complete program runner. The fixture's start() opens a session, next() polls and
 * waits until an event arrives, and TearDown() closes the session, which is global state reached
 * through free functions. The parser tests call parseScript directly and need no session. At the
 * end counterProgram runs under runProgram, so exit codes and screen shots are checked too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/crt/crt.h"
#include "platform/host/host.h"
#include "platform/host/script.h"

namespace {

namespace fs = std::filesystem;
using host::Event;
using host::EventType;

std::string tempPath(const std::string& name) {
    fs::path dir = fs::path(testing::TempDir()) / "host_headless";
    fs::create_directories(dir);
    return (dir / name).string();
}

class Headless : public testing::Test {
protected:
    void start(const std::string& script, std::optional<int64_t> runMs = std::nullopt) {
        host::Options o;
        o.runMs = runMs;
        host::startHeadlessForTest(o, script);
    }
    void TearDown() override { host::endSessionForTest(); }

    // Waits for the next thing to happen and returns the event it brought.
    Event next(uint64_t until = 10'000'000) {
        // Polling comes before waiting, so an event already due is returned without moving the
        // clock. A wait may bring nothing, hence the loop.
        Event e;
        while (!host::pollEvent(e)) host::waitUntil(until);
        return e;
    }
};

// A test's session takes --seed as a run from the command line does; a later
// session without it seeds from the clock again.
TEST_F(Headless, SeedTakesTheClocksPlace) {
    host::Options o;
    o.seed = 7;
    host::startHeadlessForTest(o, "");
    crt::srandFromClock(12345);
    EXPECT_EQ(crt::randState(), 7u);
    host::endSessionForTest();
    host::startHeadlessForTest(host::Options{}, "");
    crt::srandFromClock(12345);
    EXPECT_EQ(crt::randState(), 12345u);
}

TEST_F(Headless, ClockMovesOnlyWhenTheProgramWaits) {
    start("");
    EXPECT_EQ(host::nowUs(), 0u);
    Event e;
    EXPECT_FALSE(host::pollEvent(e));
    EXPECT_EQ(host::nowUs(), 0u);
    host::waitUntil(2500);
    EXPECT_EQ(host::nowUs(), 2500u);
    host::waitUntil(1000);  // in the past: nothing moves
    EXPECT_EQ(host::nowUs(), 2500u);
}

TEST_F(Headless, ScriptedEventsArriveAtTheirTimesInOrder) {
    // Times in a script add up in milliseconds. The key goes down at 100 ms and up 1 ms later;
    // wait 50 counts from that release, giving 151 ms for the click. The click also lasts 1 ms, so
    // rclick begins at 152 ms and quit comes at 153 ms.
    start("# a comment\n\nwait 100\nkey Shift+a\nwait 50\nclick 10 20\nrclick 30 40\nquit\n");
    struct Want {
        EventType type;
        uint64_t timeUs;
        uint16_t scan;
        uint16_t mods;
    };
    // The modifiers are those after the event: Shift's own press already carries ModShift and its
    // release carries 0.
    const Want want[] = {
        {EventType::KeyDown, 100'000, 0x2A, host::ModShift},
        {EventType::KeyDown, 100'000, 0x1E, host::ModShift},
        {EventType::KeyUp, 101'000, 0x1E, host::ModShift},
        {EventType::KeyUp, 101'000, 0x2A, 0},
        {EventType::MouseMove, 151'000, 0, 0},
        {EventType::MouseDown, 151'000, 0, 0},
        {EventType::MouseUp, 152'000, 0, 0},
        {EventType::MouseMove, 152'000, 0, 0},
        {EventType::MouseDown, 152'000, 0, 0},
        {EventType::MouseUp, 153'000, 0, 0},
        {EventType::Quit, 153'000, 0, 0},
    };
    for (const Want& w : want) {
        Event e = next();
        EXPECT_EQ(e.type, w.type);
        EXPECT_EQ(e.timeUs, w.timeUs);
        EXPECT_EQ(host::nowUs(), w.timeUs);
        if (w.type == EventType::KeyDown || w.type == EventType::KeyUp) {
            EXPECT_EQ(e.scancode, w.scan);
            EXPECT_EQ(e.mods, w.mods);
        }
        if (e.type == EventType::MouseDown) {
            int x, y, buttons;
            host::mouseState(x, y, buttons);
            EXPECT_EQ(buttons, e.button == host::ButtonLeft ? 1 : 2);
            EXPECT_EQ(x, e.button == host::ButtonLeft ? 10 : 30);
            EXPECT_EQ(y, e.button == host::ButtonLeft ? 20 : 40);
        }
    }
    EXPECT_EQ(host::modState(), 0);
}

TEST_F(Headless, TypeShiftsWhereNeeded) {
    start("type aB!\n");
    std::string typed;
    // Ten events: two for a, and four each for B and !, whose presses are wrapped in Shift. The
    // Shift press gives no character, so the zero test drops it.
    for (int i = 0; i < 10; ++i) {
        Event e = next();
        if (e.type == EventType::KeyDown) {
            if (char c = host::keyChar(e.scancode, e.mods)) typed += c;
        }
    }
    EXPECT_EQ(typed, "aB!");
    EXPECT_EQ(host::nowUs(), 3000u);  // one hold time a character
}

TEST_F(Headless, UnreadEventsDoNotHoldTheClock) {
    start("key Enter\nwait 100\nkey Esc\n");
    host::waitUntil(50'000);  // never polls: a delay that buffers keys
    EXPECT_EQ(host::nowUs(), 1000u);  // stops at the release
    // Both Enter events are still unread, yet this wait runs its full length, as Esc is not due
    // until 101 ms. Otherwise a program that delays without polling would stick at 1 ms.
    host::waitUntil(50'000);
    EXPECT_EQ(host::nowUs(), 50'000u);
    Event e;
    ASSERT_TRUE(host::pollEvent(e));
    EXPECT_EQ(e.scancode, 0x1C);
}

TEST_F(Headless, ShotIsTakenAtTheFirstEntryAfterItsTime) {
    const std::string file = tempPath("timed.txt");
    fs::remove(file);
    start("wait 40\nshot " + file + "\n");
    host::Screen& s = host::screen();
    s.setText();
    s.cells[0] = 0x0700 | 'A';
    host::waitUntil(100'000);
    EXPECT_EQ(host::nowUs(), 40'000u);  // the shot's time stops the clock
    EXPECT_FALSE(fs::exists(file));     // taken at the next entry, not before
    s.cells[0] = 0x0700 | 'B';          // what the program draws at 40 ms
    Event e;
    // No event is due, but entering the host is enough to write the shot, which then holds B
    // rather than A.
    EXPECT_FALSE(host::pollEvent(e));
    ASSERT_TRUE(fs::exists(file));
    std::ifstream in(file);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first.size(), 80u);
    EXPECT_EQ(first[0], 'B');
}

TEST_F(Headless, RunMsEndsTheProgramWithCode124) {
    start("wait 10\nkey a\n", 30);
    try {
        for (;;) {
            Event e;
            while (host::pollEvent(e)) {
            }
            // Key events cut some waits short: the clock goes 7, 10, 11, 18, 25 ms, and the step
            // towards 32 ms is stopped by the limit at 30 ms.
            host::waitUntil(host::nowUs() + 7000);
        }
    } catch (const host::ProgramExit& e) {
        EXPECT_EQ(e.code, 124);
    }
    EXPECT_EQ(host::nowUs(), 30'000u);
}

TEST_F(Headless, WaitingForeverWithNothingLeftEnds) {
    start("wait 5\nkey a\n");
    EXPECT_EQ(next(UINT64_MAX).type, EventType::KeyDown);  // the script still wakes it
    EXPECT_EQ(next(UINT64_MAX).type, EventType::KeyUp);
    try {
        // UINT64_MAX means no deadline. With the script used up nothing can wake the program, so
        // the host throws ProgramExit instead of blocking.
        host::waitUntil(UINT64_MAX);
        FAIL() << "waited for ever";
    } catch (const host::ProgramExit& e) {
        EXPECT_EQ(e.code, 124);
    }
}

TEST_F(Headless, VirtualTimeIsCappedWithoutRunMs) {
    start("");
    // One below UINT64_MAX is an ordinary deadline, so it is the time cap that ends this wait,
    // after one virtual hour.
    EXPECT_THROW(host::waitUntil(UINT64_MAX - 1), host::ProgramExit);
    EXPECT_EQ(host::nowUs(), 3600ull * 1000 * 1000);
}

TEST_F(Headless, SpinningPollsLetTimePass) {
    start("");
    Event e;
    // A single poll leaves the clock alone, but 30000 in a row must move it by at least 2 ms;
    // otherwise a loop that polls until some time has passed would not end.
    for (int i = 0; i < 30000; ++i) host::pollEvent(e);
    EXPECT_GE(host::nowUs(), 2000u);
    const uint64_t before = host::nowUs();
    for (int i = 0; i < 30000; ++i) host::waitUntil(0);  // "waits" that never wait
    EXPECT_GE(host::nowUs(), before + 2000u);
}

TEST(Script, RejectsBadLines) {
    const std::vector<std::string> bad = {
        "wait",          "wait x",      "wait -1",   "key",        "key Nope",  "key Ctrl+",
        "move 1",        "click 1 2 3", "down a b",  "shot a.bmp", "shot",      "frob 1",
        "type",          "type caf\xc3\xa9", "quit now", "keydown Shift+a", "hold", "focus", "focus away",
    };
    for (const std::string& line : bad) {
        std::vector<host::detail::ScriptItem> items;
        std::string error;
        EXPECT_FALSE(host::detail::parseScript("wait 1\n" + line + "\n", items, error)) << line;
        EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
    }
}

TEST(Script, HoldSetsThePressTime) {
    std::vector<host::detail::ScriptItem> items;
    std::string error;
    // The hold applies to key: Shift and / go down at 0 and both come up at 30 ms. keydown takes
    // no time, so Left goes down at 30 ms and, after the 5 ms wait, up at 35 ms.
    ASSERT_TRUE(host::detail::parseScript("hold 30\nkey ?\nkeydown Left\nwait 5\nkeyup Left\n", items, error)) << error;
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0].event.scancode, 0x2A);  // "?" brings Shift
    EXPECT_EQ(items[1].event.scancode, 0x35);
    EXPECT_EQ(items[2].timeUs, 30'000u);
    EXPECT_EQ(items[4].event.scancode, 0x14B);
    EXPECT_EQ(items[4].timeUs, 30'000u);
    EXPECT_EQ(items[5].event.type, EventType::KeyUp);
    EXPECT_EQ(items[5].timeUs, 35'000u);
}

TEST(Script, FocusOutAndIn) {
    std::vector<host::detail::ScriptItem> items;
    std::string error;
    ASSERT_TRUE(host::detail::parseScript("focus out\nwait 700\nFOCUS In\n", items, error)) << error;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].event.type, EventType::FocusOut);
    EXPECT_EQ(items[1].event.type, EventType::FocusIn);
    EXPECT_EQ(items[1].timeUs, 700'000u);
}

// A small program: draws a counter of key presses and waits for input.
int counterProgram(const std::vector<std::string>&) {
    host::Screen& s = host::screen();
    s.setText();
    int presses = 0;
    for (;;) {
        Event e;
        while (host::pollEvent(e)) {
            // 3 differs from the host's own codes 124 and 2, so a test can tell who ended the run.
            if (e.type == EventType::Quit) return 3;
            if (e.type == EventType::KeyDown) ++presses;
        }
        // Drawn after the queue is empty and before the wait, so a shot falling due during the
        // wait shows the presses so far.
        s.cells[0] = static_cast<uint16_t>(0x0700 | ('0' + presses % 10));
        host::waitUntil(UINT64_MAX);
    }
}

int run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return host::runProgram(static_cast<int>(argv.size()), argv.data(), counterProgram);
}

TEST(RunProgram, EndsOnQuitWithTheProgramsCode) {
    const std::string script = tempPath("quit.script"), shot = tempPath("count.txt");
    // The temporary stream closes at the end of the statement, so the script is written out before
    // the run. With 1 ms a key, the shot falls at 12 ms and quit at 22 ms.
    std::ofstream(script) << "key x\nkey y\nwait 10\nshot " << shot << "\nwait 10\nquit\n";
    EXPECT_EQ(run({"counter", "--headless", "--user", tempPath("user"), "--script", script}), 3);
    std::ifstream in(shot);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first.substr(0, 2), "2 ");
}

TEST(RunProgram, EndlessWaitAndRunMsGive124AndBadOptions2) {
    const std::string script = tempPath("keys.script");
    std::ofstream(script) << "key x\n";
    EXPECT_EQ(run({"counter", "--headless", "--user", tempPath("user"), "--script", script}), 124);
    EXPECT_EQ(run({"counter", "--headless", "--user", tempPath("user"), "--run-ms", "5"}), 124);
    EXPECT_EQ(run({"counter", "--headless", "--run-ms"}), 2);
    // Reopening the file truncates it, leaving just an unknown command; a script that fails to
    // parse gives 2, as a missing option value does.
    std::ofstream(script) << "jump 3\n";
    EXPECT_EQ(run({"counter", "--headless", "--user", tempPath("user"), "--script", script}), 2);
}

}  // namespace
