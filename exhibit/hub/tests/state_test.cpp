/*
 * Checks which saved values come back from the state file and which are replaced on loading.
 * StateFile fills the two global tables, turns them into bytes and zeroes the tables, so what a
 * test reads after TakeStateFile comes from loading and not from leftovers. The last test goes
 * through SaveGameState and LoadGameState instead, with a map in memory as the disk. The tables
 * are shared by the tests, so each test sets them before relying on them.
 */
#include "exhibit/hub/state.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "exhibit/engine/actors.h"
#include "exhibit/engine/startup.h"
#include "exhibit/game/routines.h"

namespace exhibit {
namespace {

// A state file with entry i = i * 1000 - 7 and completion entry c = c + 1,
// then `change` applied to its module state.
std::string StateFile(const std::function<void()>& change = {}) {
    for (size_t i = 0; i < ModuleState.size(); ++i) ModuleState[i] = static_cast<int32_t>(i) * 1000 - 7;
    for (size_t c = 0; c < CompletionTable.size(); ++c) CompletionTable[c] = static_cast<int32_t>(c) + 1;
    // The pattern gives -7, 993, 1993 and so on, never a view from 1 to 24, so loading would
    // replace these three entries. They get a valid view here, before the change, which may still
    // overwrite them.
    ModuleState[kReturnView] = ModuleState[kPreviousView] = ModuleState[kCurrentView] = 21;
    if (change) change();
    std::string bytes = StateFileBytes();
    ModuleState.fill(0);
    CompletionTable.fill(0);
    return bytes;
}

TEST(StateFile, FiveHundredLittleEndianBytesRoundTrip) {
    std::string bytes = StateFile([] {
        ModuleState[81] = 0x88;
        ModuleState[60] = -2;
    });
    ASSERT_EQ(bytes.size(), kStateFileSize);
    EXPECT_EQ(static_cast<uint8_t>(bytes[81 * 4]), 0x88);
    EXPECT_EQ(bytes.substr(60 * 4, 4), std::string("\xFE\xFF\xFF\xFF", 4));
    // The 100 module-state entries of 4 bytes take bytes 0 to 399, so completion entry 9 starts at
    // 436 and holds 9 + 1 = 10.
    EXPECT_EQ(static_cast<uint8_t>(bytes[400 + 9 * 4]), 10);  // completion entry 9
    ASSERT_TRUE(TakeStateFile(bytes));
    EXPECT_EQ(ModuleState[81], 0x88);
    EXPECT_EQ(ModuleState[60], -2);
    EXPECT_EQ(ModuleState[99], 99 * 1000 - 7);
    EXPECT_EQ(CompletionTable[24], 25);
}

TEST(StateFile, OtherSizesCountAsMissing) {
    std::string good = StateFile();
    for (size_t size : {size_t{0}, size_t{4}, size_t{400}, size_t{499}, size_t{501}, size_t{1000}}) {
        SCOPED_TRACE(size);
        std::string bytes = good;
        // Shorter sizes cut the good file and longer ones pad it, so the 501-byte case starts with
        // a complete valid file and must still be refused. The 5s and 6s set next show that a
        // refusal changes neither table.
        bytes.resize(size, '\x01');
        ModuleState.fill(5);
        CompletionTable.fill(6);
        EXPECT_FALSE(TakeStateFile(bytes));
        EXPECT_EQ(ModuleState[0], 5);
        EXPECT_EQ(ModuleState[99], 5);
        EXPECT_EQ(CompletionTable[24], 6);
    }
}

TEST(StateFile, TheMomentOfSavingIsNotTakenBack) {
    struct Case {
        int entry;
        int32_t saved, taken;
        const char* what;
    } cases[] = {
        {kCloseUpOpen, 1, 0, "saved with the board open"},
        {6, 0x1234, 0, "a set handle of the old run"},
        {12, 77, 0, "the close-up's position"},
        {kCarriedItem, 40, -1, "an item on the mouse"},
        {kCursorShape, 16, 0, "the cursor shape"},
        {kCurrentView, 0, 21, "no view"},
        {kCurrentView, 25, 21, "past the hub's views"},
        {kPreviousView, -100000, 21, "a hostile previous view"},
        {kReturnView, 24, 24, "the board's view is a view"},
        {kCurrentView, 1, 1, "the first view"},
        {13, 12345, 12345, "the guide's state is kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = StateFile([&] { ModuleState[static_cast<size_t>(c.entry)] = c.saved; });
        // StateFile has zeroed the tables by now, so an expected 21 or -1 must have been written
        // by the load itself.
        ASSERT_TRUE(TakeStateFile(bytes));
        EXPECT_EQ(ModuleState[static_cast<size_t>(c.entry)], c.taken);
    }
}

TEST(StateFile, SavedAndLoadedAsVestroTmpInTheGameDirectory) {
    std::map<std::string, std::string> files;
    SetGameFiles(GameFiles{[&](const std::string& name) -> std::optional<std::string> {
                               auto it = files.find(name);
                               if (it == files.end()) return std::nullopt;
                               return it->second;
                           },
                           [&](const std::string& name, const std::string& bytes) {
                               files[name] = bytes;
                               return true;
                           }});
    // The directory keeps its trailing backslash, as the expected key is this text directly
    // followed by vestro.tmp.
    GameDirectory = "C:\\GAME\\";
    ModuleState.fill(3);
    EXPECT_FALSE(LoadGameState());  // no file: the state stays
    EXPECT_EQ(ModuleState[50], 3);
    CompletionTable.fill(0);
    CompletionTable[9] = 1;
    SaveGameState();
    ASSERT_EQ(files.count("C:\\GAME\\vestro.tmp"), 1u);
    EXPECT_EQ(files["C:\\GAME\\vestro.tmp"].size(), kStateFileSize);
    ModuleState.fill(0);
    CompletionTable.fill(0);
    EXPECT_TRUE(LoadGameState());
    EXPECT_EQ(ModuleState[50], 3);
    EXPECT_EQ(CompletionTable[9], 1);
    // The two callbacks refer to the local map, so they must be gone before the test returns.
    SetGameFiles(GameFiles{});
    GameDirectory.clear();
}

}  // namespace
}  // namespace exhibit
