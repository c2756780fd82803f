// Runs the built command-line tools as a user runs them, for the tests of
// every reader and writer that datatool offers (and of the programs that are
// best tested from outside).
#pragma once

#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace classics::testing {

struct CommandResult {
    int status = -1;  // the exit code; -1 when the command did not exit by itself
    std::string output;
};

// Runs a shell command line and reads what it prints on its standard output.
inline CommandResult runCommand(const std::string& command) {
    CommandResult result;
    std::FILE* p = popen(command.c_str(), "r");
    if (!p) return result;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) result.output.append(buf, n);
    const int rc = pclose(p);
    result.status = rc != -1 && WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return result;
}

// A built program: in CLASSICS_BIN when set (ctest sets it), else in the build's bin.
inline std::string builtProgram(const std::string& name) {
    const char* bin = std::getenv("CLASSICS_BIN");
    return std::string(bin ? bin : CLASSICS_BINARY_DIR "/bin") + "/" + name;
}

inline bool datatoolBuilt() { return std::filesystem::exists(builtProgram("datatool")); }

// The loudness (root mean square) of a run's --audio-out: the 16-bit samples
// after the WAV file's 44-byte header; -1 when there are none.
inline double waveLoudness(const std::filesystem::path& wave) {
    std::ifstream in(wave, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.size() <= 44) return -1;
    double sum = 0;
    size_t n = (bytes.size() - 44) / 2;
    for (size_t i = 0; i < n; ++i) {
        auto v = static_cast<int16_t>(static_cast<uint8_t>(bytes[44 + 2 * i]) | static_cast<uint8_t>(bytes[45 + 2 * i]) << 8);
        sum += double(v) * v;
    }
    return std::sqrt(sum / static_cast<double>(n));
}

// Whether the tool's messages on standard error join its output.
enum class Errors { kShown, kDropped };

// datatool ARGS.
inline CommandResult runDatatool(const std::string& args, Errors errors = Errors::kShown) {
    return runCommand(builtProgram("datatool") + " " + args + (errors == Errors::kShown ? " 2>&1" : " 2>/dev/null"));
}

}  // namespace classics::testing
