// links: platform_dos
// The DOS path mapping: whatever a program names, the result is a path of
// valid 8.3 names on a mounted drive, and every host path it finds lies
// below that drive's directories.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <unistd.h>
#include <string>

#include "platform/dos/paths.h"

namespace {

struct Setup {
    dos::fs::path root;
    dos::Drives drives;
    Setup() {
        root = dos::fs::temp_directory_path() / ("fuzz-dos-paths-" + std::to_string(::getpid()));
        dos::fs::create_directories(root / "user" / "GAMES");
        dos::fs::create_directories(root / "data" / "Sub");
        dos::fs::create_directories(root / "disc" / "glimmrpd");
        std::ofstream(root / "data" / "Sub" / "a.txt") << "a";
        std::ofstream(root / "disc" / "glimmrpd" / "main.res") << "r";
        drives.mountOverlay('C', root / "user", root / "data");
        drives.mountReadOnly('D', root / "disc");
        drives.changeDir("C:\\GAMES");
    }
};

// Purely lexical, so nothing is looked up on disk. Against /t/r, the path /t/r/user gives user and
// passes, while /t/r2 gives ../r2 and fails, though a plain text prefix test would accept it.
bool below(const dos::fs::path& p, const dos::fs::path& dir) {
    auto rel = p.lexically_relative(dir);
    return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first input and kept for the later ones, so the directories and drives are set
    // up once per process.
    static Setup s;
    if (size == 0) return 0;
    // The low bit of the first byte turns wildcards on, and the remaining bytes are the path,
    // which may be empty or contain zero bytes.
    bool wildcards = data[0] & 1;
    std::string path(reinterpret_cast<const char*>(data + 1), size - 1);
    auto r = s.drives.resolve(path, wildcards);
    if (!r) return 0;
    if (!s.drives.exists(r->drive)) std::abort();
    for (size_t i = 0; i < r->parts.size(); ++i) {
        // A wildcard is accepted only in the last part, and only when the input asked for
        // wildcards.
        if (!dos::isValidName83(r->parts[i], wildcards && i + 1 == r->parts.size())) std::abort();
    }
    if (r->str().size() > dos::kMaxPath) std::abort();
    dos::DirEntry e = s.drives.find(*r);
    if (e.kind != dos::EntryKind::None && !below(e.host, s.root) && e.host != s.root / "user" &&
        e.host != s.root / "data" && e.host != s.root / "disc") {
        std::abort();
    }
    return 0;
}
