// The program runner (see runner.h).
#include "platform/dos/runner.h"

#include <cstdio>

#include "platform/dos/conio.h"
#include "platform/dos/crt.h"
#include "platform/dos/files.h"
#include "platform/dos/video.h"
#include "platform/host/host.h"

namespace dos {

MachineConfig configFromSession(std::string_view name) {
    const host::Options& o = host::session().options;
    MachineConfig c;
    c.userDir = o.userDir;
    c.dataDir = o.dataDir;
    c.drives = o.drives;
    c.cwd = o.cwd;
    c.programName = upperDos(name);
    return c;
}

int runOnMachine(Machine& m, const ProgramMain& main, std::vector<std::string> args) {
    Machine::Scope scope(m);
    if (args.empty()) args.emplace_back();
    args[0] = "C:\\" + m.config().programName + ".EXE";
    if (host::session().options.seed) crt::srand(*host::session().options.seed);
    else crt::srand(1);
    // DOS closes (and so keeps) what the program left open.
    struct CloseFiles {
        ~CloseFiles() { closeFilesOf(0); }
    } closeFiles;
    bios::setVideoMode(3);
    conio::reset();
    return runMain(main, args);
}

int runDosProgram(int argc, char** argv, std::string_view name, const ProgramMain& main) {
    std::string programName(name);
    return host::runProgram(argc, argv, [&](const std::vector<std::string>& args) {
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
