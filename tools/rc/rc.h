// Our resource-script compiler: reads a program's .rc script (with #define and
// #include of a header of ids) and compiles MENU, ACCELERATORS, DIALOG,
// STRINGTABLE, ICON, CURSOR, BITMAP, RCDATA and custom or named types into the
// binary forms of Windows 3.x resources, as win16::ResourceEntry records.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/win16/resdata.h"

namespace tools::rc {

struct Options {
    std::vector<std::string> includeDirs;  // searched after the including file's directory
};

struct Result {
    std::vector<win16::ResourceEntry> resources;  // in script order
    std::vector<std::string> dependencies;        // every file read
};

// Compiles a script file. Errors carry "file:line: message".
std::optional<Result> compileFile(const std::string& path, const Options& options, std::string& error);

// Compiles script text; relative file names are looked up from `baseDir`.
std::optional<Result> compileText(const std::string& text, const std::string& baseDir, const Options& options,
                                  std::string& error);

// The table a program registers with the Windows layer, over the compiled
// resources (which must outlive it): what the build's generated source holds,
// for tests that compile a program's script themselves.
inline std::vector<win16::CompiledResource> tableOf(const std::vector<win16::ResourceEntry>& resources) {
    std::vector<win16::CompiledResource> table;
    for (const win16::ResourceEntry& r : resources) {
        table.push_back({r.type.isName() ? uint16_t{0} : r.type.number, r.type.isName() ? r.type.name.c_str() : nullptr,
                         r.name.isName() ? uint16_t{0} : r.name.number, r.name.isName() ? r.name.name.c_str() : nullptr,
                         r.flags, r.bytes.data(), static_cast<uint32_t>(r.bytes.size())});
    }
    return table;
}

// The C++ source that a program links: a table `symbol` of
// win16::CompiledResource (ended by an entry whose data is null) and its
// count `symbol_count`. The resource bytes are placed in `blobPath`, which the
// source includes with the assembler's .incbin.
struct Emitted {
    std::string source;
    std::vector<uint8_t> blob;
};
Emitted emitCpp(const std::vector<win16::ResourceEntry>& resources, const std::string& symbol,
                const std::string& blobPath);

}  // namespace tools::rc
