// GLIMMRPD: the picture program.
#include "picture/program.h"
#include "platform/dos/runner.h"

// Runs the picture program under the DOS runner, handing it the argument list.
int main(int argc, char** argv) {
    return dos::runDosProgram(argc, argv, "GLIMMRPD", [](const std::vector<std::string>& args) {
        return picture::GlimmrpdProgram(args);
    });
}
