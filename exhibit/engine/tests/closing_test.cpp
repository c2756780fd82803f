// The closing screens after the hub ends by ESC, on the demo data: the text
// page of VESTRO.TXT, then the exhibit pictures with their titles.
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>

#include "exhibit/engine/actors.h"
#include "exhibit/engine/archive.h"
#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/startup.h"
#include "exhibit/engine/tests/display_support.h"

namespace exhibit {
namespace {

const std::string kDemo = std::string(CLASSICS_BINARY_DIR) + "/data/vestro/";

struct TimedKey {
    uint32_t tick;
    uint16_t key;
};
std::deque<TimedKey> g_keys;
std::function<void()> g_probe;
bool keyWaiting() {
    if (std::function<void()> probe = g_probe) probe();
    return !g_keys.empty() && Ticks() >= g_keys.front().tick;
}
uint16_t readKey() {
    uint16_t k = g_keys.front().key;
    g_keys.pop_front();
    return k;
}

int g_frames = 0;
void EndsTheGame() {
    if (++g_frames == 2) LastKey = 0x11B;  // the hub's game over
}
void ClosingHub() {
    ResetActors();
    LoadedSpriteSets[0] = LoadSpriteSet(0, false);
    LoadedSpriteSets[1] = LoadSpriteSet(28000, false);
    static const Routine behaviours[2] = {nullptr, EndsTheGame};
    static const Routine none[2] = {nullptr, nullptr};
    static SceneRecord script[2];
    script[0].actorKind = 1;
    script[1].actorKind = 0xFF;
    StartScene(script, SceneTables{none, behaviours, none, none, none, none});
}

std::optional<std::string> ReadDemo(const std::string& name) {
    if (name != "VESTRO.TXT") return std::nullopt;
    std::ifstream in(kDemo + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ClosingScreens, TextPageThenTheExhibitPictures) {
    if (!std::filesystem::exists(kDemo + "vestro.NDX")) GTEST_SKIP() << "demo data not built";
    testing::MemoryRig memory(0x8000, 0);
    dos::Vga vga;
    host::Screen screen;
    BindVga(&vga);
    InputDevices d;
    d.keyWaiting = keyWaiting;
    d.readKey = readKey;
    BindInputDevices(d);
    SetFileOpener([](const std::string& name) -> std::unique_ptr<ByteFile> { return HostFile::open(kDemo + name); });
    SetGameFiles(GameFiles{ReadDemo, nullptr});
    ModuleTable[0] = ClosingHub;
    // The screen is attached only for a shot: the retrace waits stay cheap.
    auto rgb = [&] {
        vga.setScreen(&screen);
        vga.present();
        vga.setScreen(nullptr);
        std::vector<uint8_t> out;
        for (uint8_t p : screen.pixels) out.insert(out.end(), {screen.palette[p].r, screen.palette[p].g, screen.palette[p].b});
        return out;
    };
    std::vector<uint8_t> textPage, picture;
    // ESC leaves the text page (the module never enabled the mouse, so
    // presses do not count yet), a second ESC the pictures.
    g_keys = {{40, 0x011B}, {120, 0x011B}};
    g_probe = [&] {
        if (textPage.empty() && Ticks() >= 30) textPage = rgb();
        if (picture.empty() && Ticks() >= 100) picture = rgb();
    };
    g_frames = 0;
    EXPECT_EQ(VestroMain({"VESTRO", "-g0"}), -1);
    g_probe = nullptr;
    ASSERT_FALSE(textPage.empty());
    ASSERT_FALSE(picture.empty());
    EXPECT_TRUE(testing::MatchesGolden(textPage, "closing_text"));
    EXPECT_TRUE(testing::MatchesGolden(picture, "closing_picture"));
    ModuleTable[0] = nullptr;
    SetGameFiles(GameFiles{});
    SetFileOpener(nullptr);
    BindInputDevices(InputDevices{});
    BindVga(nullptr);
}

}  // namespace
}  // namespace exhibit
