// SELECTP on its own: a missing or damaged table is reported, never changed.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/dos/machine.h"
#include "platform/dos/runner.h"
#include "platform/host/host.h"
#include "platform/kits/printer/pdt.h"
#include "tools/selectp/selectp.h"

namespace selectp {
namespace {

namespace fs = std::filesystem;

// Runs the program headless in `user` and returns its exit code and the text on screen. The added
// script takes the picture before it presses Space, because the program closes its message on that
// key. The picture goes beside `user`, outside the directory the program works in.
int RunSelectp(const fs::path& user, const std::string& script, std::string& screen) {
    host::Options o;
    o.headless = true;
    o.userDir = user.string();
    o.runMs = 60000;
    fs::path shot = user.parent_path() / "screen.txt";
    host::startHeadlessForTest(o, script + "wait 50\nshot " + shot.string() + "\nkey Space\n");
    int code = -1;
    {
        // The inner block destroys the machine before the session ends. An exit code can arrive as
        // a return value or as a ProgramExit, so both are taken.
        dos::Machine m(dos::configFromSession("SELECTP"));
        m.start();
        try {
            code = dos::runOnMachine(m, SelectpMain, {"SELECTP"});
        } catch (const host::ProgramExit& e) {
            code = e.code;
        }
    }
    host::endSessionForTest();
    std::ifstream in(shot);
    screen.assign(std::istreambuf_iterator<char>(in), {});
    return code;
}

TEST(Selectp, ReportsMissingAndDamagedTables) {
    fs::path dir = fs::temp_directory_path() / ("classics-selectp-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "user");
    std::string screen;
    EXPECT_EQ(RunSelectp(dir / "user", "", screen), 1);
    EXPECT_NE(screen.find("BD.PDT is not in this directory"), std::string::npos) << screen;

    // Five bytes, less than the 8-byte header. The temporary stream closes at the end of the
    // statement, so the program finds them on disk.
    std::ofstream(dir / "user" / "BD.PDT", std::ios::binary) << "PDT2\x05";
    EXPECT_EQ(RunSelectp(dir / "user", "", screen), 1);
    EXPECT_NE(screen.find("not a printer table we can read"), std::string::npos) << screen;
    std::ifstream in(dir / "user" / "BD.PDT", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "PDT2\x05");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace selectp
