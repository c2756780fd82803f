// VESTROSET as a program.
#include "platform/dos/runner.h"
#include "setup/vestroset.h"

int main(int argc, char** argv) { return dos::runDosProgram(argc, argv, "VESTROSET", setup::VestrosetMain); }
