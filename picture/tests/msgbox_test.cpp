// The message box, the error report and the critical-error handler, on a
// machine in mode 13h.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "picture/msgbox.h"
#include "picture/resources.h"
#include "picture/tests/screen13.h"
#include "platform/dos/files.h"
#include "platform/dos/machine.h"
#include "platform/dos/mouse.h"
#include "platform/dos/video.h"
#include "platform/dos/vga.h"
#include "platform/host/host.h"
#include "platform/host/testing/golden.h"
#include "platform/kits/graphics/graphics.h"

namespace picture {
namespace {

namespace fs = std::filesystem;
namespace gx = kits::graphics;

// The script drives both boxes: the first shot is taken before Esc closes box one, the second
// before the click closes the error report. The process id in the file names keeps runs side by
// side from overwriting each other's shots.
TEST(MessageBox, BoxAndErrorReportAsStored) {
    const std::string box = (fs::temp_directory_path() / ("glimmrpd_box_" + std::to_string(getpid()) + "a.png")).string();
    const std::string error = (fs::temp_directory_path() / ("glimmrpd_box_" + std::to_string(getpid()) + "b.png")).string();
    int first = 0, second = 0;
    {
        // The inner block ends the machine before the shots are read back.
        Screen13 s("wait 200\nshot " + box + "\nkey Esc\nwait 200\nshot " + error + "\nclick 10 10\n");
        first = ShowMessageBox("", "Can't write that file.", "", "", "     Press any key.");
        second = ErrorBox(2, "loadres");
    }
    // 27 is the character code of Esc; a click comes back as 32, the code of a space.
    EXPECT_EQ(first, 27);
    EXPECT_EQ(second, 32);
    host::Image a, b;
    ASSERT_TRUE(host::readPng(box, a));
    ASSERT_TRUE(host::readPng(error, b));
    EXPECT_TRUE(host::testing::MatchesGolden(a, std::string(CLASSICS_TEST_DIR) + "/golden/message_box.png"));
    EXPECT_TRUE(host::testing::MatchesGolden(b, std::string(CLASSICS_TEST_DIR) + "/golden/error_box.png"));
    fs::remove(box);
    fs::remove(error);
}

// Shared by both halves of the next test, so it has to be cleared before each count.
std::vector<std::string> g_boxes;
void recordBox(int, const char* text) { g_boxes.emplace_back(text); }

// Five failures are queued: the first attempt and its four retries use them up, the box appears
// once, and the attempt after it succeeds, so the file is created after all.
TEST(CriticalError, GeneralFailureRetriedFourTimesThenTheBox) {
    Screen13 s("");
    SetErrorBoxHook(recordBox);
    g_boxes.clear();
    HookCriticalError();
    s.machine->injectCriticalError('C', 12, 5);
    dos::Result<int> h = dos::createFile("C:\\NOTE.TXT");
    EXPECT_TRUE(h.ok());
    if (h) dos::closeFile(*h);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "     Disk error.");
    // Not ready: no box, the operation fails.
    g_boxes.clear();
    s.machine->injectCriticalError('C', 2, 1);
    // The file exists since the first half, so only the injected error can make this open fail.
    EXPECT_FALSE(dos::openFile("C:\\NOTE.TXT", dos::kRead).ok());
    EXPECT_TRUE(g_boxes.empty());
    UnhookCriticalError();
    SetErrorBoxHook(nullptr);
}

}  // namespace
}  // namespace picture
