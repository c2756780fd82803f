// VESTROSET end to end: scripted keys, the configuration file it leaves, and
// the screens it shows.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/dos/critical.h"
#include "setup/tests/setup_support.h"
#include "setup/vestroset.h"

namespace setup {
namespace {

namespace fs = std::filesystem;
using testing::FreshDir;
using testing::ReadBytes;

// Main menu: Enter on "Configure sound board" opens the card list (bar on
// the chosen card, "No sound" at first). The program empties the keyboard
// buffer once its screen is up, so a script lets it start first.
const std::string kStart = "wait 100\n";
const std::string kPickSbPro220Irq7Dma1 =
    "key Enter\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter\n"  // Sound Blaster Pro
    "key Enter\nkey Enter\nkey Enter\n";                               // 220h, 7, 1: the defaults

TEST(Vestroset, SavesSoundBlasterProAndSaysSo) {
    fs::path dir = FreshDir("vestroset");
    fs::path user = dir / "user";
    std::string shot = (dir / "saved.txt").string(), png = (dir / "saved.png").string();
    testing::WriteBytes(dir / "pick.script", kStart + kPickSbPro220Irq7Dma1 + "key Enter\nwait 100\nshot " + shot +
                                                 "\nshot " + png + "\nkey Space\nkey Enter\n");
    int code = testing::RunBinary("vestroset", {"--headless", "--user", user.string(), "--script",
                                                (dir / "pick.script").string(), "--run-ms", "60000"});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadBytes(user / "VESTRO.CFG"), "-sSBPRO -p220 -i7 -d1\r\n");
    std::string screen = ReadBytes(shot);
    EXPECT_NE(screen.find("Vestrola Demo configuration file has been saved."), std::string::npos) << screen;
    EXPECT_NE(screen.find("To play the game type VESTRO and press Enter."), std::string::npos);
    EXPECT_NE(screen.find("Press any key to continue."), std::string::npos);
    EXPECT_NE(screen.find("Vestrola - Sound Setup"), std::string::npos);
    EXPECT_NE(screen.find("       IRQ  : 7"), std::string::npos);
    EXPECT_TRUE(fs::file_size(png) > 0);
    fs::remove_all(dir);
}

struct VestroRun {
    int code;
    std::string file;    // VESTRO.CFG, "(none)" when missing
    std::string screen;  // the last shot
};

VestroRun RunScript(const std::string& script, const std::function<void(dos::Machine&)>& prepare = {}) {
    fs::path dir = FreshDir("vestroset-run");
    host::Options o;
    o.userDir = (dir / "user").string();
    std::string shot = (dir / "screen.txt").string();
    std::string full = kStart + script;
    // A shot is taken where the script says "SHOT".
    for (size_t at; (at = full.find("SHOT")) != std::string::npos;) full.replace(at, 4, "wait 50\nshot " + shot);
    VestroRun r;
    r.code = testing::RunInProcess("VESTROSET", VestrosetMain, o, full, prepare);
    fs::path cfg = dir / "user" / "VESTRO.CFG";
    r.file = fs::exists(cfg) ? ReadBytes(cfg) : "(none)";
    r.screen = ReadBytes(shot);
    fs::remove_all(dir);
    return r;
}

TEST(Vestroset, EdgeCases) {
    const std::string save = "key Enter\nkey Space\n";  // from "Save configuration", then the message
    const std::string exitNow = "key Enter\n";          // from "Exit" with nothing to save
    struct Case {
        const char* what;
        std::string script;
        std::string file;
        int code = 0;
    };
    const Case cases[] = {
        {"speaker: keyword, one blank, new line",
         "key Enter\nkey Down\nkey Enter\n" + save + exitNow, "-sSPEAKER \r\n"},
        {"IRQ entry 10 is written as 10",
         kPickSbPro220Irq7Dma1.substr(0, kPickSbPro220Irq7Dma1.size() - 30) +
             "key Enter\nkey End\nkey Enter\nkey Enter\n" + save + exitNow,
         "-sSBPRO -p220 -i10 -d1\r\n"},
        {"a new card starts every list on its default",
         "key Enter\nkey Down\nkey Down\nkey Down\nkey Enter\nkey Down\nkey Enter\nkey Up\nkey Enter\n"  // SBL 230h 5
         "key Up\nkey Up\nkey Enter\nkey Down\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n" + save + exitNow,
         "-sSBPRO -p220 -i7 -d1\r\n"},
        {"the same card again starts on the chosen values",
         kPickSbPro220Irq7Dma1.substr(0, kPickSbPro220Irq7Dma1.size() - 30) +
             "key Down\nkey Enter\nkey Up\nkey Enter\nkey Down\nkey Enter\n"  // 240h, 5, 3
             "key Up\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n" + save + exitNow,
         "-sSBPRO -p240 -i5 -d3\r\n"},
        {"Esc in a pick list keeps the chosen set",
         kPickSbPro220Irq7Dma1 + "key Up\nkey Enter\nkey Up\nkey Enter\nkey Enter\nkey Esc\n" + save + exitNow,
         "-sSBPRO -p220 -i7 -d1\r\n"},
        {"Esc in the card list changes nothing", "key Enter\nkey Down\nkey Esc\n" + save + exitNow, "-sNOSOUND \r\n"},
        {"after a save, a change, Exit and n: back on Save",
         kPickSbPro220Irq7Dma1 + save + "key Up\nkey Up\nkey Enter\nkey Up\nkey Up\nkey Up\nkey Enter\n"  // speaker
             "key Down\nkey Enter\nkey n\n" + save + exitNow,
         "-sSPEAKER \r\n"},
        {"unsaved changes and y: ends without saving",
         kPickSbPro220Irq7Dma1 + "key Down\nkey Enter\nkey y\n", "(none)"},
        {"Esc in the menu ends at once", kPickSbPro220Irq7Dma1 + "key Esc\n", "(none)"},
    };
    for (const Case& c : cases) {
        VestroRun r = RunScript(c.script);
        EXPECT_EQ(r.code, c.code) << c.what;
        EXPECT_EQ(r.file, c.file) << c.what;
    }
}

// Whether the screen shows the status window's four lines whole, one below
// the other between the window's frame.
bool ShowsStatus(const std::string& screen, const std::vector<std::string>& expected) {
    std::vector<std::string> rows;
    std::istringstream in(screen);
    for (std::string row; std::getline(in, row);) rows.push_back(row);
    for (size_t top = 0; top + expected.size() <= rows.size(); ++top) {
        size_t i = 0;
        for (; i < expected.size(); ++i) {
            std::string inner = expected[i];
            inner.resize(38, ' ');
            if (rows[top + i].find("\u2502" + inner + "\u2502") == std::string::npos) break;
        }
        if (i == expected.size()) return true;
    }
    return false;
}

// Each card chosen in the dialog, with picks other than the defaults where
// it has them: the status window shows the card and the values whole once
// the dialog has closed, and the saved line agrees.
TEST(Vestroset, StatusShowsEachCardChosenAndTheFileAgrees) {
    const std::string save = "key Enter\nkey Space\n";
    struct Case {
        std::string keys;  // in the card dialog and its pick lists
        std::vector<std::string> status;
        std::string file;
    };
    const Case cases[] = {
        {"key Enter\n", {" Sound card : No sound", "", "", ""}, "-sNOSOUND \r\n"},
        {"key Down\nkey Enter\n", {" Sound card : Internal speaker", "", "", ""}, "-sSPEAKER \r\n"},
        {"key Down\nkey Down\nkey Enter\n", {" Sound card : Ad Lib", "", "", ""}, "-sADLIB \r\n"},
        {"key Down\nkey Down\nkey Down\nkey Enter\n"
         "key Down\nkey Enter\nkey Up\nkey Enter\n",  // 230h, 5
         {" Sound card : Sound Blaster", "       Port : 230h", "       IRQ  : 5", ""},
         "-sSBL -p230 -i5\r\n"},
        {"key Down\nkey Down\nkey Down\nkey Down\nkey Enter\n"
         "key Enter\nkey End\nkey Enter\nkey Down\nkey Enter\n",  // 220h, 10, 3
         {" Sound card : Sound Blaster Pro", "       Port : 220h", "       IRQ  : 10", "       DMA  : 3"},
         "-sSBPRO -p220 -i10 -d3\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        VestroRun r = RunScript("key Enter\n" + c.keys + "SHOT\n" + save + "key Enter\n");
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.file, c.file);
        EXPECT_TRUE(ShowsStatus(r.screen, c.status)) << r.screen;
    }
}

TEST(Vestroset, ExitAsksAboutUnsavedChanges) {
    VestroRun r = RunScript(kPickSbPro220Irq7Dma1 + "key Down\nkey Enter\nSHOT\nkey Esc\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.screen.find("Would you like to exit without save changes ?"), std::string::npos) << r.screen;
    EXPECT_NE(r.screen.find("Press 'y' or 'n'."), std::string::npos);
}

TEST(Vestroset, CriticalErrorOnSaveIsReportedAsAFailedSave) {
    auto writeProtect = [](dos::Machine& m) { m.injectCriticalError('C', dos::kCriticalWriteProtect); };
    // Abort: the save fails and says so; nothing is written.
    VestroRun r = RunScript(kPickSbPro220Irq7Dma1 + "key Enter\nSHOT\nkey a\nSHOT\nkey Space\nkey Esc\n", writeProtect);
    EXPECT_EQ(r.file, "(none)");
    EXPECT_NE(r.screen.find("Can't create the file:"), std::string::npos) << r.screen;
    EXPECT_NE(r.screen.find("C:\\VESTRO.CFG"), std::string::npos);

    VestroRun shown = RunScript(kPickSbPro220Irq7Dma1 + "key Enter\nSHOT\nkey a\nkey Space\nkey Esc\n", writeProtect);
    EXPECT_NE(shown.screen.find("Write protect disk. Abort, Retry ? (A/R) ..."), std::string::npos) << shown.screen;

    // Other keys are not answers; Retry tries again and the save goes through.
    VestroRun retried = RunScript(kPickSbPro220Irq7Dma1 + "key Enter\nkey x\nkey i\nkey R\nSHOT\nkey Space\nkey Esc\n",
                            writeProtect);
    EXPECT_EQ(retried.file, "-sSBPRO -p220 -i7 -d1\r\n");
    EXPECT_NE(retried.screen.find("has been saved."), std::string::npos) << retried.screen;
}

TEST(Vestroset, BreakKeysAreIgnored) {
    VestroRun r = RunScript("key Ctrl+c\nkey Ctrl+ScrollLock\n" + kPickSbPro220Irq7Dma1 + "key Enter\nkey Space\nkey Enter\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.file, "-sSBPRO -p220 -i7 -d1\r\n");
}

TEST(Vestroset, AtRestWakesOnlyForTheTimerAndTheCursor) {
    // A virtual minute on the main menu, then Esc and Enter on "Exit".
    fs::path dir = FreshDir("vestroset-rest");
    host::Options o;
    o.userDir = (dir / "user").string();
    uint64_t sleeps = 0;
    const int code = testing::RunInProcess("VESTROSET", VestrosetMain, o, kStart + "wait 60000\nkey Esc\nkey Enter\n", {},
                                           nullptr, [&](dos::Machine&) { sleeps = host::sleepsForTest(); });
    EXPECT_EQ(code, 0);
    // At most the BIOS timer's 18.2 ticks a second and the cursor's blinks
    // (1.875 a second), with a few for the keys; a poll of the keyboard
    // every millisecond would be 60,000.
    EXPECT_LE(sleeps, static_cast<uint64_t>(60 * (18.2 + 1.875)) + 20);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace setup
