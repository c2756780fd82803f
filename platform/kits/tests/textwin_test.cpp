// The text-window kit: windows give back what they covered, the highlight
// bar, and pick lists driven by keys.
#include <gtest/gtest.h>

#include <memory>

#include "platform/dos/machine.h"
#include "platform/dos/runner.h"
#include "platform/dos/video.h"
#include "platform/host/host.h"
#include "platform/kits/textwin.h"

namespace kits::textwin {
namespace {

namespace bios = dos::bios;

// Exercises the text-window kit by drawing through it and reading the screen cells back. A test
// first calls Start, which brings up a headless host with a key script, then the DOS machine and
// its scope, then text mode 3. TearDown undoes this in reverse, and restoreVideo also empties the
// window stack, which is static and would otherwise carry over into the next test.
class TextWinTest : public ::testing::Test {
protected:
    void Start(const std::string& script) {
        host::Options o;
        o.headless = true;
        o.userDir = (dos::fs::temp_directory_path() / ("classics-kits-" + std::to_string(::getpid()))).string();
        host::startHeadlessForTest(o, script);
        machine = std::make_unique<dos::Machine>(dos::configFromSession("KITTEST"));
        ASSERT_EQ(machine->start(), "");
        scope = std::make_unique<dos::Machine::Scope>(*machine);
        bios::setVideoMode(3);
    }
    void TearDown() override {
        // Has to come before the scope goes, since it calls into the BIOS video functions that
        // Start uses only once the scope exists.
        restoreVideo();
        scope.reset();
        machine.reset();
        host::endSessionForTest();
    }
    std::string Row(int row, int col, int len) {
        std::string s;
        for (int c = col; c < col + len; ++c) s += static_cast<char>(bios::textCell(row, c) & 0xFF);
        return s;
    }
    std::unique_ptr<dos::Machine> machine;
    std::unique_ptr<dos::Machine::Scope> scope;
};

TEST_F(TextWinTest, WindowsStackAndRestoreWhatTheyCovered) {
    Start("");
    bios::writeString(5, 10, "underneath", 0x07, false);
    int w = openWindow(4, 8, 4, 20, Colours{0x1F, 0x1B, 0x70}, Frame::Double);
    EXPECT_EQ(bios::textCell(4, 8), 0x1BC9);  // the frame's corner
    writeString(w, 0, 1, "hello, this line is far too long");
    // A width of 20 leaves 18 inner cells. The text starts at inner column 1, so 17 characters fit
    // and the first cell stays blank.
    EXPECT_EQ(Row(5, 9, 18), " hello, this line ");  // cut at the frame
    EXPECT_EQ(bios::textCell(5, 27) & 0xFF, 0xBA);
    highlight(w, 0, true);
    EXPECT_EQ(bios::textCell(5, 10) >> 8, 0x70);
    highlight(w, 0, false);
    EXPECT_EQ(bios::textCell(5, 10) >> 8, 0x1F);
    int t = textWindow("one\nlonger line");
    EXPECT_EQ(t, 1);
    EXPECT_EQ(windowCount(), 2);
    closeWindow();
    closeWindow();
    EXPECT_EQ(windowCount(), 0);
    EXPECT_EQ(Row(5, 10, 10), "underneath");
    // The cell under the frame's corner was blank before the window opened, so closing must bring
    // back attribute 07 as well as the space.
    EXPECT_EQ(bios::textCell(4, 8), 0x0720);
}

TEST_F(TextWinTest, PickListReturnsTheLineOrMinusOneForEsc) {
    // One script feeds all three lists in turn. The first takes four Downs (0 to 2, then held), Up
    // to 1 and Enter; the second End and Enter; the third Down and Esc.
    Start("key Down\nkey Down\nkey Down\nkey Down\nkey Up\nkey Enter\nkey End\nkey Enter\nkey Down\nkey Esc\n");
    const std::vector<std::string> items{"220h <default>", "240h", "260h"};
    EXPECT_EQ(pickList(10, 60, items, 0), 1);  // the bar stops at the last line
    EXPECT_EQ(pickList(10, 60, items, 0), 2);
    EXPECT_EQ(pickList(10, 60, items, 1), -1);
    EXPECT_EQ(windowCount(), 0);
}

TEST_F(TextWinTest, SavedAreasComeBack) {
    Start("");
    bios::writeString(0, 0, "keep me", 0x07, false);
    // The bounds are inclusive, so columns 0 to 6 cover the seven letters.
    SavedArea a = saveArea(0, 0, 0, 6);
    bios::writeString(0, 0, "changed", 0x07, false);
    restoreArea(a);
    EXPECT_EQ(Row(0, 0, 7), "keep me");
}

}  // namespace
}  // namespace kits::textwin
