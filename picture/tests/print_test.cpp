// Printing a rectangle of the display on the demo printers: the printout a
// user opens (pdfinfo, pdfimages) with the screen's colours, also on the
// colour printer that takes blue first, and the stop panel with its two
// answers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "picture/config.h"
#include "picture/frame.h"
#include "picture/print.h"
#include "picture/resources.h"
#include "picture/screens.h"
#include "picture/tests/rig.h"
#include "picture/tests/screen13.h"
#include "platform/host/testing/golden.h"
#include "platform/kits/graphics/graphics.h"
#include "platform/kits/printer/pdt.h"
#include "platform/kits/printer/printer.h"
#include "platform/kits/printer/tests/printout.h"

namespace picture {
namespace {

namespace fs = std::filesystem;

// The picture on the display: colour bands over the scene, the panel below.
uint8_t PixelAt(int x, int y) { return static_cast<uint8_t>(y < 182 ? 1 + (x / 16 + y / 20) % 15 : 8); }
void Paint(const Rect& r) {
    std::vector<uint8_t> row(320);
    for (int y = std::max<int>(r.top, 0); y <= std::min<int>(r.bottom, 181); ++y) {
        for (int x = 0; x < 320; ++x) row[static_cast<size_t>(x)] = PixelAt(x, y);
        gx::writeDisplay(r.left, y, &row[static_cast<size_t>(r.left)], r.right - r.left + 1);
    }
}
void RedrawCallback() { Paint(RedrawRect().empty() ? kSceneRect : RedrawRect()); }


struct PrintRig {
    Screen13 screen;
    uint8_t palette[768];
    explicit PrintRig(const std::string& script, int installed) : screen(script, testing::DemoData()) {
        InitFarHeap(400000);
        EXPECT_TRUE(resinit(0, "main.res"));
        EXPECT_TRUE(resinit(1, "mcga.res"));
        kits::printer::resetForTest();
        // The demo table with the printer to use installed, in the user directory.
        std::vector<uint8_t> table = testing::ReadBytes(testing::DemoData() + "/BD.PDT");
        EXPECT_TRUE(kits::printer::SetInstalled(table, installed));
        testing::WriteBytes(screen.dir / "BD.PDT", table);
        settings() = Settings{};
        Callbacks() = ScreenCallbacks{};
        Callbacks().f = RedrawCallback;
        LoadPaletteInto(1000, palette);
        gx::setPalette(palette);
        for (int y = 0; y < 200; ++y) Paint(Rect{static_cast<int16_t>(y), 0, static_cast<int16_t>(y), 319});
        std::vector<uint8_t> panel(320, 8);
        for (int y = 182; y < 200; ++y) gx::writeDisplay(0, y, panel.data(), 320);
    }
    ~PrintRig() {
        Callbacks() = ScreenCallbacks{};
        kits::printer::resetForTest();
        ResClose();
    }
    fs::path printout(int n) {
        char name[32];
        std::snprintf(name, sizeof name, "LPT1-%03d.pdf", n);
        return screen.dir / "printouts" / name;
    }
    // The printout's one image through pdfimages, as RGB.
    std::vector<uint8_t> image(const fs::path& pdf, int& w, int& h) {
        return kits::printer::testing::PdfImage(pdf, screen.dir / "img", w, h);
    }
    // The rectangle through the palette, × 255 / 63, red and blue exchanged or not.
    std::vector<uint8_t> expected(const Rect& r, bool exchanged) {
        std::vector<uint8_t> out;
        for (int y = r.top; y <= r.bottom; ++y)
            for (int x = r.left; x <= r.right; ++x) {
                const uint8_t i = PixelAt(x, y);
                const uint8_t c[3] = {static_cast<uint8_t>(palette[i * 3] * 255 / 63),
                                      static_cast<uint8_t>(palette[i * 3 + 1] * 255 / 63),
                                      static_cast<uint8_t>(palette[i * 3 + 2] * 255 / 63)};
                out.push_back(exchanged ? c[2] : c[0]);
                out.push_back(c[1]);
                out.push_back(exchanged ? c[0] : c[2]);
            }
        return out;
    }
};

TEST(PrintDisplayRect, APageOfThePrintableSizeWithThePicture) {
    // The colour printer that takes blue first (3) shows the screen's
    // colours as the others do.
    struct Case {
        int printer;
        bool exchanged;
    } cases[] = {{2, false}, {3, false}, {4, false}};
    for (const Case& c : cases) {
        PrintRig rig("", c.printer);
        PrintDisplayRect(kColouringPrintRect);
        const fs::path pdf = rig.printout(1);
        ASSERT_TRUE(fs::exists(pdf)) << c.printer;
        const std::string info = kits::printer::testing::PdfInfo(pdf);
        EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
        EXPECT_NE(info.find("Page size:       755.52 x 576 pts"), std::string::npos) << info;
        int w = 0, h = 0;
        const std::vector<uint8_t> got = rig.image(pdf, w, h);
        EXPECT_EQ(w, 284);
        EXPECT_EQ(h, 180);
        EXPECT_TRUE(got == rig.expected(kColouringPrintRect, c.exchanged)) << "printer " << c.printer;
        // The bar ran to its end at x 295 and no further.
        EXPECT_EQ(gx::displayPixel(295, 190), 234);
        EXPECT_NE(gx::displayPixel(296, 190), 234);
    }
}

TEST(PrintDisplayRect, AKeyOpensTheStopPanel) {
    const fs::path shot = fs::temp_directory_path() / ("glimmrpd_stop_" + std::to_string(getpid()) + ".png");
    {
        // Y abandons the page: no printout.
        PrintRig rig("wait 50\nshot " + shot.string() + "\nwait 10\nkey y\n", 2);
        gx::Event key;
        key.kind = gx::kEventKey;
        key.ascii = 'x';
        gx::postEvent(key);
        PrintDisplayRect(kAlbumPrintRect);
        EXPECT_FALSE(fs::exists(rig.screen.dir / "printouts" / "LPT1-001.pdf"));
    }
    host::Image panel;
    ASSERT_TRUE(host::readPng(shot.string(), panel));
    EXPECT_TRUE(host::testing::MatchesGolden(panel, testing::Golden("print_stop_panel.png")));
    fs::remove(shot);
    {
        // N goes on: the screen under the panel comes back and the page is printed.
        PrintRig rig("wait 60\nkey n\n", 2);
        std::vector<uint8_t> before(320 * 182);
        for (int y = 0; y < 182; ++y)
            for (int x = 0; x < 320; ++x) before[static_cast<size_t>(y * 320 + x)] = gx::displayPixel(x, y);
        gx::Event key;
        key.kind = gx::kEventKey;
        key.ascii = 'x';
        gx::postEvent(key);
        PrintDisplayRect(kAlbumPrintRect);
        std::vector<uint8_t> after(320 * 182);
        for (int y = 0; y < 182; ++y)
            for (int x = 0; x < 320; ++x) after[static_cast<size_t>(y * 320 + x)] = gx::displayPixel(x, y);
        EXPECT_TRUE(after == before);
        EXPECT_TRUE(fs::exists(rig.screen.dir / "printouts" / "LPT1-001.pdf"));
        int w = 0, h = 0;
        EXPECT_TRUE(rig.image(rig.printout(1), w, h) == rig.expected(kAlbumPrintRect, false));
    }
}

}  // namespace
}  // namespace picture
