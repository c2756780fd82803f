// The engine's one way out on a fatal error: sound and video restored, the
// message printed in text mode, exit code 128.
#pragma once

#include <functional>
#include <string>

namespace exhibit {

[[noreturn]] void FatalError(const std::string& message);
// Alt+Q: the same teardown without the message and without mode 3; exit -1.
[[noreturn]] void QuitNow();
[[noreturn]] void AllocationError();
[[noreturn]] void FileNotFound(std::string name);

// What the teardown does is set by the start-up once the devices exist:
// `shutdown` switches sound off, removes the timer hook and the mouse handler
// and restores the video mode; `textMode` sets mode 3; `print` writes a line
// to standard output; `release` gives the memory arena back.
struct FatalHooks {
    std::function<void()> shutdown;
    std::function<void()> textMode;
    std::function<void(const std::string&)> print;
    std::function<void()> release;
    // Ends the program with the code (unset: throws host::ProgramExit).
    std::function<void(int)> exit;
};
void SetFatalHooks(FatalHooks hooks);
FatalHooks& CurrentFatalHooks();

// The message of the last fatal error (for the tests and the log).
const std::string& LastFatalMessage();

}  // namespace exhibit
