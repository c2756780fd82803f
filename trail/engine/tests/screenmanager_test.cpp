#include "trail/engine/screenmanager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "trail/engine/shell.h"

using namespace trail;

namespace {

std::vector<std::string> events;
// Screens constructed minus screens destroyed, so a screen that was built and then refused can be
// shown not to leak.
int alive = 0;

std::string codeName(uint16_t code) {
    switch (code) {
    case kEventPaint: return "paint";
    case kEventSuspend: return "suspend";
    case kEventResume: return "resume";
    case kEventAlarm: return "alarm";
    default: return std::to_string(code);
    }
}

// Each screen logs "id.value:event" and its deletion.
struct LogScreen : Screen {
    LogScreen() { ++alive; }
    ~LogScreen() override {
        --alive;
        events.push_back(name() + ":deleted");
    }
    std::string name() const { return std::to_string(id) + "." + std::to_string(value); }
    uint32_t handleEvent(uint32_t event, uint32_t) override {
        events.push_back(name() + ":" + codeName(eventCode(event)));
        return 1;
    }
};

// Stands in for the shell. The playing flag follows the start, stop and release calls, so the
// manager gets a consistent answer when it asks whether music is still running.
struct Recorder : Shell {
    int invalidates = 0, menus = 0, drains = 0, changed = 0;
    std::vector<int> cursors;
    bool allowed = true, playing = false;
    std::vector<std::string> music;
    void setCursor(int kind) override { cursors.push_back(kind); }
    void invalidateWindow() override { ++invalidates; }
    void drainMouseMessages() override { ++drains; }
    void updateMenuState() override { ++menus; }
    void markGameChanged() override { ++changed; }
    bool musicAllowed() override { return allowed; }
    bool musicPlaying() override { return playing; }
    void startMusic(uint16_t id, bool loop) override {
        music.push_back("start " + std::to_string(id) + (loop ? " loop" : ""));
        playing = true;
    }
    void stopMusic() override { music.push_back("stop"), playing = false; }
    void releaseMusic() override { music.push_back("release"), playing = false; }
};

struct Screens : ::testing::Test {
    Recorder shellRecorder;
    ScreenManager manager;
    void SetUp() override {
        events.clear();
        alive = 0;
        setShell(&shellRecorder);
        clearScreenClasses();
        // Ids 200, 300 and so on up to 2400 get a class; 100, 150 and 2500 stay outside, which the
        // factory test relies on.
        for (uint16_t id = 200; id <= 2400; id += 100)
            registerScreenClass(id, [](uint16_t, uint16_t) { return new LogScreen; });
        registerScreenClass(1900, [](uint16_t, uint16_t) { return new LogScreen; });  // never used
    }
    void TearDown() override {
        // The screens are deleted while the recorder is still installed as the shell, so nothing
        // the manager does here meets a missing one.
        manager.removeAll();
        setShell(nullptr);
        clearScreenClasses();
    }
    void request(uint16_t kind, uint16_t id = 0, uint16_t value = 0) {
        manager.queueRequest({kind, id, value, 0});
    }
    // Returns 1 when nothing is queued, the same as a step that lets the program go on; a step
    // that carries out a quit returns 0.
    uint32_t tick() {
        events.clear();
        return manager.pending() ? manager.step() : 1;
    }
    std::vector<std::string> stackNames() const {
        std::vector<std::string> names;
        // The cast holds because every class registered by the fixture builds a LogScreen. Names
        // come out top first.
        for (int i = 0; i < ScreenManager::kStackSize && manager.at(i); ++i)
            names.push_back(static_cast<LogScreen*>(manager.at(i))->name());
        return names;
    }
    using Log = std::vector<std::string>;
};

}  // namespace

