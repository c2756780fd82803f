// links: trail_engine
// The trail game's resource library: directory, lookups and templates.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "trail/engine/resourcefile.h"

// Writes the input to a scratch file, opens it as a library and reads up to 64 of its resources.
// Each one's bytes then go through the standard templates, and every listed type is looked up with
// id 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The process id keeps fuzzers running side by side off each other's file; one process
    // overwrites its own for every input.
    static const std::string path = "/tmp/fuzz_tavikres_" + std::to_string(getpid());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    auto lib = trail::ResourceFile::openPath(path);
    trail::registerStandardTemplates(*lib);
    std::vector<uint8_t> out;
    const auto types = lib->types();
    const auto resources = lib->resources();
    for (size_t i = 0; i < resources.size() && i < 64; ++i) {
        trail::ResTag tag = lib->tagOfIndex(i);
        lib->readAll(tag, resources[i].id, out);
        // Every template over the bytes read, whatever their tag.
        for (const auto& t : trail::standardTemplates())
            trail::walkTemplate(t.ops.data(), t.ops.size(), out.data(), out.size(), true);
    }
    for (const auto& t : types) lib->exists(t.tag, 0);
    return 0;
}
