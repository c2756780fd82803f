// The date panel's page turn and the texts of screen 1800, built on a main
// stage over the demo library with a clock the test moves and a window port
// that counts what is written on it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "trail/data/tavikdata.h"
#include "trail/engine/alarmset.h"
#include "trail/engine/celsource.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/port.h"
#include "trail/engine/resourcefile.h"
#include "trail/engine/stage.h"
#include "trail/game/date_panel.h"
#include "trail/game/game_context.h"
#include "trail/game/picture_screens.h"

namespace trail {
namespace {

uint32_t gMs = 0;
uint32_t testClock() { return gMs; }

// Text is written after its colour is chosen: each choice counts one writing.
struct CountingPort : WindowPort {
    void setTextColor(ColourIndex colour) override {
        ++writes;
        WindowPort::setTextColor(colour);
    }
    int writes = 0;
};

struct OnDemoLibrary : ::testing::Test {
    void SetUp() override {
        file = ResourceFile::openPath(std::string(CLASSICS_BINARY_DIR) + "/data/tavik/TAVIKRES");
        ASSERT_TRUE(file);
        registerStandardTemplates(*file);
        gResourceFile = file.get();
        gMs = 0;
        setMillisecondSource(testClock);
        Rect area(0, 0, 400, 600);
        stage = std::make_unique<MainStage>(area, nullptr);
        gMainStage = stage.get();
        gGameContext = &context;
        gWindowPort = &port;
    }
    void TearDown() override {
        gWindowPort = nullptr;
        gGameContext = nullptr;
        gMainStage = nullptr;
        stage.reset();
        gPictureCache->purgeAll();
        gResourceFile = nullptr;
        setMillisecondSource(nullptr);
    }
    // One game tick on, and the stage's update.
    void tick() {
        gMs += 16;
        stage->update(nullptr, true);
    }

    std::unique_ptr<ResourceFile> file;
    std::unique_ptr<MainStage> stage;
    GameContext context;
    CountingPort port;
};

using DatePanelTest = OnDemoLibrary;

TEST_F(DatePanelTest, ThePageOfTheYear) {
    DatePanel panel(gMainStage, 250, 140);
    ASSERT_TRUE(panel.base() && panel.turning());
    EXPECT_EQ(panel.base()->cel, 0);
    EXPECT_EQ(panel.turning()->cel, 1);
    while (context.monthsElapsed() <= 5) context.advanceDate();
    panel.turnPage();  // the first page of 1898
    EXPECT_EQ(panel.base()->cel, 6);
    DatePanel later(gMainStage, 498, 166);
    EXPECT_EQ(later.base()->cel, 6);
}

TEST_F(DatePanelTest, ATurnShowsFourCelsForFourTicksEachThenWritesTheDateOnce) {
    DatePanel panel(gMainStage, 250, 140);
    panel.turnPage();
    std::vector<int> cels;
    for (int i = 0; i < 20; ++i) {
        tick();
        cels.push_back(panel.turning()->cel);
        panel.drawDate(false);  // as the owners do on their ticks
    }
    const std::vector<int> expected = {2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 1, 1, 1, 1};
    EXPECT_EQ(cels, expected);
    EXPECT_EQ(port.writes, 1);
    EXPECT_EQ(port.textColour, 88);
    EXPECT_EQ(panel.turning()->turning, 0);
}

TEST_F(DatePanelTest, APaintWritesAtOnceAndAHeldPageWaits) {
    DatePanel panel(gMainStage, 250, 140);
    panel.turnPage();
    for (int i = 0; i < 6; ++i) tick();
    panel.drawDate(true);  // a paint in the middle of the turn
    EXPECT_EQ(port.writes, 1);
    panel.turning()->hold = 1;  // a covered screen holds its page
    for (int i = 0; i < 40; ++i) tick();
    EXPECT_EQ(panel.turning()->cel, 3);
    panel.drawDate(false);
    EXPECT_EQ(port.writes, 1);  // nothing new to write yet
    panel.turning()->hold = 0;
    for (int i = 0; i < 12; ++i) tick();
    EXPECT_EQ(panel.turning()->cel, 1);
    panel.drawDate(false);
    EXPECT_EQ(port.writes, 2);
}

using NewsPicture = OnDemoLibrary;

// Screen 1800 (value v) shows strings 2v and 2v + 1 of list 1800 under the
// top of picture 10, each cut to its 64-byte buffer; a value past the list
// shows nothing.
TEST_F(NewsPicture, TextsChosenByTheValue) {
    const std::vector<std::string>* texts = nullptr;
    for (const tavikdata::StringsDef& list : tavikdata::stringLists())
        if (list.id == 1800) texts = &list.strings;
    ASSERT_TRUE(texts);
    for (uint16_t v : {0, 2, 3, 7}) {
        Screen1800 screen(v);
        ASSERT_TRUE(screen.sprite());
        EXPECT_EQ(screen.text(0), (*texts)[2 * v].substr(0, 63)) << v;
        EXPECT_EQ(screen.text(1), (*texts)[2 * v + 1].substr(0, 63)) << v;
        const Rect& picture = screen.sprite()->bounds;
        EXPECT_EQ(screen.textRect(0).top, picture.top + 80);
        EXPECT_EQ(screen.textRect(1).top, picture.top + 110);
        EXPECT_EQ(screen.textRect(1).bottom, picture.bottom);
        screen.draw();
        EXPECT_EQ(port.textColour, 88);
    }
    Screen1800 past(static_cast<uint16_t>(texts->size() / 2));
    EXPECT_EQ(past.text(0), "");
    EXPECT_EQ(past.text(1), "");
}

}  // namespace
}  // namespace trail
