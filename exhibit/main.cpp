// VESTRO: the exhibit adventure game, one module per run.
#include "exhibit/hub/vestro.h"
#include "platform/dos/runner.h"

int main(int argc, char** argv) { return dos::runDosProgram(argc, argv, "VESTRO", exhibit::RunVestro); }
