// FABLOR: the story maker.
#include "platform/dos/runner.h"
#include "story/engine/app.h"

// Registers the programs first, then runs FablorMain under the DOS runner.
int main(int argc, char** argv) {
    story::RegisterPrograms();
    return dos::runDosProgram(argc, argv, "FABLOR", story::FablorMain);
}
