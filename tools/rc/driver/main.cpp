// classics_rc: compiles a resource script into the C++ source of a
// CompiledResource table, and optionally into a resource-only library in the
// Windows 3.x executable format.
//
//   classics_rc SCRIPT --out FILE.cpp --symbol NAME [-I DIR]... [--depfile FILE]
//               [--ne FILE.DLL --module NAME [--description TEXT]]
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/ne/ne_writer.h"
#include "tools/rc/rc.h"

namespace {

// The data goes to a .tmp file beside the target and is renamed into place, so a failed write
// returns early and leaves path with its previous content. The inner block matters: it destroys
// the stream, which flushes and closes the file before the rename.
bool writeFile(const std::string& path, const void* data, size_t size) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (!f.write(static_cast<const char*>(data), static_cast<std::streamsize>(size))) return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: classics_rc SCRIPT --out FILE.cpp --symbol NAME [-I DIR]... [--depfile FILE]\n"
                 "                   [--ne FILE --module NAME [--description TEXT]]\n");
    // Exit status 2 marks a bad command line; failures while compiling or writing return 1.
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string script, out, symbol, depfile, ne, module, description;
    tools::rc::Options options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument whatever it looks like and advances the loop's own i, so the
        // value is not parsed again as an option.
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        bool ok = true;
        if (a == "--out") ok = value(out);
        else if (a == "--symbol") ok = value(symbol);
        else if (a == "--depfile") ok = value(depfile);
        else if (a == "--ne") ok = value(ne);
        else if (a == "--module") ok = value(module);
        else if (a == "--description") ok = value(description);
        else if (a == "-I") {
            std::string d;
            ok = value(d);
            options.includeDirs.push_back(d);
        } else if (!a.empty() && a[0] != '-' && script.empty()) script = a;
        else ok = false;
        // A second bare argument ends up here too, because a script name is accepted only while
        // script is still empty.
        if (!ok) return usage();
    }
    // At least one of --out and --ne is required, and each brings its own name: --symbol for the
    // C++ table, --module for the library.
    if (script.empty() || (out.empty() && ne.empty()) || (!out.empty() && symbol.empty()) ||
        (!ne.empty() && module.empty()))
        return usage();

    std::string error;
    auto result = tools::rc::compileFile(script, options, error);
    if (!result) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (!out.empty()) {
        const std::string blob = out + ".bin";
        auto emitted = tools::rc::emitCpp(result->resources, symbol, blob);
        // The blob is written first, and the || stops there on failure, so a new source file does
        // not appear without its blob.
        if (!writeFile(blob, emitted.blob.data(), emitted.blob.size()) ||
            !writeFile(out, emitted.source.data(), emitted.source.size())) {
            std::fprintf(stderr, "classics_rc: cannot write %s\n", out.c_str());
            return 1;
        }
    }
    if (!ne.empty()) {
        // The smallest alignment whose 16-bit offsets reach the whole file.
        tools::ne::Library lib{module, description.empty() ? module : description, result->resources, 4};
        std::filesystem::create_directories(std::filesystem::path(ne).parent_path());
        bool written = false;
        // Shift 4 counts in units of 16 bytes, so a 16-bit offset spans 65536 * 16 bytes, or 1 MB;
        // each further shift doubles that. A failure of whatever cause moves on to the next shift.
        for (uint16_t shift = 4; shift <= 12 && !written; ++shift) {
            lib.resourceShift = shift;
            written = tools::ne::writeLibraryFile(lib, ne, error);
        }
        if (!written) {
            std::fprintf(stderr, "classics_rc: %s\n", error.c_str());
            return 1;
        }
    }
    if (!depfile.empty()) {
        std::string d = (out.empty() ? ne : out) + ":";
        for (const std::string& f : result->dependencies) {
            d += " ";
            for (char c : f) {
                if (c == ' ') d += '\\';
                d += c;
            }
        }
        d += "\n";
        if (!writeFile(depfile, d.data(), d.size())) return 1;
    }
    return 0;
}
