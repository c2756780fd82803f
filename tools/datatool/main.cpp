/*
 * Finds the subcommand named by the first argument and returns its handler's result as the exit
 * status. The command files fill one shared table through add while their statics are initialised,
 * before main runs, and main only reads it. The file helpers beside it report failure by their
 * result and print nothing.
 */
#include "tools/datatool/datatool.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace datatool {
namespace {

// A local static is built on first use, so add works from another file's static initialiser
// whichever runs first.
std::vector<Command>& registry() {
    static std::vector<Command> commands;
    return commands;
}

int help() {
    // Sorted as a copy, since the order of registration across files is not fixed.
    std::vector<Command> sorted = registry();
    std::sort(sorted.begin(), sorted.end(),
              [](const Command& a, const Command& b) { return std::strcmp(a.name, b.name) < 0; });
    std::printf("usage: datatool COMMAND [ARGS...]\n\ncommands:\n");
    std::printf("  %-12s %s\n", "help", "lists the commands");
    for (const Command& c : sorted) std::printf("  %-12s %s\n", c.name, c.summary);
    return 0;
}

}  // namespace

bool add(const Command& command) {
    registry().push_back(command);
    return true;
}

bool readAll(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened leaves out unchanged.
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool writeAll(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

}  // namespace datatool

int main(int argc, char** argv) {
    // Without arguments the help is printed but the status is 2; asked for, it gives 0.
    if (argc < 2 || std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0)
        return argc < 2 ? (datatool::help(), 2) : datatool::help();
    for (const datatool::Command& c : datatool::registry()) {
        if (std::strcmp(c.name, argv[1]) == 0)
            return c.run(std::vector<std::string>(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "datatool: unknown command '%s' (try 'datatool help')\n", argv[1]);
    return 2;
}
