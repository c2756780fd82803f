// Programs: the registry of program entry points that exec can start, exec
// itself (int 21h 4B00h and 4Dh) and the exit service (int 21h 4Ch).
//
// A program of ours (of the system, or a stand-in for an outside program such
// as SELECTP.EXE) registers its main under its DOS name without extension.
// exec of any DOS path whose last name is registered runs that main
// in-process, on the same machine, with the current drive and directory as
// they are, and gives back its exit code.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/errors.h"

namespace dos {

// The program's arguments: argument 0 is its own DOS path.
using ProgramMain = std::function<int(const std::vector<std::string>& args)>;

// Registers a program under its name ("SELECTP"); any case.
void registerProgram(std::string_view name, ProgramMain main);
bool isRegisteredProgram(std::string_view name);

// int 21h 4B00h then 4Dh: runs the program `path` names with `args` (its
// arguments after argument 0) and waits for it. Errors: 2 when no program of
// ours has that name, 3 when the directory does not exist, 15 for a drive
// that does not exist.
Result<int> exec(std::string_view path, const std::vector<std::string>& args = {});

// int 21h 4Ch: ends the running program (a child of exec returns to its
// parent; the first program ends the process with the code).
[[noreturn]] void exitProgram(int code);

// Closing the window. Without a handler the machine switches off: the
// program ends with exit code 0 and its exit routines run. A program with a
// quit of its own sets `onClose`, which runs at the machine's entry when the
// window is closed: it only notes the request or presses the program's keys
// (pressKeys), and the program then quits as its own quit does, asking what
// that asks. A second close before the program calls closeAnswered() (its
// question answered "stay") ends it at once. The handler goes with the
// program that set it.
void setCloseHandler(std::function<void()> onClose);
void closeAnswered();
// Presses and releases keys as the keyboard does: `scancodes` go down in
// order and come up in reverse (0x38, 0x2D: Alt-X).
void pressKeys(const std::vector<uint16_t>& scancodes);

// Runs a main the way DOS starts a program: its return value and its
// exitProgram both give the exit code. Used by exec and the runner.
int runMain(const ProgramMain& main, const std::vector<std::string>& args);

}  // namespace dos
