// The trail game's shell: its resource script, and the program started
// headless with a script that takes a shot of the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <fstream>

#include "platform/host/host.h"
#include "tools/rc/rc.h"

namespace fs = std::filesystem;
using win16::ResId;
using win16::ResourceEntry;

namespace {

const ResourceEntry* find(const std::vector<ResourceEntry>& rs, ResId type, ResId name) {
    for (const auto& r : rs)
        if (r.type == type && r.name == name) return &r;
    return nullptr;
}

// A shot read back, with a look at one pixel.
struct Png : host::Image {
    bool at(int x, int y, int r, int g, int b) const {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        return rgb[i] == r && rgb[i + 1] == g && rgb[i + 2] == b;
    }
};

bool readPng(const std::string& path, Png& out) { return host::readPng(path, out); }

}  // namespace

TEST(Startup, ResourceScriptHoldsWhatStartUpLoads) {
    std::string error;
    tools::rc::Options options;
    options.includeDirs.push_back(std::string(CLASSICS_BINARY_DIR) + "/trail/engine/rcfiles");
    auto result = tools::rc::compileFile(std::string(CLASSICS_SOURCE_DIR) + "/trail/engine/tavik.rc", options, error);
    ASSERT_TRUE(result) << error;
    const auto& rs = result->resources;

    const ResourceEntry* menu = find(rs, {win16::RT_MENU, {}}, {0, "MAINMENU"});
    ASSERT_TRUE(menu);
    const std::string bytes(menu->bytes.begin(), menu->bytes.end());
    for (const char* text : {"&New Game     Ctrl+N", "E&xit                 Alt+F4",
                             "See &Journal && Outfit        Ctrl+J", "\aAbout the Tavik Trail...", "&Management"})
        EXPECT_NE(bytes.find(text), std::string::npos) << text;

    const ResourceEntry* accel = find(rs, {win16::RT_ACCELERATOR, {}}, {100, {}});
    ASSERT_TRUE(accel);
    ASSERT_EQ(accel->bytes.size(), 25u);
    EXPECT_EQ(accel->bytes[1], 0x70);  // F1
    EXPECT_EQ(accel->bytes[3] | (accel->bytes[4] << 8), 5002);
    EXPECT_EQ(accel->bytes[20], 0x80 | 0x09);  // the last: Ctrl+J, a virtual key
    EXPECT_EQ(accel->bytes[21], 'J');

    EXPECT_TRUE(find(rs, {win16::RT_GROUP_ICON, {}}, {100, {}}));
    for (uint16_t id = 1000; id <= 1008; ++id) EXPECT_TRUE(find(rs, {win16::RT_GROUP_CURSOR, {}}, {id, {}})) << id;
    const ResourceEntry* palette = find(rs, {2000, {}}, {100, {}});
    ASSERT_TRUE(palette);
    ASSERT_EQ(palette->bytes.size(), 24u + 4 * 256);
    EXPECT_EQ(palette->bytes[22] | (palette->bytes[23] << 8), 256);
}

// tavik --headless --script S: the main window with its caption and menu bar,
// a 600 x 400 client area centred on the screen, painted by the first screen.
TEST(Startup, HeadlessShotShowsTheMainWindow) {
    const fs::path program = fs::path(CLASSICS_BINARY_DIR) / "bin" / "tavik";
    if (!fs::exists(program)) GTEST_SKIP() << "the program is not built in this tree";
    const fs::path dir = fs::temp_directory_path() / ("tavik_startup_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "user");
    const fs::path shot = dir / "shot.png";
    // The splash plays first; a key during its hold ends it.
    std::ofstream(dir / "script.txt") << "wait 100\nkey Enter\nwait 2500\nkey Space\nwait 500\nshot " << shot.string()
                                      << "\nwait 100\nquit\n";
    const std::string command = program.string() + " --headless --user " + (dir / "user").string() + " --script " +
                                (dir / "script.txt").string() + " --run-ms 5000 > " + (dir / "out.txt").string() +
                                " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream log(dir / "out.txt");
    const std::string output((std::istreambuf_iterator<char>(log)), {});
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;

    Png png;
    ASSERT_TRUE(readPng(shot.string(), png)) << output;
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 480);
    // The client area: the first screen's fill colour.
    int left = 640, right = -1, top = 480, bottom = -1;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (png.at(x, y, 102, 51, 0)) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    EXPECT_EQ(right - left + 1, 600);
    EXPECT_EQ(bottom - top + 1, 400);
    EXPECT_EQ(left + right + 1, 640);  // centred across the screen
    // Above the client area lie the menu bar and the caption: not the fill, not
    // all one colour.
    ASSERT_GT(top, 30);
    int changes = 0;
    for (int y = top - 30; y < top; ++y)
        for (int x = left + 1; x <= right; ++x) {
            const size_t i = (static_cast<size_t>(y) * 640 + static_cast<size_t>(x)) * 3;
            const size_t j = i - 3;
            if (png.rgb[i] != png.rgb[j] || png.rgb[i + 1] != png.rgb[j + 1]) ++changes;
        }
    EXPECT_GT(changes, 50) << "no text in the caption or the menu bar";
    fs::remove_all(dir);
}

// With the demo library: the first screen draws its picture and sprites
// through the stage, and the title sound plays at start.
TEST(Startup, DemoLibraryDrawsThroughTheStageAndPlaysTheTitleSound) {
    const fs::path program = fs::path(CLASSICS_BINARY_DIR) / "bin" / "tavik";
    const fs::path data = fs::path(CLASSICS_BINARY_DIR) / "data" / "tavik";
    if (!fs::exists(program) || !fs::exists(data / "TAVIKRES")) GTEST_SKIP() << "the program or its data is not built";
    const fs::path dir = fs::temp_directory_path() / ("tavik_demo_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "user");
    const fs::path shot = dir / "shot.png";
    const fs::path wav = dir / "run.wav";
    std::ofstream(dir / "script.txt") << "wait 2500\nkey Space\nwait 1500\nshot " << shot.string()
                                      << "\nwait 100\nquit\n";
    const std::string command = program.string() + " --headless --data " + data.string() + " --user " +
                                (dir / "user").string() + " --script " + (dir / "script.txt").string() +
                                " --audio-out " + wav.string() + " --run-ms 5000 > " + (dir / "out.txt").string() +
                                " 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 0);

    Png png;
    ASSERT_TRUE(readPng(shot.string(), png));
    // The demo picture fills the client area with many colours, not one fill.
    std::set<uint32_t> colours;
    for (int y = 100; y < 440; y += 3)
        for (int x = 40; x < 600; x += 3) {
            const size_t i = (static_cast<size_t>(y) * 640 + static_cast<size_t>(x)) * 3;
            colours.insert(png.rgb[i] << 16 | png.rgb[i + 1] << 8 | png.rgb[i + 2]);
        }
    EXPECT_GT(colours.size(), 4u);

    std::ifstream in(wav, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 44u);
    int peak = 0;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2)
        peak = std::max(peak, std::abs(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8))));
    EXPECT_GT(peak, 1000) << "the title sound is silent";
    fs::remove_all(dir);
}
