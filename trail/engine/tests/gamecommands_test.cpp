// The File commands, See Journal and the High Score List on the program's own
// game objects, with a recording UI in place of the boxes and dialogs; and the
// save question that closing the window and ending the session ask.
#include <gtest/gtest.h>

#include "platform/win16/testing.h"
#include "trail/engine/gamecommands.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/winmain.h"
#include "trail/game/game_context.h"
#include "trail/game/game_document.h"
#include "trail/game/journal_store.h"
#include "trail/game/tests/test_support.h"

namespace trail {
namespace {

using testing::FakeUi;
using testing::TempDir;

// A screen that only keeps its place on the stack.
class StubScreen : public Screen {
public:
    uint32_t handleEvent(uint32_t, uint32_t) override { return 1; }
};

class GameCommands : public ::testing::Test {
protected:
    void SetUp() override {
        win16::test::useVirtualBackend();
        crt::srand(7);
        for (uint16_t id : {200, 400, 500, 900, 1000, 1100})
            registerScreenClass(id, [](uint16_t, uint16_t) { return new StubScreen; });
        gScreenManager = new ScreenManager;
        makeGameObjects(&ui);
        gScreenManager->goTo(screenKey(200, 4000));
    }
    void TearDown() override {
        delete gScreenManager;
        gScreenManager = nullptr;
        releaseGameObjects();
        clearScreenClasses();
        win16::resetForTest();
    }

    // A game in progress: a name, money spent, a journal entry, unsaved.
    void playABit() {
        gGameContext->setPlayerName("Ada");
        gGameContext->changeSupply(0, -100);
        gJournalStore->setText("Day one on the trail.");
        gGameDocument->setDirty(1);
    }
    uint16_t currentId() const { return gScreenManager->current() ? gScreenManager->current()->id : 0; }
    bool command(win16::WORD id) { return handleGameFileCommand(win16::HWND{}, id); }

