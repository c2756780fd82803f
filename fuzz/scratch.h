// A scratch directory of a fuzz target, made once per process: with a "data"
// and a "user" directory beneath it for targets that set the layer's roots;
// and the headless session, started once per process.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/host/host.h"

namespace fuzzing {

inline std::filesystem::path scratchRoots(const std::string& name) {
    static const std::filesystem::path dir = [&] {
        auto d = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()));
        std::filesystem::create_directories(d / "data");
        std::filesystem::create_directories(d / "user");
        return d;
    }();
    return dir;
}

inline void headlessSession() {
    static const bool started = [] {
        host::Options options;
        options.headless = true;
        host::startHeadlessForTest(options);
        return true;
    }();
    (void)started;
}

}  // namespace fuzzing
