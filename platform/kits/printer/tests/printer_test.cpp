// The printer kit over a table in the DOS files: its queries, the installed
// printer rewritten in place, its errors; and jobs that become PDF files,
// checked with the poppler tools a user has.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos/tests/dos_fixture.h"
#include "platform/kits/printer/pdt.h"
#include "platform/kits/printer/printer.h"
#include "platform/kits/printer/tests/printout.h"

namespace kits::printer {
namespace {

using dos::testing::ReadText;
namespace fs = std::filesystem;

// Each record gets the demo mode entries 0 to 2, so any of the printers can answer a resolution
// choice once loaded. `installed` goes into the header as given, with 0 for "none".
std::vector<uint8_t> Table(int installed) {
    Pdt t;
    t.installed = static_cast<int16_t>(installed);
    t.records = {MakeRecord("Dot matrix 9 pin"), MakeRecord("Ink jet colour", 'E', 'Y'), MakeRecord("Laser", 'P', 'K')};
    for (auto& r : t.records)
        for (int c = 0; c < 3; ++c) SetMode(r, c, DemoMode(c));
    return WritePdt(t);
}

// The kit's state is global to the process, so it is reset before the DOS session starts and again
// before the fixture is torn down. Otherwise a table path, a loaded printer or callbacks that
// capture a test's locals would reach the next test.
class PrinterKit : public dos::testing::DosFixture {
protected:
    void SetUp() override {
        DosFixture::SetUp();
        resetForTest();
        Start();
    }
    void TearDown() override {
        resetForTest();
        DosFixture::TearDown();
    }
    // BD.PDT in the user directory is what the kit opens until a test sets another path, so a
    // second call simply replaces the table under test.
    void PutTable(const std::vector<uint8_t>& bytes) {
        dos::testing::WriteText(user / "BD.PDT", std::string(bytes.begin(), bytes.end()));
    }
};

TEST_F(PrinterKit, TableQueriesInstallAndErrors) {
    char name[32];
    EXPECT_EQ(printerCount(), -1);
    EXPECT_EQ(lastError(), kErrNoTable);
    // The signature must read "PDT2", so a 9 in its last place makes a table that is found but
    // refused, which is a different error from having no table.
    PutTable({'P', 'D', 'T', '9', 0, 0, 0, 0});
    EXPECT_EQ(printerCount(), -1);
    EXPECT_EQ(lastError(), kErrBadTable);
    const std::vector<uint8_t> table = Table(0);
    PutTable(table);
    clearError();
    EXPECT_EQ(printerCount(), 3);
    EXPECT_EQ(installedPrinter(), 0);
    ASSERT_EQ(printerName(2, name), 0);
    EXPECT_STREQ(name, "Ink jet colour");
    EXPECT_EQ(printerName(4, name), -1);
    EXPECT_EQ(lastError(), kErrNoSuchPrinter);
    // Loading 0 means the installed printer, and the header still says none.
    EXPECT_EQ(loadPrinter(0), -1);
    EXPECT_EQ(lastError(), kErrNoneInstalled);
    // Installing rewrites the header's number and nothing else; 0 is "none".
    ASSERT_EQ(installPrinter(2), 0);
    std::string bytes = ReadText(user / "BD.PDT");
    ASSERT_EQ(bytes.size(), table.size());
    EXPECT_EQ(bytes[6], 2);
    // Putting the one changed byte back to 0, the value Table(0) wrote, lets the whole file be
    // compared with the original bytes.
    bytes[6] = 0;
    EXPECT_EQ(bytes, std::string(table.begin(), table.end()));
    EXPECT_EQ(installedPrinter(), 2);
    EXPECT_EQ(installPrinter(4), -1);
    EXPECT_EQ(lastError(), kErrNoSuchPrinter);
    EXPECT_EQ(installPrinter(0), 0);
    EXPECT_EQ(installedPrinter(), 0);
    // The loaded printer's mode entry answers the resolution and size.
    ASSERT_EQ(loadPrinter(3), 0);
    loadedName(name);
    EXPECT_STREQ(name, "Laser");
    EXPECT_EQ(loadedColourLetter(), 'K');
    int across = 0, down = 0, width = 0, height = 0;
    for (int choice : {0, 1, 2}) {
        ASSERT_EQ(setResolution(choice), 0);
        ASSERT_EQ(resolution(across, down), 0);
        ASSERT_EQ(printableSize(width, height), 0);
        EXPECT_EQ(across, DemoMode(choice).dpiAcross);
        // Integer arithmetic from left to right: 75 dots per inch give 75 * 21 = 1575, halved to
        // 787 dots.
        EXPECT_EQ(width, across * 21 / 2);
        EXPECT_EQ(height, down * 8);
    }
    EXPECT_EQ(setResolution(3), -1);
    EXPECT_EQ(lastError(), kErrArgument);
    // One character more than the 79 a path may have.
    EXPECT_EQ(setTablePath(std::string(80, 'A')), -1);
    // A failure on demand, once.
    failNextForTest(kErrSeek);
    EXPECT_EQ(printerCount(), -1);
    EXPECT_EQ(lastError(), kErrSeek);
    // The forced failure is used up by the call before, so the same query succeeds again without a
    // reset.
    EXPECT_EQ(printerCount(), 3);
    // Another path.
    dos::testing::WriteText(user / "PRN" / "OTHER.PDT", ReadText(user / "BD.PDT"));
    ASSERT_EQ(setTablePath("C:\\PRN\\OTHER.PDT"), 0);
    EXPECT_EQ(printerCount(), 3);
}

// The picture a raster source gives: index (x + 2y) mod 4, colours of 0..63.
int Raster(int x, int y) { return (x + 2 * y) % 4; }
// Black, red, green and blue at the full component value of 63.
const uint8_t kPalette[12] = {0, 0, 0, 63, 0, 0, 0, 63, 0, 0, 0, 63};


// One job is followed from memory hooks to PDF pixels, then come an abandoned page and a job
// without an eject. The order matters: the kit must be enabled, a printer loaded and the palette
// set before the job that is checked.
TEST_F(PrinterKit, JobsBecomePdfPrintouts) {
    PutTable(Table(2));
    // Holds the blocks handed out and not yet released, so an empty list means the kit has given
    // back all its work memory.
    std::vector<void*> blocks;
    setMemory({[&](size_t n) { blocks.push_back(std::malloc(n)); return blocks.back(); },
               [&](void* p) { std::free(p); blocks.erase(std::find(blocks.begin(), blocks.end(), p)); }});
    setRasterSource(Raster);
    std::vector<long> progress;
    // Packs both numbers into one: row 1 of 4 is recorded as 104, row 4 of 4 as 404.
    setProgress([&](long done, long total) { progress.push_back(done * 100 + total); return 0; });
    EXPECT_EQ(beginJob("LPT1"), -1);  // not enabled
    ASSERT_EQ(enable(), 0);
    ASSERT_EQ(loadPrinter(0), 0);
    ASSERT_EQ(setResolution(0), 0);
    ASSERT_EQ(setPalette(kPalette, 4, 63), 0);
    // The named printer's exchange: red and blue change places.
    std::swap(colourEntries()[1 * 4], colourEntries()[1 * 4 + 2]);
    ASSERT_EQ(setScale(200, 300), 0);
    EXPECT_EQ(beginJob("PRN"), -1);
    EXPECT_EQ(lastError(), kErrArgument);
    ASSERT_EQ(beginJob("LPT1"), 0);
    ASSERT_EQ(setPosition(75, 150), 0);
    // Both corners are included: 17 - 10 + 1 = 8 columns and 23 - 20 + 1 = 4 rows.
    ASSERT_EQ(printArea(10, 20, 17, 23), 0);  // 8 x 4
    EXPECT_EQ(progress, (std::vector<long>{104, 204, 304, 404}));
    EXPECT_TRUE(blocks.empty());
    ASSERT_EQ(ejectPage(), 0);
    ASSERT_EQ(flush(), 0);
    ASSERT_EQ(endJob(), 0);
    freeWork();
    const std::string pdf = (user / "printouts" / "LPT1-001.pdf").string();
    ASSERT_TRUE(fs::exists(pdf));
    const std::string info = testing::PdfInfo(pdf);
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    // A point is 1/72 inch, so 787 * 72 / 75 = 755.52 and 600 * 72 / 75 = 576.
    EXPECT_NE(info.find("Page size:       755.52 x 576 pts"), std::string::npos) << info;  // 787 x 600 dots at 75 dpi
    const std::string list = classics::testing::runCommand("pdfimages -list " + pdf).output;
    // The image keeps its 8 x 4 source pixels despite the scale of 200 and 300 percent; scaling
    // belongs to its placement on the page.
    EXPECT_NE(list.find("     8     4  rgb"), std::string::npos) << list;
    int w = 0, h = 0;
    const std::vector<uint8_t> rgb = testing::PdfImage(pdf, root / "img", w, h);
    ASSERT_EQ(w, 8);
    ASSERT_EQ(h, 4);
    ASSERT_EQ(rgb.size(), 8u * 4 * 3);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            // The source is asked in picture coordinates, not from the area's corner: the first
            // pixel is Raster(10, 20) = 50 mod 4 = 2, green.
            const int i = Raster(10 + x, 20 + y);
            // Index 1 is blue like index 3, because its red and blue were exchanged after the
            // palette was set.
            const uint8_t expected[4][3] = {{0, 0, 0}, {0, 0, 255}, {0, 255, 0}, {0, 0, 255}};
            for (int c = 0; c < 3; ++c) EXPECT_EQ(rgb[(y * 8 + x) * 3 + c], expected[i][c]) << x << "," << y;
        }
    // Stopped on the second page: the first stays; a job without a page writes nothing.
    ASSERT_EQ(beginJob("lpt1"), 0);
    ASSERT_EQ(printArea(0, 0, 3, 3), 0);
    ASSERT_EQ(ejectPage(), 0);
    // Abandons the job after the second of four rows. The calls that follow still answer 0, so a
    // program need not handle the stop, but the page in progress is lost.
    setProgress([](long done, long) { return done == 2 ? -1 : 0; });
    ASSERT_EQ(printArea(0, 0, 3, 3), 0);
    ASSERT_EQ(ejectPage(), 0);
    ASSERT_EQ(endJob(), 0);
    EXPECT_NE(testing::PdfInfo(user / "printouts" / "LPT1-002.pdf").find("Pages:           1"), std::string::npos);
    ASSERT_EQ(beginJob("COM2"), 0);
    // An area that is never ejected makes no page, so COM2 leaves no file and the count below
    // stays at the two LPT1 printouts.
    ASSERT_EQ(printArea(0, 0, 3, 3), 0);
    ASSERT_EQ(endJob(), 0);
    EXPECT_EQ(dos::testing::FilesBelowCount(user / "printouts"), 2);
    EXPECT_TRUE(blocks.empty());
}

// A printer whose record says it takes blue first reads the entries its
// program exchanged back in screen order; the same edit on another printer
// shows in the printout.
TEST_F(PrinterKit, APrinterThatTakesBlueFirstReadsTheExchangedEntries) {
    // The records differ only in name and in the blue-first mark, so a difference in the printed
    // colours comes from that mark.
    Pdt t;
    t.records = {MakeRecord("Colour one", 'E', 'Y'), MakeRecord("Colour two", 'E', 'Y')};
    SetBlueFirst(t.records[0]);
    EXPECT_TRUE(TakesBlueFirst(t.records[0]));
    EXPECT_FALSE(TakesBlueFirst(t.records[1]));
    setMemory({[](size_t n) { return std::malloc(n); }, [](void* p) { std::free(p); }});
    setRasterSource(Raster);
    ASSERT_EQ(enable(), 0);
    for (int printer : {1, 2}) {
        SCOPED_TRACE(printer);
        // Switching the installed number and writing the table again makes loadPrinter(0) pick the
        // other record.
        t.installed = static_cast<int16_t>(printer);
        PutTable(WritePdt(t));
        ASSERT_EQ(loadPrinter(0), 0);
        // The palette is set anew in each round because the exchange edits the entries in place;
        // exchanging twice would restore them.
        ASSERT_EQ(setPalette(kPalette, 4, 63), 0);
        for (int i = 0; i < 4; ++i) std::swap(colourEntries()[i * 4], colourEntries()[i * 4 + 2]);
        ASSERT_EQ(beginJob("LPT1"), 0);
        ASSERT_EQ(printArea(0, 0, 3, 0), 0);  // indices 0 to 3
        ASSERT_EQ(ejectPage(), 0);
        ASSERT_EQ(endJob(), 0);
        int w = 0, h = 0;
        char name[32];
        // Each round prints one job on LPT1, so the printer's number is also the number of its
        // file.
        std::snprintf(name, sizeof name, "LPT1-%03d.pdf", printer);
        const std::vector<uint8_t> rgb = testing::PdfImage(user / "printouts" / name, root / "img", w, h);
        ASSERT_EQ(rgb.size(), 4u * 3);
        for (size_t i = 0; i < 12; ++i) {
            // The blue-first printer gives the palette back unchanged. For the other one the index
            // is mirrored within its group of three: i = 3 reads 5 and i = 5 reads 3, so red
            // prints as blue.
            const size_t read = printer == 1 ? i : i - i % 3 + (2 - i % 3);
            EXPECT_EQ(rgb[i], kPalette[read] * 255 / 63) << i;
        }
    }
}

}  // namespace
}  // namespace kits::printer
