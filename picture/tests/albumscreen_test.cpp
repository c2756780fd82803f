// The album screen from the hub over album files written by tools/: the
// cover, turning past both ends, the stamp tray, a stamp picked and dropped,
// stamps that vanish, deleting with the bin's animation, printing a page,
// and a damaged album shown as far as it is sound and left as it is.
#include <gtest/gtest.h>

#include <array>

#include "picture/albumfile.h"
#include "picture/tests/rig.h"
#include "platform/host/testing/golden.h"
#include "platform/kits/printer/tests/printout.h"
#include "tools/glimres/album.h"

namespace picture::testing {
namespace {

// Two pictures of the hub (screen 2, whose picture the demo has): its props,
// a panel button and three stamps; the second of a screen without a picture.
std::vector<AlbumPicture> Pages() {
    AlbumPicture a;
    a.screen = 2;
    a.borderStyle = 1;
    a.objects = {{2001, 0, 52, 38, -1}, {2003, 0, 124, 63, 0}, {1010, 15, 182, 140, -1}, {2002, 0, 44, 34, -1}};
    a.stamps = {{1, 60, 150}, {40, 70, 170}, {75, 80, 190}};
    AlbumPicture b;
    b.screen = 9;
    b.borderStyle = 3;
    b.stamps = {{250, 90, 100}};
    return {a, b};
}

const std::string kToAlbum = HubScript() + "click 40 150\nwait 2000\n";
std::string Click(int x, int y, int ms = 300) { return "click " + std::to_string(x) + " " + std::to_string(y) + "\nwait " + std::to_string(ms) + "\n"; }
std::string ShotOf(const fs::path& p) { return "move 300 100\nwait 100\nshot " + p.string() + "\n"; }
const std::string kOpen = Click(160, 100), kNext = Click(180, 190), kBack = Click(120, 190), kTray = Click(240, 190),
                  kStampPage = Click(215, 190), kDelete = Click(265, 190, 50), kExit = "click 30 190\nwait 2500\n";

TEST(AlbumScreen, PagesTrayStampsAndDeleting) {
    Rig rig;
    WriteBytes(rig.user / "ALBUM.DAT", glimres::WriteAlbum(Pages()));
    const fs::path cover = rig.dir / "cover.png", page1 = rig.dir / "page1.png", tray = rig.dir / "tray.png",
                   held = rig.dir / "held.png", stamped = rig.dir / "stamped.png", last = rig.dir / "last.png",
                   binning = rig.dir / "bin.png", deleted = rig.dir / "deleted.png";
    std::string s = kToAlbum + ShotOf(cover) + kOpen + ShotOf(page1) + kTray + ShotOf(tray);
    // Cell 3 of stamp page 0 is stamp 3: picked, carried and dropped on the picture.
    s += Click(23, 6) + "move 100 100\nwait 200\nshot " + held.string() + "\n" + Click(100, 100);
    // Stamp page 1's first stamp (37) dropped back on the tray vanishes.
    s += kStampPage + Click(5, 6) + "move 60 6\nwait 200\n" + Click(60, 6) + ShotOf(stamped);
    // Forward: page 2, the cover; back from the cover: the last page.
    s += kNext + kNext + kBack + ShotOf(last);
    // Deleting the last page shows page 1 with the bin's lid rising.
    s += kDelete + "wait 400\nshot " + binning.string() + "\nwait 2000\n" + ShotOf(deleted) + kExit + "key Alt+x\n";
    RunResult r = rig.run(s);
    EXPECT_EQ(r.code, 0);
    for (const auto& [shot, golden] : {std::pair{cover, "album_cover.png"}, {page1, "album_page1.png"}, {tray, "album_tray.png"},
                                       {held, "album_held.png"}, {stamped, "album_stamped.png"}, {last, "album_last.png"},
                                       {binning, "album_bin.png"}, {deleted, "album_deleted.png"}})
        EXPECT_TRUE(host::testing::MatchesGolden(ShotImage(shot), Golden(golden))) << golden;
    // The file: one page, its picture with the new stamp where it was dropped.
    const std::vector<uint8_t> file = ReadBytes(rig.user / "ALBUM.DAT");
    ASSERT_EQ(file.size(), 3 * kAlbumRecordSize);
    EXPECT_EQ(AlbumPagesOf(file.data()), (std::vector<int>{1}));
    const AlbumPicture p = DecodeAlbumPicture(file.data() + kAlbumRecordSize);
    ASSERT_EQ(p.stamps.size(), 4u);
    EXPECT_EQ(p.stamps[3].id, 3);
    EXPECT_EQ(p.objects.size(), 4u);
}

TEST(AlbumScreen, DeletingTheOnlyPageReturnsToTheCover) {
    Rig rig;
    WriteBytes(rig.user / "ALBUM.DAT", glimres::WriteAlbum({Pages()[0]}));
    const fs::path after = rig.dir / "after.png";
    RunResult r = rig.run(kToAlbum + kOpen + kDelete + "wait 1000\n" + ShotOf(after) + kExit + "key Alt+x\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(host::testing::MatchesGolden(ShotImage(after), Golden("album_cover.png")));
    EXPECT_TRUE(AlbumPagesOf(ReadBytes(rig.user / "ALBUM.DAT").data()).empty());
}

TEST(AlbumScreen, TheHundredAndFirstStampVanishes) {
    Rig rig;
    std::vector<AlbumPicture> pages = Pages();
    pages[0].stamps.clear();
    for (int i = 0; i < kAlbumStamps; ++i) pages[0].stamps.push_back({static_cast<int16_t>(1 + i % 35), static_cast<int16_t>(20 + i), 100});
    const std::vector<uint8_t> bytes = glimres::WriteAlbum(pages);
    WriteBytes(rig.user / "ALBUM.DAT", bytes);
    RunResult r = rig.run(kToAlbum + kOpen + kTray + Click(23, 6) + "move 200 100\nwait 200\n" + Click(200, 100) + kNext + kExit +
                          "key Alt+x\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(ReadBytes(rig.user / "ALBUM.DAT"), bytes);
}

TEST(AlbumScreen, ADamagedAlbumShowsItsSoundPagesAndStaysAsItWas) {
    Rig rig;
    std::vector<uint8_t> bytes = glimres::WriteAlbum(Pages());
    // Page 2 names record 1 again: the index is sound up to page 1.
    bytes[4] = 1;
    bytes[5] = 0;
    WriteBytes(rig.user / "ALBUM.DAT", bytes);
    const fs::path page1 = rig.dir / "page1.png", again = rig.dir / "again.png";
    RunResult r = rig.run(kToAlbum + kOpen + ShotOf(page1) + kNext + kNext + ShotOf(again) + kExit + "key Alt+x\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(host::testing::MatchesGolden(ShotImage(page1), Golden("album_page1.png")));
    EXPECT_TRUE(host::testing::MatchesGolden(ShotImage(again), Golden("album_page1.png"))) << "the cover, then page 1 again";
    EXPECT_EQ(ReadBytes(rig.user / "ALBUM.DAT"), bytes);
}

TEST(AlbumScreen, PrintsThePage) {
    Rig rig;
    WriteBytes(rig.user / "ALBUM.DAT", glimres::WriteAlbum(Pages()));
    std::vector<uint8_t> cfg = {'Q', 'U', 'O', 'B', 1, 0, 0, 0};
    cfg.resize(40, 0);
    for (int v : {0, 6, 1, 0, 0, 2}) cfg.push_back(static_cast<uint8_t>(v)), cfg.push_back(0);
    WriteBytes(rig.user / "GLIMMRPD.CFG", cfg);
    const fs::path before = rig.dir / "before.png";
    // The tray is open when the print button is pressed: it is closed for the print.
    const std::string s = kToAlbum + kOpen + "move 310 190\nwait 100\nshot " + before.string() + "\n" + kTray + "move 290 190\nwait 100\n" + Click(290, 190, 3000) + kExit + "key Alt+x\n";
    RunResult r = rig.run(s);
    EXPECT_EQ(r.code, 0);
    const fs::path pdf = rig.user / "printouts" / "LPT1-001.pdf";
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_NE(kits::printer::testing::PdfInfo(pdf).find("Page size:       756 x 576 pts"), std::string::npos);
    int w = 0, h = 0;
    const std::vector<uint8_t> got = kits::printer::testing::PdfImage(pdf, rig.dir / "img", w, h);
    ASSERT_EQ(w, 309);
    ASSERT_EQ(h, 177);
    // The installed printer (2) keeps red and blue in their places.
    const host::Image shot = ShotImage(before);
    std::vector<uint8_t> expected;
    for (int y = 5; y <= 181; ++y)
        for (int x = 5; x <= 313; ++x)
            for (int ch = 0; ch < 3; ++ch) expected.push_back(static_cast<uint8_t>((shot.rgb[(static_cast<size_t>(y) * shot.width + x) * 3 + ch] >> 2) * 255 / 63));
    EXPECT_TRUE(got == expected);
}

}  // namespace
}  // namespace picture::testing
