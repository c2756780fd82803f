// INSTGLIM as a program; it runs our SELECTP in-process.
#include "platform/dos/runner.h"
#include "setup/instglim.h"
#include "tools/selectp/selectp.h"

int main(int argc, char** argv) {
    dos::registerProgram("SELECTP", selectp::SelectpMain);
    return dos::runDosProgram(argc, argv, "INSTGLIM", setup::InstglimMain);
}
