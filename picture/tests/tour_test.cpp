// The whole program in one run, as a child tours it: from the opening to the
// hub and into each scene (a prop, the camera prop's snapshot, a cover
// lifted, an item carried into a place and taken out again, the lever up
// and down, a replay, the way back), the panel's camera button from the
// last scene straight to the album, the settings with printing switched on,
// the album (the new pages, a stamp dropped, the page printed), the
// colouring book (a region filled and printed) and quit from the hub.
//
// Every click lands where the screen shows the thing at the demo layout's
// fixed positions: a prop's hot spot, the camera prop, a place, the lever,
// and the covered item that this run deals at one of the scene's start points
// (where the game deals follows from everything before, so a change to the
// run moves them).
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "picture/rect.h"
#include "picture/tests/rig.h"
#include "platform/host/testing/golden.h"
#include "platform/kits/printer/tests/printout.h"
#include "tools/datatool/testing.h"

namespace picture::testing {
namespace {

std::array<uint8_t, 3> Pixel(const host::Image& i, int x, int y) {
    const size_t at = (static_cast<size_t>(y) * i.width + x) * 3;
    return {i.rgb[at], i.rgb[at + 1], i.rgb[at + 2]};
}

std::string Click(int x, int y, int ms) {
    return "click " + std::to_string(x) + " " + std::to_string(y) + "\nwait " + std::to_string(ms) + "\n";
}
std::string Move(int x, int y, int ms) {
    return "move " + std::to_string(x) + " " + std::to_string(y) + "\nwait " + std::to_string(ms) + "\n";
}
std::string Shot(const fs::path& p) { return "shot " + p.string() + "\n"; }

struct Point {
    int x = -1, y = -1;
};

// Each scene's door on the hub, and where its part clicks: a prop's hot spot,
// the camera prop's, the covered item dealt there, an open place that
// nothing else claims.
struct SceneStop {
    int screen, doorX, doorY;
    Point prop, camera, item, place;
};
constexpr SceneStop kScenes[] = {
    {3, 141, 34, {90, 15}, {234, 87}, {280, 100}, {94, 68}},   {4, 140, 96, {17, 51}, {85, 87}, {30, 95}, {220, 30}},
    {5, 283, 34, {97, 18}, {67, 102}, {140, 70}, {200, 82}},   {6, 212, 34, {209, 94}, {129, 129}, {140, 60}, {140, 75}},
    {7, 283, 96, {34, 148}, {68, 57}, {290, 70}, {80, 70}},    {8, 212, 96, {250, 44}, {57, 139}, {120, 30}, {120, 75}},
};
// The lever at the panel's right edge.
constexpr Point kLever{305, 95};

// A scene's part of the tour: in through its door, the prop, the camera
// prop, a cover lifted and its item carried into a place and out again,
// the lever up and down, a replay; `last` leaves by the panel's camera
// button for the album, the others by the exit button for the hub.
std::string ScenePart(const SceneStop& p, const fs::path& shot, bool last) {
    std::string s = Shot(shot);
    s += Click(p.prop.x, p.prop.y, 500) + Click(p.camera.x, p.camera.y, 3500);
    s += Click(p.item.x, p.item.y, 600) + Click(p.item.x, p.item.y, 300) + Move(p.place.x, p.place.y, 300);
    s += Click(p.place.x, p.place.y, 1500) + Click(p.place.x, p.place.y, 1500);
    s += Move(p.item.x, p.item.y, 300) + Click(p.item.x, p.item.y, 300);
    s += Click(kLever.x, kLever.y, 100) + Move(310, 20, 600) + Move(310, 170, 600) + Move(310, 95, 200) + Click(310, 95, 300);
    s += Click(210, 189, 6000);
    s += last ? Click(150, 190, 3000) : "key Esc\nwait 9000\n";
    return s;
}

// A run from a fresh user directory, as every run of the tour starts.
RunResult FreshRun(Rig& rig, const std::string& script, int64_t runMs = 600000) {
    fs::remove_all(rig.user);
    fs::create_directories(rig.user);
    return rig.run(script, {}, runMs);
}

TEST(Tour, EveryScreenFromTheOpeningToQuit) {
    Rig rig;
    const fs::path dir = rig.dir;
    std::string script = HubScript();
    std::vector<std::pair<fs::path, std::string>> shots = {{dir / "hub.png", "tour_hub.png"}};
    script += "wait 500\n" + Shot(dir / "hub.png");
    for (const SceneStop& stop : kScenes) {
        script += Click(stop.doorX, stop.doorY, 3000);
        const std::string name = "tour_scene" + std::to_string(stop.screen) + ".png";
        shots.push_back({dir / name, name});
        script += ScenePart(stop, dir / name, stop.screen == 8);
    }
    // The album from the camera button: its first page, the first snapshot.
    script += Click(160, 100, 500) + Move(300, 100, 100) + Shot(dir / "album.png") + "click 30 190\nwait 2500\n";
    shots.push_back({dir / "album.png", "tour_album.png"});
    // The settings: printing on.
    script += Click(110, 190, 1500) + Click(120, 100, 300) + Shot(dir / "settings.png") + "click 30 190\nwait 2500\n";
    shots.push_back({dir / "settings.png", "tour_settings.png"});
    // The album again: a stamp dropped on page 1, then the page printed.
    const fs::path albumPrinted = dir / "album_printed.png";
    script += Click(40, 150, 2000) + Click(160, 100, 300) + Click(240, 190, 300) + Click(23, 6, 300) + Move(100, 100, 200) +
              Click(100, 100, 300) + Click(240, 190, 300) + Move(310, 190, 100) + Shot(albumPrinted) + Move(290, 190, 100) +
              Click(290, 190, 3000) + "click 30 190\nwait 2500\n";
    // The colouring book: picture 1's sky filled red, then printed.
    const fs::path colouringPrinted = dir / "colouring_printed.png";
    script += Click(160, 150, 2000) + Click(160, 100, 500) + Click(12, 29, 200) + Click(56, 60, 200) + Move(290, 190, 200) +
              Shot(colouringPrinted) + Click(290, 190, 3000) + "click 16 190\nwait 2500\n";
    shots.push_back({colouringPrinted, "tour_colouring.png"});
    // Quit from the hub.
    script += Click(29, 190, 2000);
    const RunResult r = FreshRun(rig, script);
    EXPECT_EQ(r.code, 0);
    for (const auto& [shot, golden] : shots) EXPECT_TRUE(host::testing::MatchesGolden(ShotImage(shot), Golden(golden))) << golden;

    // One album page per camera prop, each with its scene.
    const auto listing = classics::testing::runDatatool("album " + (rig.user / "ALBUM.DAT").string());
    EXPECT_EQ(listing.status, 0);
    std::istringstream lines(listing.output);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "pages 6");
    for (const SceneStop& stop : kScenes) {
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_NE(line.find(" screen " + std::to_string(stop.screen) + " "), std::string::npos) << line;
    }

