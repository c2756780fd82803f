// Runs a DOS program of ours on the host: the platform's options make the
// machine (C: over --user and --data, --drive mounts, --cwd), the screen
// starts in text mode 3, argument 0 is C:\NAME.EXE, and the exit code (from
// main's return or the exit service) reaches the host process.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos/exec.h"
#include "platform/dos/machine.h"

namespace dos {

int runDosProgram(int argc, char** argv, std::string_view name, const ProgramMain& main);

// The machine's configuration from the session's options.
MachineConfig configFromSession(std::string_view name);

// Runs `main` on a machine already made (tests, and runDosProgram): text
// mode, argument 0, files closed at the end.
int runOnMachine(Machine& m, const ProgramMain& main, std::vector<std::string> args);

}  // namespace dos
