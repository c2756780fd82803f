// The settings screen from the hub: its two pages, the configuration file
// and the printer table's installed number written at once, cancel and exit.
#include <gtest/gtest.h>

#include "picture/tests/rig.h"
#include "platform/host/testing/golden.h"
#include "platform/kits/printer/pdt.h"

namespace picture::testing {
namespace {

// From the start to the hub, then the settings button.
const std::string kToSettings = HubScript() + "click 110 190\nwait 1500\n";
// The settings button's place on the hub, page 2's button, and its cancel.
const std::string kPage2 = "click 100 140\nwait 1500\n";
const std::string kCancel = "click 270 70\nwait 1500\n";
const std::string kExit = "click 30 190\nwait 2500\n";
std::string Row(int i) { return "click 60 " + std::to_string(110 + 14 * i) + "\nwait 300\n"; }

std::vector<uint8_t> Installed(const fs::path& pdt) {
    const std::vector<uint8_t> b = ReadBytes(pdt);
    return b.size() > 8 ? std::vector<uint8_t>(b.begin() + 6, b.begin() + 8) : std::vector<uint8_t>{};
}

TEST(SettingsScreen, PageOneMarksAndTheConfigurationFile) {
    Rig rig;
    const fs::path first = rig.dir / "p1.png", chosen = rig.dir / "p1b.png";
    // Size 8 and printing on, each written at once.
    RunResult r = rig.run(kToSettings + "shot " + first.string() + "\nclick 190 50\nwait 300\nclick 120 100\nwait 300\nshot " +
                          chosen.string() + "\n" + kExit + "key Alt+x\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(host::testing::MatchesGolden(ShotImage(first), Golden("settings_page1.png")));
    EXPECT_TRUE(host::testing::MatchesGolden(ShotImage(chosen), Golden("settings_page1_chosen.png")));
    const std::vector<uint8_t> cfg = ReadBytes(rig.user / "GLIMMRPD.CFG");
    ASSERT_EQ(cfg.size(), 52u);
    EXPECT_EQ(cfg[42], 8);  // the mini-game size
    EXPECT_EQ(cfg[44], 1);  // printing on
}

TEST(SettingsScreen, PageTwoChooseThenCancelOrExit) {
    const fs::path pdt = fs::path(DemoData()) / "BD.PDT";
    const std::vector<uint8_t> original = ReadBytes(pdt);
    ASSERT_EQ(Installed(pdt), (std::vector<uint8_t>{2, 0}));
    {
        // Port 2, high quality, printer 4: then cancel puts all of it back.
        Rig rig;
        const fs::path shown = rig.dir / "p2.png", chosen = rig.dir / "p2b.png";
        RunResult r = rig.run(kToSettings + kPage2 + "shot " + shown.string() + "\nclick 170 25\nwait 300\nclick 240 47\nwait 300\n" +
                              Row(3) + "shot " + chosen.string() + "\n" + kCancel + kExit + "key Alt+x\n");
        EXPECT_EQ(r.code, 0);
        EXPECT_TRUE(host::testing::MatchesGolden(ShotImage(shown), Golden("settings_page2.png")));
        EXPECT_TRUE(host::testing::MatchesGolden(ShotImage(chosen), Golden("settings_page2_chosen.png")));
        const fs::path user = rig.user / "BD.PDT";
        EXPECT_EQ(fs::exists(user) ? ReadBytes(user) : original, original);
        const std::vector<uint8_t> cfg = ReadBytes(rig.user / "GLIMMRPD.CFG");
        ASSERT_EQ(cfg.size(), 52u);
        EXPECT_EQ(cfg[46], 0);  // the port
        EXPECT_EQ(cfg[50], 1);  // the resolution, as it was
    }
    EXPECT_EQ(ReadBytes(pdt), original) << "the data directory's table stays as it was";
}

// A table of `count` printers, the first installed, in the user's directory.
void WriteTable(const fs::path& user, int count) {
    kits::printer::Pdt t;
    t.installed = 1;
    for (int i = 1; i <= count; ++i) t.records.push_back(kits::printer::MakeRecord("Printer number " + std::to_string(i)));
    WriteBytes(user / "BD.PDT", kits::printer::WritePdt(t));
}

TEST(SettingsScreen, ScrollingWithMoreAndFewerThanFivePrinters) {
    {
        // Seven: down three times stops with printer 7 in the last row; up once, then row 4 is printer 6.
        Rig rig;
        WriteTable(rig.user, 7);
        const fs::path bottom = rig.dir / "bottom.png";
        const std::string down = "click 290 160\nwait 300\n", up = "click 290 120\nwait 300\n";
        RunResult r = rig.run(kToSettings + kPage2 + down + down + down + "shot " + bottom.string() + "\n" + up + Row(4) + kExit +
                              "key Alt+x\n");
        EXPECT_EQ(r.code, 0);
        EXPECT_TRUE(host::testing::MatchesGolden(ShotImage(bottom), Golden("settings_page2_scrolled.png")));
        EXPECT_EQ(Installed(rig.user / "BD.PDT"), (std::vector<uint8_t>{6, 0}));
    }
    {
        // Three: the empty rows install nothing, and scrolling does nothing.
        Rig rig;
        WriteTable(rig.user, 3);
        const std::vector<uint8_t> before = ReadBytes(rig.user / "BD.PDT");
        ::testing::internal::CaptureStdout();
        RunResult r = rig.run(kToSettings + kPage2 + "click 290 160\nwait 300\n" + Row(3) + kExit + "key Alt+x\n");
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(r.code, 0);
        EXPECT_NE(printed.find("No printer number 4."), std::string::npos) << printed;
        EXPECT_EQ(ReadBytes(rig.user / "BD.PDT"), before);
    }
}

}  // namespace
}  // namespace picture::testing
