// tavik: the frontier trail game.
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/win16/windows.h"
#include "trail/engine/winmain.h"

extern const win16::CompiledResource tavik_resources[];
extern const unsigned tavik_resources_count;

int main(int argc, char** argv) {
    return host::runProgram(argc, argv, [](const std::vector<std::string>& args) {
        // The resource table is registered before runWinMain is handed trail::WinMain, so the
        // resources are already in place when the game's own start-up code runs.
        win16::registerProgramResources(tavik_resources, tavik_resources_count);
        return win16::runWinMain("TAVIK", args, trail::WinMain);
    });
}