    FakeUi ui;
    TempDir dir;
};

TEST_F(GameCommands, NewGameAsksFirstAndCancelKeepsTheGame) {
    playABit();
    const auto record = gGameContext->record();
    ui.answers = {mb::IDCANCEL};
    EXPECT_TRUE(command(kCmdNewGame));
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Save?");
    EXPECT_EQ(currentId(), 200);
    EXPECT_EQ(gGameContext->record(), record);
    EXPECT_EQ(gGameDocument->dirty(), 1);

    ui.answers = {mb::IDNO};
    EXPECT_TRUE(command(kCmdNewGame));
    EXPECT_EQ(currentId(), 1000);
    EXPECT_EQ(gScreenManager->current()->value, 1);
    EXPECT_EQ(gGameContext->copyPlayerName(), "");
    EXPECT_EQ(gGameContext->supply(0), 350);
    EXPECT_TRUE(gJournalStore->text().empty());
    EXPECT_EQ(gGameDocument->dirty(), 0);
}

// Yes saves first (through Save as for an unnamed game); a save that fails
// stops the command.
TEST_F(GameCommands, NewGameSavesOnYesAndStopsWhenTheSaveFails) {
    playABit();
    ui.answers = {mb::IDYES};
    ui.files = {dir.path("nodir/game.gam")};  // no such directory: the save fails
    EXPECT_TRUE(command(kCmdNewGame));
    EXPECT_EQ(currentId(), 200);
    EXPECT_EQ(gGameContext->copyPlayerName(), "Ada");
    EXPECT_EQ(gGameDocument->dirty(), 1);

    ui.answers = {mb::IDYES};
    ui.files = {dir.path("game.gam")};
    EXPECT_TRUE(command(kCmdNewGame));
    EXPECT_EQ(testing::readAll(dir.path("game.gam")).size(), savefile::kFileBytes);
    EXPECT_EQ(currentId(), 1000);
    EXPECT_EQ(gGameContext->copyPlayerName(), "");
}

TEST_F(GameCommands, SaveAsThenLoadGoesBackToTheSavedScreen) {
    playABit();
    gGameContext->setSavedScreenId(400);
    gGameContext->setSavedScreenValue(31000);
    ui.files = {dir.path("trail.gam")};
    EXPECT_TRUE(command(kCmdSaveGameAs));
    EXPECT_EQ(ui.dialogs.back(), FileDialog::SaveGame);
    EXPECT_EQ(gGameDocument->dirty(), 0);
    EXPECT_EQ(gGameDocument->fileTitle(), "trail.gam");
    const auto record = gGameContext->record();
    const std::string journal(gJournalStore->text());

    // Save writes to the same file without asking for a name.
    gGameContext->changeSupply(0, 5);
    EXPECT_TRUE(command(kCmdSaveGame));
    EXPECT_EQ(ui.dialogs.size(), 1u);
    EXPECT_EQ(gGameDocument->dirty(), 0);
    const auto saved = gGameContext->record();

    gGameContext->setPlayerName("Someone else");
    gJournalStore->setText("Other words.");
    gGameDocument->setDirty(1);
    ui.answers = {mb::IDNO};
    ui.files = {dir.path("trail.gam")};
    EXPECT_TRUE(command(kCmdLoadGame));
    EXPECT_EQ(gGameContext->record(), saved);
    EXPECT_NE(saved, record);
    EXPECT_EQ(gJournalStore->text(), journal);
    EXPECT_FALSE(gGameContext->frozen());
    EXPECT_EQ(gGameDocument->dirty(), 0);
    ASSERT_TRUE(gScreenManager->pending());
    EXPECT_EQ(gScreenManager->queued().kind, ScreenRequest::kGoTo);
    EXPECT_EQ(gScreenManager->queued().idOrCount, 400);
    EXPECT_EQ(gScreenManager->queued().value, 31000);
}

// A refused file, and a cancelled dialog, leave the running game exactly as
// it was, its file name included, and queue no screen.
TEST_F(GameCommands, RefusedLoadLeavesTheGameAsItWas) {
    playABit();
    ui.files = {dir.path("mine.gam")};
    ASSERT_TRUE(command(kCmdSaveGameAs));
    gGameContext->changeSupply(0, 10);

    auto bad = gGameDocument->image();
    bad[0] = 'X';
    testing::writeAll(dir.path("bad.gam"), {bad.begin(), bad.end()});
    testing::writeAll(dir.path("short.gam"), {bad.begin(), bad.begin() + 100});
    const auto record = gGameContext->record();
    const auto buffer = gJournalStore->buffer();
    for (const char* name : {"bad.gam", "short.gam", "missing.gam"}) {
        ui.messages.clear();
        ui.answers = {mb::IDNO};
        ui.files = {dir.path(name)};
        EXPECT_TRUE(command(kCmdLoadGame));
        EXPECT_EQ(ui.messages.size(), 2u) << name;  // the save question, then the refusal
        EXPECT_EQ(gGameContext->record(), record) << name;
        EXPECT_EQ(gJournalStore->buffer(), buffer) << name;
        EXPECT_EQ(gGameDocument->fileTitle(), "mine.gam") << name;
        EXPECT_EQ(gGameDocument->dirty(), 1) << name;
        EXPECT_FALSE(gScreenManager->pending()) << name;
    }
    ui.answers = {mb::IDNO};
    ui.files = {std::nullopt};
    EXPECT_TRUE(command(kCmdLoadGame));
    EXPECT_EQ(gGameContext->record(), record);
    EXPECT_FALSE(gScreenManager->pending());
}

// A game saved before its first place has no screen to resume on: it goes on
// from the journal, as after the opening, rather than to no screen at all.
TEST_F(GameCommands, LoadOfAGameWithoutAResumeScreenGoesToTheJournal) {
    ui.files = {dir.path("early.gam")};
    ASSERT_TRUE(command(kCmdSaveGameAs));
    ui.files = {dir.path("early.gam")};
    EXPECT_TRUE(command(kCmdLoadGame));
    ASSERT_TRUE(gScreenManager->pending());
    EXPECT_EQ(gScreenManager->queued().idOrCount, 500);
    EXPECT_EQ(gScreenManager->queued().value, 1);
    gScreenManager->step();
    EXPECT_EQ(currentId(), 500);
}

TEST_F(GameCommands, CloseGameSeeJournalAndHighScores) {
    playABit();
    ui.answers = {mb::IDCANCEL};
    EXPECT_TRUE(command(kCmdCloseGame));
    EXPECT_EQ(currentId(), 200);

    ui.answers = {mb::IDNO};
    EXPECT_TRUE(command(kCmdCloseGame));
    EXPECT_EQ(currentId(), 1100);
    EXPECT_EQ(gScreenManager->at(1)->id, 200);

    EXPECT_TRUE(command(kCmdHighScores));
    EXPECT_EQ(currentId(), 900);

    EXPECT_TRUE(command(kCmdSeeJournal));
    ASSERT_TRUE(gScreenManager->pending());
    EXPECT_EQ(gScreenManager->queued().kind, ScreenRequest::kGoTo);
    EXPECT_EQ(gScreenManager->queued().idOrCount, 500);
    EXPECT_EQ(gScreenManager->queued().value, 0);

    for (win16::WORD other : {1006, 2000, 3001, 4000, 5000}) EXPECT_FALSE(command(other)) << other;
}

TEST_F(GameCommands, SaveJournalWritesTheJournalText) {
    playABit();
    ui.files = {dir.path("journal")};
    EXPECT_TRUE(command(kCmdSaveJournal));
    const auto bytes = testing::readAll(dir.path("journal.WRI"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "Day one on the trail.");
}

// Closing the window and ending the session ask as Exit does: Cancel keeps
// the program running, Yes saves through the document.
TEST_F(GameCommands, CloseAndSessionEndAskTheDocument) {
    playABit();
    ui.files = {dir.path("kept.gam")};
    ASSERT_TRUE(command(kCmdSaveGameAs));
    gGameContext->changeSupply(0, 1);
    ASSERT_EQ(gGameDocument->dirty(), 1);

    win16::MSG msg;
    ui.answers = {mb::IDCANCEL, mb::IDCANCEL};
    EXPECT_EQ(mainWindowProc(win16::HWND{}, win16::WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(mainWindowProc(win16::HWND{}, win16::WM_QUERYENDSESSION, 0, 0), 0);
    EXPECT_FALSE(win16::PeekMessage(&msg, win16::HWND{}, win16::WM_QUIT, win16::WM_QUIT, win16::PM_REMOVE));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "Do you wish to save changes to the file kept.gam?");
    EXPECT_TRUE(gGameDocument);

    const auto expected = gGameDocument->image();
    ui.answers = {mb::IDYES};
    EXPECT_EQ(mainWindowProc(win16::HWND{}, win16::WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(win16::PeekMessage(&msg, win16::HWND{}, win16::WM_QUIT, win16::WM_QUIT, win16::PM_REMOVE));
    EXPECT_EQ(testing::readAll(dir.path("kept.gam")), std::vector<uint8_t>(expected.begin(), expected.end()));
    // Shutdown released the game's objects (and the screen manager).
    EXPECT_FALSE(gGameDocument);
    EXPECT_FALSE(gGameContext);
    EXPECT_FALSE(gScreenManager);
}

}  // namespace
}  // namespace trail
