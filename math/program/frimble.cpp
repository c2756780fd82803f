// frimble: the maths arcade game.
#include <string>
#include <vector>

#include "math/shell.h"
#include "platform/host/host.h"
#include "platform/win16/windows.h"

extern const win16::CompiledResource frimble_resources[];
extern const unsigned frimble_resources_count;

int main(int argc, char** argv) {
    return host::runProgram(argc, argv, [](const std::vector<std::string>& args) {
        // The resources are registered first, because WinMain runs inside the next call. The count
        // goes along with them, as the extern array has no size here.
        win16::registerProgramResources(frimble_resources, frimble_resources_count);
        return win16::runWinMain("FRIMBLE", args, frimble::WinMain);
    });
}
