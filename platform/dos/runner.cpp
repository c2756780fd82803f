// The program runner (see runner.h).
#include "platform/dos/runner.h"

#include <cstdio>
#include <ctime>

#include "platform/audio/output.h"
#include "platform/dos/conio.h"
#include "platform/dos/crt.h"
#include "platform/dos/files.h"
#include "platform/dos/keyboard.h"
#include "platform/dos/video.h"
#include "platform/host/host.h"

namespace dos {

MachineConfig configFromSession(std::string_view name) {
    const host::Options& o = host::session().options;
    MachineConfig c;
    c.userDir = o.userDir;
    c.dataDir = o.dataDir;
    c.drives = o.drives;
    c.writableDrives = o.writableDrives;
    c.cwd = o.cwd;
    c.programName = upperDos(name);
    if (o.dosKb) c.dosKb = *o.dosKb;
    if (o.xmsKb) c.xmsKb = *o.xmsKb;
    if (o.emsKb) c.emsKb = *o.emsKb;
    // With a window the clock is the wall clock; headless runs keep the fixed start.
    if (!o.headless) c.startTime = static_cast<int64_t>(std::time(nullptr)) - static_cast<int64_t>(host::nowUs() / 1000000);
    return c;
}

namespace {

// In a window, a program that ends on a text screen leaves it showing, as
// DOS leaves it above the prompt, until a key or the window's close.
void holdFinalScreen() {
    if (host::session().headless() || !(bios::videoMode() == 2 || bios::videoMode() == 3 || bios::videoMode() == 7)) {
        return;
    }
    bool blank = true;
    for (int r = 0; r < bios::kTextRows && blank; ++r) {
        for (int c = 0; c < bios::kTextCols && blank; ++c) blank = (bios::textCell(r, c) & 0xFF) == ' ' || (bios::textCell(r, c) & 0xFF) == 0;
    }
    if (blank) return;
    try {
        bios::flushKeys();
        while (!bios::peekKey()) machine().idle();
    } catch (const host::ProgramExit&) {
        // The window was closed: the program's own code stands.
    }
}

}  // namespace

int runOnMachine(Machine& m, const ProgramMain& main, std::vector<std::string> args) {
    Machine::Scope scope(m);
    if (args.empty()) args.emplace_back();
    args[0] = "C:\\" + m.config().programName + ".EXE";
    if (host::session().options.seed) crt::srand(*host::session().options.seed);
    else crt::srand(1);
    // A program cut short keeps no half-made files.
    struct CloseFiles {
        ~CloseFiles() { closeFilesOf(0, false); }
    } closeFiles;
    bios::setVideoMode(3);
    conio::reset();
    int code = runMain(main, args);
    closeFilesOf(0, true);  // DOS closes (and so keeps) what the program left open
    holdFinalScreen();
    return code;
}

int runDosProgram(int argc, char** argv, std::string_view name, const ProgramMain& main) {
    std::string programName(name);
    return host::runProgram(argc, argv, [&](const std::vector<std::string>& args) {
        audio::restartOutput();
        Machine m(configFromSession(programName));
        std::string error = m.start();
        if (!error.empty()) {
            std::fprintf(stderr, "%s: %s\n", programName.c_str(), error.c_str());
            return 1;
        }
        return runOnMachine(m, main, args);
    });
}

}  // namespace dos
