// VLAUNCH (see vlaunch.h).
#include "tools/vlaunch/vlaunch.h"

#include "platform/dos/exec.h"
#include "platform/dos/files.h"

namespace vlaunch {

namespace {

// Ends the line with CR LF, as DOS text does, and writes to the DOS standard output handle.
void Say(const std::string& line) {
    std::string text = line + "\r\n";
    dos::writeFile(dos::kStdOut, text.data(), text.size());
}

}  // namespace

// Only the first option tells which module ran. After -g5 with code 1 the digits behind -g are
// passed on, giving -g0 -r21 -v5 -e1.
std::vector<std::string> NextRun(const std::vector<std::string>& options, int code) {
    bool hub = !options.empty() && options.front() == "-g0";
    if (hub && (code == 4 || code == 5)) return {"-g" + std::to_string(code)};
    if (!hub && !options.empty() && (code == 0 || code == 1))
        return {"-g0", "-r21", "-v" + options.front().substr(2), "-e" + std::to_string(code)};
    return {};
}

int VlaunchMain(const std::vector<std::string>&) {
    std::vector<std::string> options{"-g0"};
    for (;;) {
        dos::Result<int> r = dos::exec("VESTRO.EXE", options);
        if (!r) {
            Say("VESTRO.EXE could not be started.");
            return 1;
        }
        // Only the low byte counts as the exit code, so -1 would read as 255.
        int code = *r & 0xFF;
        std::string line;
        for (const std::string& o : options) line += (line.empty() ? "" : " ") + o;
        Say(line + " -> " + std::to_string(code));
        std::vector<std::string> next = NextRun(options, code);
        // The code returned is that of the run that ended the chain.
        if (next.empty()) return code;
        options = next;
    }
}

}  // namespace vlaunch
