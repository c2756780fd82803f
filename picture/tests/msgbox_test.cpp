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

struct Screen13 {
    fs::path dir = fs::temp_directory_path() / ("glimmrpd_box_" + std::to_string(getpid()));
    std::unique_ptr<dos::Machine> machine;
    std::unique_ptr<dos::Machine::Scope> scope;
    std::unique_ptr<dos::VgaDevice> vga;
    std::unique_ptr<dos::MouseDevice> mouse;
    explicit Screen13(const std::string& script) {
        fs::create_directories(dir);
        host::Options options;
        options.headless = true;
        options.runMs = 60000;
        host::startHeadlessForTest(options, script);
        dos::MachineConfig config;
        config.userDir = dir.string();
        machine = std::make_unique<dos::Machine>(config);
        machine->start();
        scope = std::make_unique<dos::Machine::Scope>(*machine);
        vga = std::make_unique<dos::VgaDevice>(*machine);
        mouse = std::make_unique<dos::MouseDevice>(*machine, true);
        gx::bind(&vga->vga(), &mouse->mouse());
        gx::selectDisplay(gx::kDisplayVga256);
        gx::setMode(1);
        uint8_t palette[768];
        for (int i = 0; i < 256; ++i) palette[i * 3] = palette[i * 3 + 1] = palette[i * 3 + 2] = static_cast<uint8_t>(i / 4);
        palette[15 * 3] = palette[15 * 3 + 1] = 63;
        palette[15 * 3 + 2] = 40;
        gx::setPalette(palette);
        gx::setEventMask(0x800A);
        gx::mouseInit();
    }
    ~Screen13() {
        gx::unbind();
        mouse.reset();
        vga.reset();
        scope.reset();
        machine.reset();
        host::endSessionForTest();
        fs::remove_all(dir);
    }
};

TEST(MessageBox, BoxAndErrorReportAsStored) {
    const std::string box = (fs::temp_directory_path() / ("glimmrpd_box_" + std::to_string(getpid()) + "a.png")).string();
    const std::string error = (fs::temp_directory_path() / ("glimmrpd_box_" + std::to_string(getpid()) + "b.png")).string();
    int first = 0, second = 0;
    {
        Screen13 s("wait 200\nshot " + box + "\nkey Esc\nwait 200\nshot " + error + "\nclick 10 10\n");
        first = ShowMessageBox("", "Can't write that file.", "", "", "     Press any key.");
        second = ErrorBox(2, "loadres");
    }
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

std::vector<std::string> g_boxes;
void recordBox(int, const char* text) { g_boxes.emplace_back(text); }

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
    EXPECT_FALSE(dos::openFile("C:\\NOTE.TXT", dos::kRead).ok());
    EXPECT_TRUE(g_boxes.empty());
    UnhookCriticalError();
    SetErrorBoxHook(nullptr);
}

}  // namespace
}  // namespace picture
