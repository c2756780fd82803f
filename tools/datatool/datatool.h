// datatool: one command-line front end over the project's data readers and
// writers. Each subcommand lives in its own cmd_*.cpp and registers itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datatool {

using Handler = int (*)(const std::vector<std::string>& args);

struct Command {
    const char* name;     // "reslist", "tavikres", ...
    const char* summary;  // one line for `datatool help`
    Handler run;          // args after the subcommand name
};

// Registers a subcommand; returns true so it can initialise a static.
bool add(const Command& command);

// A whole file into bytes, and bytes into a file; false when they cannot.
bool readAll(const std::string& path, std::vector<uint8_t>& out);
bool writeAll(const std::string& path, const std::vector<uint8_t>& data);

}  // namespace datatool

#define DATATOOL_COMMAND(ident, name, summary, fn) \
    static const bool ident##_registered = ::datatool::add({name, summary, fn})
