// pelko: the reef fish game.
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/win16/windows.h"
#include "reef/main.h"

// Registers the compiled-in resources and only then enters WINMAIN through the host layer, because
// ReefInit reads the table of kinds from the program's resources.
extern const win16::CompiledResource pelko_resources[];
extern const unsigned pelko_resources_count;

int main(int argc, char** argv) {
    return host::runProgram(argc, argv, [](const std::vector<std::string>& args) {
        win16::registerProgramResources(pelko_resources, pelko_resources_count);
        return win16::runWinMain("PELKO", args, reef::WINMAIN);
    });
}
