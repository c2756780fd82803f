/*
 * Empties the module table, fills slots 0, 4 and 5, then hands over to VestroProgram, whose result
 * is the exit code; the other slots stay null.
 */
#include "exhibit/hub/vestro.h"

#include "exhibit/engine/program.h"
#include "exhibit/engine/startup.h"
#include "exhibit/exhibit4/exhibit4.h"
#include "exhibit/exhibit5/exhibit5.h"
#include "exhibit/game/routines.h"
#include "exhibit/hub/hub.h"

namespace exhibit {

int RunVestro(const std::vector<std::string>& args) {
    StartGameRoutines();
    ModuleTable.fill(nullptr);
    ModuleTable[0] = HubEntry;
    ModuleTable[4] = ExhibitFourEntry;
    ModuleTable[5] = ExhibitFiveEntry;
    return VestroProgram(args);
}

}  // namespace exhibit
