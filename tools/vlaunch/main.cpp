// VLAUNCH as a program of its own, with VESTRO beside it for its exec.
#include "exhibit/hub/vestro.h"
#include "platform/dos/exec.h"
#include "platform/dos/runner.h"
#include "tools/vlaunch/vlaunch.h"

int main(int argc, char** argv) {
    dos::registerProgram("VESTRO", exhibit::RunVestro);
    return dos::runDosProgram(argc, argv, "VLAUNCH", vlaunch::VlaunchMain);
}
