// VESTRO: the exhibit adventure game, one module per run.
#include "exhibit/engine/program.h"
#include "exhibit/engine/startup.h"
#include "exhibit/game/routines.h"
#include "exhibit/hub/hub.h"
#include "platform/dos/runner.h"

int main(int argc, char** argv) {
    return dos::runDosProgram(argc, argv, "VESTRO", [](const std::vector<std::string>& args) {
        exhibit::StartGameRoutines();
        exhibit::ModuleTable[0] = exhibit::HubEntry;
        return exhibit::VestroProgram(args);
    });
}