    // Two printouts, each the printed rectangle as it was shown.
    struct Printout {
        const char* file;
        fs::path shot;
        Rect rect;
    } printouts[] = {{"LPT1-001.pdf", albumPrinted, Rect{5, 5, 181, 313}}, {"LPT1-002.pdf", colouringPrinted, Rect{0, 36, 179, 319}}};
    for (const Printout& p : printouts) {
        SCOPED_TRACE(p.file);
        const fs::path pdf = rig.user / "printouts" / p.file;
        ASSERT_TRUE(fs::exists(pdf));
        int w = 0, h = 0;
        const std::vector<uint8_t> got = kits::printer::testing::PdfImage(pdf, dir / "img", w, h);
        ASSERT_EQ(w, p.rect.right - p.rect.left + 1);
        ASSERT_EQ(h, p.rect.bottom - p.rect.top + 1);
        const host::Image shot = ShotImage(p.shot);
        std::vector<uint8_t> expected;
        for (int y = p.rect.top; y <= p.rect.bottom; ++y)
            for (int x = p.rect.left; x <= p.rect.right; ++x)
                for (uint8_t c : Pixel(shot, x, y)) expected.push_back(static_cast<uint8_t>((c >> 2) * 255 / 63));
        EXPECT_TRUE(got == expected);
    }
    EXPECT_FALSE(fs::exists(rig.user / "printouts" / "LPT1-003.pdf"));
}

}  // namespace
}  // namespace picture::testing
