// SELECTP as a program of its own.
#include "platform/dos/runner.h"
#include "tools/selectp/selectp.h"

int main(int argc, char** argv) { return dos::runDosProgram(argc, argv, "SELECTP", selectp::SelectpMain); }