TEST_F(Screens, RequestsRunOnTheIdleTickWithTheirEvents) {
    manager.goTo(screenKey(1000, 0));
    EXPECT_EQ(events, (Log{"1000.0:paint"}));
    EXPECT_EQ(shellRecorder.changed, 0);  // the opening screen is no change to the game

    request(ScreenRequest::kPush, 500, 3);
    EXPECT_TRUE(events.size() == 1);  // nothing happens before the tick
    EXPECT_EQ(tick(), 1u);
    EXPECT_EQ(events, (Log{"1000.0:suspend", "500.3:paint"}));
    EXPECT_EQ(stackNames(), (Log{"500.3", "1000.0"}));
    EXPECT_EQ(manager.at(1)->covered, 1);

    // A replacement is a pop followed by a push, so the screen underneath is resumed and at once
    // suspended again, and ends up covered as before.
    request(ScreenRequest::kReplaceTop, 700, 1);
    tick();
    EXPECT_EQ(events, (Log{"500.3:deleted", "1000.0:resume", "1000.0:suspend", "700.1:paint"}));
    EXPECT_EQ(manager.at(1)->covered, 1);

    request(ScreenRequest::kPop);
    tick();
    EXPECT_EQ(events, (Log{"700.1:deleted", "1000.0:resume", "1000.0:paint"}));
    EXPECT_EQ(manager.current()->covered, 0);

    request(ScreenRequest::kGoTo, 400, 31000);
    tick();
    EXPECT_EQ(events, (Log{"1000.0:deleted", "400.31000:paint"}));
    EXPECT_EQ(shellRecorder.changed, 1);

    request(ScreenRequest::kQuit);
    EXPECT_EQ(tick(), 0u);
    EXPECT_GE(shellRecorder.drains, 3);
    EXPECT_GE(shellRecorder.invalidates, 4);
}

// There is room for one pending request: the push of 600 overwrites the push of 500, and one tick
// leaves nothing pending.
TEST_F(Screens, OnlyTheLastQueuedRequestIsCarriedOut) {
    manager.goTo(screenKey(1000, 0));
    request(ScreenRequest::kPush, 500, 0);
    request(ScreenRequest::kPush, 600, 0);
    tick();
    EXPECT_EQ(stackNames(), (Log{"600.0", "1000.0"}));
    EXPECT_FALSE(manager.pending());
}

TEST_F(Screens, StackHoldsTenScreens) {
    manager.goTo(screenKey(200, 0));
    // Nine pushes on top of the opening screen fill the stack to its limit of ten.
    for (uint16_t i = 1; i < 10; ++i) EXPECT_EQ(manager.push(screenKey(300, i)), 1u);
    const auto before = stackNames();
    ASSERT_EQ(before.size(), 10u);
    events.clear();
    EXPECT_EQ(manager.push(screenKey(400, 0)), 0u);
    EXPECT_EQ(stackNames(), before);
    EXPECT_EQ(alive, 10);  // the eleventh was deleted
    // The top screen is not left covered with nothing above it.
    EXPECT_EQ(events.back(), "300.9:resume");
    EXPECT_EQ(manager.current()->covered, 0);

    // This works at the limit because the old top leaves first: ten screens become nine, then ten
    // again.
    request(ScreenRequest::kReplaceTop, 500, 0);  // a full stack still allows a replacement
    tick();
    EXPECT_EQ(stackNames().front(), "500.0");
}

TEST_F(Screens, PopCountsAndOnlyTheNewTopHearsOfIt) {
    manager.goTo(screenKey(200, 0));
    for (uint16_t i = 1; i <= 4; ++i) manager.push(screenKey(300, i));
    // A count of 0 pops one screen just as 1 does, so the five screens become four and then three.
    for (uint16_t count : {0, 1}) {
        request(ScreenRequest::kPop, count);
        tick();
        EXPECT_EQ(stackNames().size(), count == 0 ? 4u : 3u);
    }
    request(ScreenRequest::kPop, 3);  // pops the last three: nothing is left to resume
    tick();
    EXPECT_EQ(events, (Log{"300.2:deleted", "300.1:deleted", "200.0:deleted"}));
    EXPECT_EQ(stackNames().size(), 0u);
    request(ScreenRequest::kPop, 1);  // an empty stack stays empty
    tick();
    EXPECT_TRUE(events.empty());
}

// Four screens less three leaves the bottom one. The screens passed on the way down are deleted
// without a resume, unlike in a goTo, where covered screens hear one first.
TEST_F(Screens, PopThreeLeavesOneResumedScreen) {
    manager.goTo(screenKey(200, 0));
    for (uint16_t i = 1; i <= 3; ++i) manager.push(screenKey(300, i));
    request(ScreenRequest::kPop, 3);
    tick();
    EXPECT_EQ(events, (Log{"300.3:deleted", "300.2:deleted", "300.1:deleted", "200.0:resume", "200.0:paint"}));
}

