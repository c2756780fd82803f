/*
 * Ends the program through hooks that can be set or left empty. Both exits tear the devices down
 * before releasing memory and calling the exit hook. If that hook is unset or returns, ProgramExit
 * is thrown, so control never goes back to the caller.
 */
#include "exhibit/engine/fatal.h"

#include <cctype>

#include "platform/host/host.h"

namespace exhibit {

namespace {
FatalHooks g_hooks;
std::string g_lastMessage;
bool g_inFatal = false;

void teardown(bool textMode) {
    // A hook that fails fatally itself must not recurse.
    if (g_inFatal) return;
    g_inFatal = true;
    if (g_hooks.shutdown) g_hooks.shutdown();
    if (textMode && g_hooks.textMode) g_hooks.textMode();
    g_inFatal = false;
}
}  // namespace

void SetFatalHooks(FatalHooks hooks) { g_hooks = std::move(hooks); }
FatalHooks& CurrentFatalHooks() { return g_hooks; }
const std::string& LastFatalMessage() { return g_lastMessage; }

void FatalError(const std::string& message) {
    g_lastMessage = message;
    bool nested = g_inFatal;
    teardown(true);
    // An error raised inside a teardown hook skips printing and release and goes straight to the
    // exit.
    if (!nested) {
        std::string line = message;
        while (!line.empty() && line.back() == '\n') line.pop_back();
        if (g_hooks.print) g_hooks.print(line);
        if (g_hooks.release) g_hooks.release();
    }
    // Reached on both paths, so a nested error also ends with code 128.
    if (g_hooks.exit) g_hooks.exit(128);
    throw host::ProgramExit{128};
}

void QuitNow() {
    teardown(false);
    if (g_hooks.release) g_hooks.release();
    if (g_hooks.exit) g_hooks.exit(-1);
    throw host::ProgramExit{-1};
}

void AllocationError() { FatalError("*** Allocation Error ***\n"); }

void FileNotFound(std::string name) {
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    FatalError("*** File Not Found: " + name + " ***");
}

}  // namespace exhibit
