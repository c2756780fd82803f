// The story maker's main road as a user travels it, by keys and clicks
// alone: a new story from the start screen, a title and a border, a
// picture page with scenery, text and a tinted, flipped object, a
// text-only page; saved through the File menu and the save chooser,
// closed, opened again through the open chooser, saved under a second
// name, printed through the File menu and its dialogs; the story's files
// and the printout checked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>

#include "story/engine/storyfile.h"
#include "story/engine/tests/run_fablor.h"
#include "story/engine/tests/toolbox_fixture.h"
#include "tools/datatool/testing.h"

namespace story {
namespace {

// A click and the time the program takes to answer it.
std::string Click(int x, int y) { return ClickAt(x, y) + "wait 300\n"; }

// The File menu's title and the middle of item n's line.
constexpr int kFileX = 68;
std::string FileItem(int n) { return Click(kFileX, 6) + Click(80, 16 + 9 * (n - 1) + 4); }
constexpr int kSave = 4, kSaveAs = 5, kClose = 3, kPrint = 13;

// Whether a printed sheet is the page area (256 x 172 from 64, 14) of a
// shot; the two ways of widening six bits to eight may differ by one.
::testing::AssertionResult SheetIsPageArea(const host::Image& sheet, const host::Image& shot) {
    if (sheet.width != 256 || sheet.height != 172) return ::testing::AssertionFailure() << "sheet " << sheet.width << "x" << sheet.height;
    size_t differ = 0;
    for (int y = 0; y < 172; ++y)
        for (int x = 0; x < 256; ++x)
            for (size_t c = 0; c < 3; ++c) {
                const int a = sheet.rgb[(static_cast<size_t>(y) * 256 + static_cast<size_t>(x)) * 3 + c];
                const int b = shot.rgb[(static_cast<size_t>(y + 14) * static_cast<size_t>(shot.width) + static_cast<size_t>(x + 64)) * 3 + c];
                differ += std::abs(a - b) > 1;
            }
    if (differ) return ::testing::AssertionFailure() << differ << " channels differ";
    return ::testing::AssertionSuccess();
}

TEST_F(Fablor, MainRoadNewSaveCloseOpenAndPrint) {
    std::string s = std::string(kToStartScreen) + "key Enter\nwait 3000\n" + PointerTo(0, 0) + "wait 100\n";
    // The title typed into the top title box; border 3 from the borders
    // palette (tool 3), which then closes.
    s += Click(190, 60) + "type The Fox\nwait 300\nkey Esc\nwait 200\n";
    s += Click(31, 108) + "wait 300\n" + Click(45, 69) + "wait 300\n" + Click(31, 188) + "wait 300\n";
    // Page 1, a picture page with a line of text.
    s += "key PageDown\nwait 1000\n" + PointerTo(90, 106) + "key Enter\nwait 1500\n";
    s += Click(190, 158) + "type A fox ran.\nwait 300\nkey Esc\nwait 200\n";
    // Scenery mode (tool 0): the third sky picture; then the colours tab
    // and the fifth ground colour (green); back to page mode.
    s += Click(16, 32) + "wait 500\n" + Click(133, 156) + "wait 300\n" + Click(47, 31) + "wait 300\n" +
         Click(239, 184) + "wait 300\n" + Click(31, 128) + "wait 500\n";
    // Objects mode (tool 1) and an object dragged from the preview onto the
    // scene; back to page mode, where it stays selected: tinted with colour
    // 5 from the colour palette (tool 2), then flipped (tool 6).
    s += Click(48, 32) + "wait 500\n" + DragAt(279, 171, 179, 71) + "wait 300\n" + Click(31, 129) + "wait 500\n";
    s += Click(16, 68) + "wait 300\n" + Click(45, 78) + "wait 300\n" + Click(31, 188) + "wait 300\n" +
         Click(16, 140) + "wait 300\n";
    // Page 2, a text-only page: its text box is active at once.
    s += "key PageDown\nwait 1000\n" + PointerTo(218, 106) + "key Enter\nwait 1500\ntype The end.\nwait 300\nkey Esc\nwait 200\n";
    // Save: the chooser offers UNTITLED, selected; a name typed over it and
    // Enter on its Save button.
    s += FileItem(kSave) + "wait 500\ntype STORY1\nwait 200\n" + shot("road_save_chooser") + "key Enter\nwait 1000\n";
    // Close goes back to the start screen; "Finish a story" opens the
    // chooser with the story selected, Enter opens it; Save As under a
    // second name.
    s += FileItem(kClose) + "wait 1500\n" + Click(180, 66) + "wait 800\n" + shot("road_open_chooser") + "key Enter\nwait 2500\n";
    s += FileItem(kSaveAs) + "wait 500\ntype STORY2\nwait 200\nkey Enter\nwait 1000\n";
    // Print: no printer chosen yet, so set-up first (OK), then the range
    // (Print, all pages).
    s += FileItem(kPrint) + "wait 800\nkey Enter\nwait 800\n" + shot("road_print_range") + "key Enter\nwait 8000\n";
    // The three pages as shown, the pointer beside them; then Quit.
    s += PointerTo(5, 195) + "wait 300\n" + shot("road_title") + "key PageDown\nwait 1500\n" + shot("road_page") +
         "key PageDown\nwait 1500\n" + shot("road_text_page");
    s += "key Alt+q\nwait 1000\n";
    std::string out;
    ASSERT_EQ(Run(s, "--run-ms 60000", out), 0) << out;
    EXPECT_NE(out.find("We hope you enjoyed QVR!"), std::string::npos) << out;
    for (const char* name : {"road_save_chooser", "road_open_chooser", "road_print_range", "road_title", "road_page",
                             "road_text_page"})
        EXPECT_TRUE(Shot(name)) << name;

    // The story as saved, twice alike: its border and title, its picture
    // page with scenery, the line and the tinted, flipped object, and its
    // text-only page.
    const auto bytes = [&](const char* name) {
        std::ifstream in(dir / "user" / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_FALSE(bytes("STORY1.QVR").empty());
    EXPECT_EQ(bytes("STORY1.QVR"), bytes("STORY2.QVR"));
    const auto listing = classics::testing::runCommand(std::string(CLASSICS_BINARY_DIR) + "/bin/datatool story " +
                                                       (dir / "user" / "STORY2.QVR").string());
    EXPECT_EQ(listing.status, 0);
    EXPECT_EQ(listing.output,
              "story 3 0 0 3\n"
              "title 0 7 1\n"
              "title 1 0 -\n"
              "title 2 0 -\n"
              "page 0 - - - - - - - 0\n"
              "page 1 0 1 1 0 32 2 10 1\n"
              "object 0 45 167 69 191 100 189 0 1 0 0\n"
              "page 2 1 1 0 0 51 51 8 0\n");

    // Size 0 (the preference's default): one sheet a page, each the page
    // area shown.
    const std::filesystem::path pdf = dir / "user" / "printouts" / "LPT1-001.pdf";
    const auto info = classics::testing::runCommand("pdfinfo " + pdf.string());
    EXPECT_NE(info.output.find("Pages:           3\n"), std::string::npos) << info.output;
    classics::testing::runCommand("pdfimages -png " + pdf.string() + " " + (dir / "image").string());
    for (const auto& [sheet, shown] : {std::pair{"image-000", "road_title"}, std::pair{"image-001", "road_page"},
                                       std::pair{"image-002", "road_text_page"}}) {
        host::Image printed, screen;
        ASSERT_TRUE(host::readPng((dir / (std::string(sheet) + ".png")).string(), printed)) << sheet;
        ASSERT_TRUE(host::readPng((dir / (std::string(shown) + ".png")).string(), screen)) << shown;
        EXPECT_TRUE(SheetIsPageArea(printed, screen)) << sheet;
    }
}


// A story with an object on its title page and one on its picture page,
// opened from the start screen as the program has just started, by each
// choice that opens a story: finished (the editor shows the title page
// with its object), read (the same in reading mode) and printed (two
// sheets, then the start menu again, whose Quit ends the run). The object sets' counts are read before the start screen is
// up, so no object of a sound story is "damaged" there.
TEST_F(Fablor, AStoryWithObjectsOpensFromTheStartScreenByEveryChoice) {
    StoredStory story;
    ObjectRecord o;
    o.set = 0;
    o.entry = 1;
    o.bounds = Rect{40, 150, 80, 190};
    story.titleObjects.push_back(o);
    StoredPage page;
    o.set = 2;
    o.entry = 4;
    page.objects.push_back(o);
    page.capacity = 1;
    story.pages.push_back(page);
    const std::vector<uint8_t> bytes = EncodeStory(story);
    std::ofstream(dir / "user" / "FOX.QVR", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    // Whether the title object's place in a shot holds more than the page's colour.
    const auto objectShown = [&](const std::string& name) {
        host::Image image;
        if (!host::readPng((dir / (name + ".png")).string(), image)) return false;
        std::set<uint32_t> colours;
        for (int y = 54; y < 94; ++y)
            for (int x = 150; x < 190; ++x) {
                const uint8_t* px = image.rgb.data() + (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 3;
                colours.insert(static_cast<uint32_t>(px[0] << 16 | px[1] << 8 | px[2]));
            }
        return colours.size() > 1;
    };
    const int finishY = 58, printY = 92, readY = 128;
    for (const int y : {finishY, readY}) {
        const std::string name = "opened" + std::to_string(y);
        std::string out;
        EXPECT_EQ(Run(std::string(kToStartScreen) + Click(180, y) + "wait 800\nkey Enter\nwait 5000\n" + PointerTo(5, 195) +
                          "wait 300\n" + shot(name) + "key Alt+q\nwait 1000\n",
                      "", out),
                  0)
            << out;
        EXPECT_TRUE(objectShown(name)) << name;
    }
    std::string out;
    EXPECT_EQ(Run(std::string(kToStartScreen) + Click(180, printY) + "wait 800\nkey Enter\nwait 5000\nkey Enter\nwait 800\n"
                      "key Enter\nwait 8000\n" + Click(183, 169) + "wait 1000\n",
                  "--run-ms 60000", out),
              0)
        << out;
    const auto info = classics::testing::runCommand("pdfinfo " + (dir / "user" / "printouts" / "LPT1-001.pdf").string());
    EXPECT_NE(info.output.find("Pages:           2\n"), std::string::npos) << info.output;
}

}  // namespace
}  // namespace story