TEST_F(Screens, ReturnLandsOnTheFormerBottomScreen) {
    manager.goTo(screenKey(200, 7));
    manager.push(screenKey(300, 1));
    manager.push(screenKey(500, 2));
    events.clear();
    manager.goTo(screenKey(900, 0));
    // Covered screens hear resume before they go.
    EXPECT_EQ(events, (Log{"500.2:deleted", "300.1:resume", "300.1:deleted", "200.7:resume", "200.7:deleted",
                           "900.0:paint"}));
    // The key remembered by goTo is that of the bottom screen, value included, so the return
    // builds 200.7 and not the former top, 500.2.
    manager.queueReturn();
    tick();
    EXPECT_EQ(stackNames(), (Log{"200.7"}));
}

TEST_F(Screens, FactoryRulesAndFailedSwitches) {
    for (uint16_t id : {0, 150, 1900, 2500, 100}) EXPECT_EQ(manager.createScreen(screenKey(id, 0)), nullptr) << id;
    EXPECT_EQ(shellRecorder.cursors.back(), 0);  // hourglass while building, then the arrow
    manager.goTo(screenKey(1000, 0));
    events.clear();
    // The current screen is suspended before the new one is built, so a failed build has to resume
    // it and clear its covered mark.
    EXPECT_EQ(manager.push(screenKey(1900, 0)), 0u);
    EXPECT_EQ(events, (Log{"1000.0:suspend", "1000.0:resume"}));
    EXPECT_EQ(manager.current()->covered, 0);
    // Unlike a failed push, a failed goTo has no screen to fall back on, since the old stack is
    // gone by then. Posting an event to the empty stack returns 0.
    EXPECT_EQ(manager.goTo(screenKey(1950, 0)), 0u);  // no class: an empty stack
    EXPECT_EQ(manager.current(), nullptr);
    EXPECT_EQ(manager.postEvent(screenEvent(kEventPaint), 0), 0u);
}

TEST_F(Screens, GameChangedUnlessOpeningNewspaperHighScoresOrValue4000) {
    struct Case {
        uint16_t id, value;
        int changed;
    } cases[] = {{1000, 0, 0}, {1100, 5, 0}, {900, 1, 0}, {400, 4000, 0}, {400, 1, 1}, {200, 0, 1}};
    for (const Case& c : cases) {
        // The recorder's counter adds up over calls, so it is cleared before each case.
        shellRecorder.changed = 0;
        manager.goTo(screenKey(c.id, c.value));
        EXPECT_EQ(shellRecorder.changed, c.changed) << c.id << "." << c.value;
    }
}

TEST_F(Screens, ScreenBelow) {
    manager.goTo(screenKey(200, 0));
    manager.push(screenKey(300, 0));
    EXPECT_EQ(manager.screenBelow(manager.at(0)), manager.at(1));
    EXPECT_EQ(manager.screenBelow(manager.at(1)), nullptr);
    // A live screen that was never put on the stack must give null, just like the bottom screen
    // and a null argument.
    LogScreen stranger;
    EXPECT_EQ(manager.screenBelow(&stranger), nullptr);
    EXPECT_EQ(manager.screenBelow(nullptr), nullptr);
}

TEST_F(Screens, MusicRestartsOnlyWhenNeeded) {
    // The resource id is 50000 plus the index, so index 2 starts 50002. Stop and release are sent
    // first even though nothing is playing yet.
    manager.playMusic(2);
    EXPECT_EQ(shellRecorder.music, (Log{"stop", "release", "start 50002 loop"}));
    shellRecorder.music.clear();
    manager.playMusic(2);  // already playing: goes on
    EXPECT_TRUE(shellRecorder.music.empty());
    shellRecorder.allowed = false;
    manager.playMusic(5);  // switched off: only the index is kept
    EXPECT_EQ(shellRecorder.music, (Log{"stop", "release"}));
    EXPECT_EQ(manager.musicIndex(), 5);
    shellRecorder.allowed = true;
    shellRecorder.music.clear();
    // The index is already 5, but the shell reports nothing playing, so an unchanged index alone
    // does not suppress the start.
    manager.playMusic(5);  // asked again after switching on: starts
    EXPECT_EQ(shellRecorder.music, (Log{"stop", "release", "start 50005"}));
    manager.playMusic(-1);
    EXPECT_EQ(manager.musicIndex(), -1);
    shellRecorder.music.clear();
    manager.playMusic(21);  // no such tune
    EXPECT_TRUE(shellRecorder.music.empty());
}
