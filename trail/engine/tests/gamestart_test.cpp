// The game's objects in the running program: start-up makes them, and closing
// the main window with a changed game asks whether to save it first.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>

#include "platform/crt/crt.h"
#include "trail/engine/animsprite.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/resourcefile.h"
#include "trail/engine/stage.h"
#include "trail/engine/mainwindow.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/tests/tavik_run.h"
#include "trail/game/daily_simulation.h"
#include "trail/game/game_context.h"
#include "trail/game/game_document.h"
#include "trail/game/tests/test_support.h"

using namespace tavik_test;
using namespace win16;

namespace trail {
namespace {

bool gObjectsOnFirstPaint = false;

// The first screen as a game in progress: on its first paint the player has
// a name, so the game has changed since it started.
class PlayingScreen : public Screen {
public:
    uint32_t handleEvent(uint32_t event, uint32_t) override {
        if (eventCode(event) != kEventPaint) return 0;
        if (!named_) {
            gObjectsOnFirstPaint = gJournalStore && gGameContext && gGameDocument && gDailySimulation;
            if (gGameContext) gGameContext->setPlayerName("Ada");
            named_ = true;
        }
        if (gMainWindow && gMainWindow->beginPaint(0)) gMainWindow->endPaint();
        return 1;
    }

private:
    bool named_ = false;
};

int playingEntry(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    registerScreenClass(1000, [](uint16_t, uint16_t) { return new PlayingScreen; });
    return WinMain(instance, previous, commandLine, show);
}

// A screen's journal button and money bag as the game's rules move them:
// the sequences they show after a payment, a gain and a day's event.
struct SpriteSequences {
    int afterPayment = -1, afterGain = -1, buttonAfterDayEvent = -1;
} gSequences;

int sequenceOf(uint32_t spriteId) {
    auto* sprite = gMainStage ? dynamic_cast<AnimatedSprite*>(gMainStage->findSprite(spriteId)) : nullptr;
    return sprite ? sprite->currentSequence() : -1;
}

class MoneyScreen : public Screen {
public:
    MoneyScreen() {
        if (!gMainStage) return;
        new JournalButtonSprite(gMainStage, false);
        new MoneyBagSprite(gMainStage);
    }
    ~MoneyScreen() override {
        if (gMainStage) gMainStage->removeAll();
    }
    uint32_t handleEvent(uint32_t event, uint32_t) override {
        if (eventCode(event) != kEventPaint) return 0;
        if (!done_ && gGameContext && gDailySimulation) {
            gGameContext->changeSupply(0, -10);
            gSequences.afterPayment = sequenceOf(37501);
            gGameContext->changeSupply(0, 20);
            gSequences.afterGain = sequenceOf(37501);
            // Days on foot until one brings an event to write down.
            crt::srand(1);
            TravelState foot{.mode = kFoot};
            for (int day = 0; day < 200 && gDailySimulation->dayEventId() == dayevent::kNoEvent; ++day)
                gDailySimulation->advanceDay(foot);
            gDailySimulation->showDayEvent();
            gSequences.buttonAfterDayEvent = sequenceOf(37500);
            done_ = true;
        }
        if (gMainWindow && gMainWindow->beginPaint(1)) gMainWindow->endPaint();
        return 1;
    }

private:
    bool done_ = false;
};

int moneyEntry(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    registerScreenClass(1000, [](uint16_t, uint16_t) { return new MoneyScreen; });
    return WinMain(instance, previous, commandLine, show);
}

// Waits out the splash (its animation, a key to end its hold).
constexpr char kStart[] = "wait 2500\nkey Space\nwait 1000\n";

struct GameStart : TavikRun {
    void TearDown() override {
        clearScreenClasses();
        TavikRun::TearDown();
    }
};

// Closing the window asks; Cancel keeps the program running, so the second
// close asks again, and No ends it without a file.
TEST_F(GameStart, ClosingAChangedGameAsksAndCancelKeepsPlaying) {
    gObjectsOnFirstPaint = false;
    const std::string script = std::string(kStart) + "quit\nwait 300\nkey Esc\nwait 300\nquit\nwait 300\nkey N\nwait 300\n";
    EXPECT_EQ(run(script, 10000, playingEntry), 0);
    EXPECT_TRUE(gObjectsOnFirstPaint);
    ASSERT_EQ(messageBoxLog().size(), 2u);
    for (const MessageBoxRecord& box : messageBoxLog()) {
        EXPECT_EQ(box.caption, "Save?");
        EXPECT_EQ(box.text, "Do you wish to save changes to the file Untitled.gam?");
    }
    EXPECT_EQ(messageBoxLog()[0].result, IDCANCEL);
    EXPECT_EQ(messageBoxLog()[1].result, IDNO);
    // Shutdown released them.
    EXPECT_FALSE(gGameDocument);
    EXPECT_FALSE(gGameContext);
}

// Yes saves through the document: the Save As dialog takes a name (and asks
// before it creates the file), and the game is written to the user directory
// before the program ends.
TEST_F(GameStart, ClosingAChangedGameWithYesSavesItFirst) {
    const std::string script =
        std::string(kStart) + "quit\nwait 300\nkey Y\nwait 500\ntype trail1\nwait 100\nkey Enter\nwait 300\nkey Y\nwait 500\n";
    EXPECT_EQ(run(script, 10000, playingEntry), 0);
    ASSERT_EQ(messageBoxLog().size(), 2u);
    EXPECT_EQ(messageBoxLog()[0].caption, "Save?");
    EXPECT_EQ(messageBoxLog()[0].result, IDYES);
    EXPECT_EQ(messageBoxLog()[1].result, IDYES);  // create the file
    const std::string saved = file("trail1.gam");
    ASSERT_EQ(saved.size(), savefile::kFileBytes);
    EXPECT_EQ(saved.substr(0, 5), std::string("QUOB\0", 5));
    EXPECT_EQ(saved.substr(savefile::kRecord + ctx::playerName, 4), std::string("Ada\0", 4));
}

// Load Game (Ctrl+L) through the Open dialog: the game in the file replaces
// the running one and play goes on at its place.
std::string gResumedName;
uint16_t gResumedValue = 0;

class PlaceScreen : public Screen {
public:
    PlaceScreen() {
        gResumedName = gGameContext ? gGameContext->copyPlayerName() : "";
        gResumedValue = value;
    }
    uint32_t handleEvent(uint32_t event, uint32_t) override {
        if (eventCode(event) != kEventPaint) return 0;
        gResumedValue = value;
        if (gMainWindow && gMainWindow->beginPaint(0)) gMainWindow->endPaint();
        return 1;
    }
};

int placeEntry(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    registerScreenClass(200, [](uint16_t, uint16_t) { return new PlaceScreen; });
    return WinMain(instance, previous, commandLine, show);
}

TEST_F(GameStart, LoadGameResumesTheSavedGameAtItsPlace) {
    {
        testing::Game saved;
        saved.context->setPlayerName("Bea");
        saved.context->setSavedScreenId(200);
        saved.context->setSavedScreenValue(5000);
        const auto bytes = saved.document->image();
        std::ofstream(path("trail2.gam"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    gResumedName.clear();
    gResumedValue = 0;
    const std::string script = std::string(kStart) +
                               "key Ctrl+L\nwait 500\ntype trail2\nwait 100\nkey Enter\nwait 500\n"
                               "quit\nwait 300\nkey N\nwait 300\n";
    EXPECT_EQ(run(script, 10000, placeEntry), 0);
    EXPECT_EQ(gResumedName, "Bea");
    EXPECT_EQ(gResumedValue, 5000);
}

// A run killed without its clean-up leaves TAVIK.LCK behind: the next run is
// still the first copy, as only a lock held by a running copy counts. While
// one is held, the run is the second copy and ends before its window.
TEST_F(GameStart, OnlyALockHeldByARunningCopyMakesASecondCopy) {
    std::ofstream(path("TAVIK.LCK")) << "left by a killed run";
    gObjectsOnFirstPaint = false;
    EXPECT_EQ(run(std::string(kStart) + "quit\nwait 300\nkey N\nwait 300\n", 10000, playingEntry), 0);
    EXPECT_TRUE(gObjectsOnFirstPaint);

    host::endSessionForTest();
    const int held = ::open(path("TAVIK.LCK").c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    gObjectsOnFirstPaint = false;
    EXPECT_EQ(run(std::string(kStart) + "quit\nwait 300\n", 10000, playingEntry), 0);
    EXPECT_FALSE(gObjectsOnFirstPaint);
    ::close(held);
}

// An unchanged game ends at once.
// Without the library the No Data File dialog asks first: Quit (Esc) ends the
// program before its settings are read; Retry goes on with loose files.
TEST_F(GameStart, NoDataFileDialogQuitsOrGoesOn) {
    noDataDialog = true;
    EXPECT_EQ(run("wait 300\nkey Esc\nwait 300\n", 10000), 0);
    EXPECT_FALSE(std::filesystem::exists(user / "tavik.ini"));
    EXPECT_TRUE(messageBoxLog().empty());

    host::endSessionForTest();
    EXPECT_EQ(run("wait 300\nkey Enter\n" + std::string(kStart) + "quit\nwait 300\n", 10000), 0);
    EXPECT_TRUE(std::filesystem::exists(user / "tavik.ini"));
}

// A library that is there but cannot be read ends the program with a box
// that names it, and a non-zero exit, before the settings are read.
TEST_F(GameStart, ADamagedLibraryIsNamedBeforeTheProgramEnds) {
    std::ifstream in(std::string(CLASSICS_BINARY_DIR) + "/data/tavik/TAVIKRES", std::ios::binary);
    const std::string good{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(good.size(), 200u);
    auto withWord = [&](size_t at) {
        std::string bytes = good;
        bytes[at] = bytes[at + 1] = '\xFF';
        return bytes;
    };
    const struct {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"empty", ""},
        {"header cut short", good.substr(0, 60)},
        {"directory cut short", good.substr(0, 100)},
        {"type count FFFFh", withWord(84)},
        {"resource count FFFFh", withWord(86)},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.what);
        host::endSessionForTest();
        std::filesystem::remove(user / "tavik.ini");
        std::ofstream(path("TAVIKRES"), std::ios::binary) << d.bytes;
        EXPECT_NE(run("wait 300\nkey Enter\nwait 300\n", 10000), 0);
        ASSERT_EQ(messageBoxLog().size(), 1u);
        const MessageBoxRecord& box = messageBoxLog().back();
        EXPECT_EQ(box.caption, "Damaged Data File");
        EXPECT_NE(box.text.find("TAVIKRES is damaged"), std::string::npos);
        EXPECT_NE(box.text.find(path("TAVIKRES")), std::string::npos) << box.text;
        EXPECT_FALSE(std::filesystem::exists(user / "tavik.ini"));
    }
}

TEST_F(GameStart, ClosingAnUnchangedGameAsksNothing) {
    EXPECT_EQ(run(std::string(kStart) + "quit\nwait 300\n", 10000), 0);
    EXPECT_TRUE(messageBoxLog().empty());
}

// The rules reach the stage through the game objects' shell: a payment and
// a gain animate the money bag, a day's event the journal button.
TEST_F(GameStart, MoneyAndDayEventsAnimateTheStageSprites) {
    libraryPlaces() = LibraryPlaces{{std::string(CLASSICS_BINARY_DIR) + "/data/tavik"}, {}, nullptr};
    gSequences = {};
    EXPECT_EQ(run(std::string(kStart) + "quit\nwait 300\nkey N\nwait 300\n", 10000, moneyEntry), 0);
    libraryPlaces() = LibraryPlaces{};
    EXPECT_EQ(gSequences.afterPayment, 2);
    EXPECT_EQ(gSequences.afterGain, 1);
    EXPECT_EQ(gSequences.buttonAfterDayEvent, 4);
    EXPECT_EQ(messageBoxLog().size(), 1u);  // the money changed the game
}

}  // namespace
}  // namespace trail
