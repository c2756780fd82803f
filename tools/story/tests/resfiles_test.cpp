// The menu and help text file and the dialog file: written by the tools,
// read as the program reads them, damaged on purpose; and datatool's
// listings of the demo files.
#include "tools/story/resfiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tools/datatool/testing.h"

namespace {

namespace fs = std::filesystem;
using story::DialogDef;
using story::DialogItemDef;
using story::MenuDef;
using story::MenuItem;

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(MenuFile, MenusSpecAndHelpReadAsWritten) {
    MenuItem quit;
    quit.text = "Quit";
    quit.key = 'Q';
    MenuItem sound;
    sound.text = "Sound";
    sound.checked = true;
    sound.disabled = true;
    MenuItem line;
    line.text = "____";
    std::vector<MenuDef> menus(6);
    // Six menus are needed, since CheckMenuFile below refuses a file with fewer MENU lines.
    for (int m = 0; m < 6; ++m) menus[static_cast<size_t>(m)].title = "M" + std::to_string(m + 1);
    // Index 1 here is menu 2 to ParseMenuLine, which counts from 1; the other five menus stay
    // without items.
    menus[1].items = {sound, line, quit};
    story::SpecEntry spec;
    spec.menu = 3;
    spec.item = 1;
    spec.names = {"", "Clear", "Cut"};
    // Number 1 is written twice on purpose, to show which entry a lookup takes.
    const auto file =
        storytools::WriteMenuFile(menus, spec, {{1, "one\r\n"}, {12, "twelve"}, {1, "later one"}});
    const auto titles = story::ReadMenuTitles(file);
    EXPECT_EQ(titles[0], "M1");
    EXPECT_EQ(titles[5], "M6");
    MenuDef m;
    ASSERT_TRUE(story::ParseMenuLine(file, 2, m));
    ASSERT_EQ(m.items.size(), 3u);
    EXPECT_EQ(m.items[0].text, "Sound");
    EXPECT_TRUE(m.items[0].checked && m.items[0].disabled);
    // An item without an Alt equivalent reads back with key 0.
    EXPECT_EQ(m.items[0].key, 0);
    EXPECT_TRUE(m.items[1].separator());
    EXPECT_EQ(m.items[2].key, 'Q');
    EXPECT_FALSE(m.items[2].checked || m.items[2].disabled);
    // m still holds the three items of menu 2, so this also shows that parsing clears what an
    // earlier call left.
    ASSERT_TRUE(story::ParseMenuLine(file, 1, m));
    EXPECT_TRUE(m.items.empty());
    EXPECT_FALSE(story::ParseMenuLine(file, 7, m));
    const story::SpecEntry s = story::ReadSpecLine(file);
    EXPECT_TRUE(s.found);
    EXPECT_EQ(s.menu, 3);
    EXPECT_EQ(s.item, 1);
    // The empty first name has to survive, or the later names would move down by one.
    EXPECT_EQ(s.names, spec.names);
    std::string text;
    ASSERT_TRUE(story::FindHelpText(file, 1, text));
    EXPECT_EQ(text, "one\r\n");  // the first entry of a number wins
    ASSERT_TRUE(story::FindHelpText(file, 12, text));
    EXPECT_EQ(text, "twelve");
    EXPECT_FALSE(story::FindHelpText(file, 2, text));
    // A lookup that failed must not spoil the next one, nor leave text of its own behind.
    ASSERT_TRUE(story::FindHelpText(file, 1, text));
    EXPECT_EQ(story::CheckMenuFile(file), "");
    // The last entry runs to the end of the file.
    const auto entries = story::ListHelpEntries(file);
    // The listing keeps both entries of number 1, while FindHelpText stops at the first.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].offset + entries[2].length, file.size());
}

TEST(MenuFile, WhatTheProgramCutsTheToolsRefuse) {
    // These are five sound lines, menus 2 to 6; each case puts its own first line in front. The
    // case with an empty first line therefore has five MENU lines in all and fails the count.
    std::string six;
    for (int m = 2; m <= 6; ++m) six += "MENUT" + std::to_string(m) + ",A\r\n";
    std::string items;
    // Items I0 to I20 make 21, one more than a menu may hold.
    for (int i = 0; i < 21; ++i) items += ",I" + std::to_string(i);
    // The sum is 5 for "MENUT" and 7 x 61 for the items with their commas. Each item stays below
    // 64, so the line length is the one limit broken.
    std::string longItems;  // seven items of 60: 432 characters
    for (int i = 0; i < 7; ++i) longItems += "," + std::string(60, 'x');
    // Each case breaks one rule just past its limit where there is one. In the second, ten x,
    // "MENU" and the five letters of "Title" make 19 characters, one more than the 18 in which a
    // title has to end; the MENU mark need not stand at the start of its line.
    struct Case {
        std::string first;  // the first MENU line
        std::string problem;
    } cases[] = {
        {"MENUSixteen letters!,A\r\n", "a menu title is longer than 15 characters"},
        {"xxxxxxxxxxMENUTitle,A\r\n", "a menu title does not fit in the first 18 characters of its line"},
        {"MENUT" + items + "\r\n", "a menu has more than 20 items"},
        {"MENUT," + std::string(65, 'x') + "\r\n", "an item is longer than 64 characters"},
        {"MENUT,Item|q\r\n", "an Alt equivalent is no capital letter"},
        {"MENUT" + longItems + "\r\n", "a line is longer than 399 characters"},
        {"", "it has fewer than six MENU lines"},
        {"MENUT,A\r\nHLPx1text", "an HLP entry has no two-digit number"},
    };
    for (const Case& c : cases) {
        const auto file = Bytes(c.first + six);
        EXPECT_EQ(story::CheckMenuFile(file), c.problem) << c.first;
        // The program reads them all the same, never past its limits.
        const auto titles = story::ReadMenuTitles(file);
        // Reading is lenient where checking is strict: the same file that CheckMenuFile refuses
        // still gives titles, cut to 15 characters.
        for (const auto& t : titles) EXPECT_LE(t.size(), 15u);
        MenuDef m;
        // Whether a damaged line parses is left open here; what counts is that a line that does
        // parse stays inside the limits.
        if (story::ParseMenuLine(file, 1, m)) {
            EXPECT_LE(m.items.size(), 20u);
            for (const MenuItem& i : m.items) EXPECT_LE(i.text.size(), 64u);
        }
    }
    // A line of 400 and more characters is read in pieces of 399.
    const auto lines = story::MenuFileLines(Bytes(std::string(800, 'a') + "\r\nb"));
    // 800 characters give pieces of 399, 399 and 2, and "b" is the fourth line.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].size(), 399u);
    EXPECT_EQ(lines[3], "b");
    // No SPEC line; a SPEC line without its digits.
    EXPECT_FALSE(story::ReadSpecLine(Bytes(six)).found);
    EXPECT_FALSE(story::ReadSpecLine(Bytes("SPEC3x1a,b\r\n")).found);
    // HLP at the very end: no number, no text.
    std::string text;
    EXPECT_FALSE(story::FindHelpText(Bytes("HLP0"), 0, text));
}

// The rectangle is made from the item number, so items can be told apart by it. Its order is top,
// left, bottom, right, and the right edge of -3 shows that coordinates keep their sign through the
// file.
DialogItemDef Item(int n, int kind, const std::string& text, uint8_t visible = 1, uint8_t state = 0,
                   int value = 0) {
    DialogItemDef d;
    d.number = static_cast<int16_t>(n);
    d.kind = static_cast<int16_t>(kind);
    d.rect = story::Rect{static_cast<int16_t>(n), 2, static_cast<int16_t>(n + 10), -3};
    d.text = text;
    d.visible = visible;
    d.state = state;
    d.value = static_cast<int16_t>(value);
    return d;
}

TEST(DialogFile, DialogsFoundAsWrittenAndDamageGivesNoItems) {
    // Dialog 141 has a title, three items and default item 2; dialog 128 has an empty title and no
    // items, the smallest dialog that must still be found.
    const std::vector<storytools::DialogIn> in = {
        {141,
         story::Rect{50, 40, 150, 280},
         "Alert",
         2,
         {Item(1, 4, "Cancel", 0, 255), Item(2, 4, "OK"), Item(7, 32, "", 1, 0, 3)}},
        {128, story::Rect{1, 2, 3, 4}, "", 0, {}},
    };
    // The file is not const because its last test changes one byte in place.
    auto file = storytools::WriteDialogFile(in);
    DialogDef d;
    ASSERT_TRUE(story::FindDialog(file, 141, d));
    EXPECT_EQ(d.rect.top, 50);
    EXPECT_EQ(d.rect.right, 280);
    EXPECT_EQ(d.defaultItem, 2);
    ASSERT_EQ(d.items.size(), 3u);
    EXPECT_EQ(d.items[0].text, "Cancel");
    EXPECT_EQ(d.items[0].visible, 0);
    EXPECT_EQ(d.items[0].state, 255);
    EXPECT_EQ(d.items[2].number, 7);
    EXPECT_EQ(d.items[2].value, 3);
    EXPECT_EQ(d.items[2].rect.right, -3);
    ASSERT_TRUE(story::FindDialog(file, 128, d));
    // d held the three items of dialog 141, so an empty list shows that each lookup starts afresh.
    EXPECT_TRUE(d.items.empty());
    std::string error;
    EXPECT_EQ(story::ListDialogs(file, error).size(), 2u);
    EXPECT_EQ(error, "");
    // A missing DLOG: no size, no items.
    EXPECT_FALSE(story::FindDialog(file, 999, d));
    // The bottom edge was 3 from dialog 128; a failed lookup has to reset it and not leave the old
    // frame.
    EXPECT_EQ(d.rect.bottom, 0);
    EXPECT_TRUE(d.items.empty());
    // A DITL cut anywhere in its items: the dialog keeps its frame, no items.
    const size_t ditl141 = 20 + 5;  // DLOG 141 with its 5-byte title
    // The list has a 10-byte head and items of 24 bytes plus text: 30 for "Cancel", 26 for "OK"
    // and 24 for the empty one, so it ends at 115. The cuts run from 34, one byte short of the
    // head, to 111 inside the last item. The step of 7 makes them fall in different fields.
    for (size_t cut = ditl141 + 9; cut < ditl141 + 10 + 30 + 26 + 24; cut += 7) {
        const std::vector<uint8_t> shortFile(file.begin(), file.begin() + static_cast<long>(cut));
        ASSERT_TRUE(story::FindDialog(shortFile, 141, d)) << cut;
        // Items read before the cut are dropped too: a dialog has its whole list or none.
        EXPECT_TRUE(d.items.empty()) << cut;
        story::ListDialogs(shortFile, error);
        // The listing is stricter than the lookup and reports what FindDialog passes over.
        EXPECT_NE(error, "") << cut;
    }
    // A DLOG whose title runs past the end.
    const std::vector<uint8_t> cutTitle(file.begin(), file.begin() + 18);
    EXPECT_FALSE(story::FindDialog(cutTitle, 141, d));
    // A text length past the end of the file.
    file[ditl141 + 10 + 12] = 0xFF;
    ASSERT_TRUE(story::FindDialog(file, 141, d));
    EXPECT_TRUE(d.items.empty());
}

// Runs the tool on the demo files of the build tree, which must have been made before the test.
// Damaged copies go to a temporary directory of this process, so the demo files stay as they are.
class StoryResDatatool : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("story-res-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Each run replaces out, so a text search below sees the output of the latest run alone.
    int Run(const std::string& args, std::string& out) {
        const auto r = classics::testing::runDatatool(args);
        out = r.output;
        return r.status;
    }
    fs::path dir;
    const fs::path demo = fs::path(CLASSICS_BINARY_DIR) / "data" / "fablor";
};

TEST_F(StoryResDatatool, ListsTheDemoFilesAndRefusesDamagedOnes) {
    std::string out;
    ASSERT_EQ(Run("menus " + (demo / "FABLOR.RES").string(), out), 0) << out;
    // A dash stands where an item has no Alt equivalent; "New" shows its letter N in that place.
    EXPECT_NE(out.find("menu 1 \"Fablorn\"\nitem 1.1 - 0 0 \"About Fablorn...\"\nmenu 2 \"File\"\nitem 2.1 N "
                       "0 0 \"New\"\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("item 2.10 - 1 0 \"Program Sound\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("spec 3.1\nname 0 \"\"\nname 1 \"Clear\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("name 16 \"Music\"\nhelp 01 "), std::string::npos) << out;
    ASSERT_EQ(Run("dialogs " + (demo / "DIALOGS.RES").string(), out), 0) << out;
    // The dialog line ends in its item count 3 and default item 2. The item line gives number,
    // kind, the four edges, visible 0, state 255 and value 0, then the text.
    EXPECT_NE(out.find("dialog 141 50 40 150 280 141 3 2\nitem 1 4 80 40 96 100 0 255 0 \"Cancel\"\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("dialog 135 "), std::string::npos) << out;
    // Damaged copies.
    std::ofstream(dir / "BAD.RES", std::ios::binary) << "MENUFile,New\r\n";
    EXPECT_EQ(Run("menus " + (dir / "BAD.RES").string(), out), 1);
    EXPECT_NE(out.find("fewer than six MENU lines"), std::string::npos) << out;
    std::ifstream in(demo / "DIALOGS.RES", std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // Dropping three bytes damages the last record in the file, so the tool has to walk all the
    // way to the end to notice.
    std::ofstream(dir / "CUT.RES", std::ios::binary) << bytes.substr(0, bytes.size() - 3);
    EXPECT_EQ(Run("dialogs " + (dir / "CUT.RES").string(), out), 1);
    EXPECT_NE(out.find("runs past the end"), std::string::npos) << out;
    // A missing file gives the same status 1 as a damaged one.
    EXPECT_EQ(Run("dialogs " + (dir / "NONE.RES").string(), out), 1);
}

}  // namespace
