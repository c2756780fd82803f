// A scratch directory of a fuzz target, made once per process: with a "data"
// and a "user" directory beneath it for targets that set the layer's roots;
// and a fresh headless session for each input.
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

// A new headless session: its clock starts at 0, so that a target whose
// inputs wait virtual time never reaches the session's hour, however many
// inputs it runs. Called for each input (machines made for one input only).
inline void headlessSession() {
    host::Options options;
    options.headless = true;
    options.keepAudio = false;
    host::startHeadlessForTest(options);
}

}  // namespace fuzzing
