// links: frimble_game platform_win16
// The maths game's settings on an arbitrary FRIMBLE.INI: the count of heroes
// stays the entries read, names stay terminated and the grade in range.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "math/config.h"
#include "platform/win16/windows.h"

namespace {

std::filesystem::path scratch() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("fuzz_frimini_" + std::to_string(getpid()));
        std::filesystem::create_directories(d / "data");
        std::filesystem::create_directories(d / "user");
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto dir = scratch();
    win16::resetForTest();
    win16::setFileRoots((dir / "data").string(), (dir / "user").string());
    win16::setProgramDirectory("FRIMBLE");
    if (FILE* f = std::fopen((dir / "user" / "FRIMBLE.INI").c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    frimble::CConfig config;
    if (config.hiScores.count < 0 || config.hiScores.count > 10) __builtin_trap();
    for (const auto& e : config.hiScores.entries)
        if (e.name[e.name.size() - 1] != 0) __builtin_trap();
    if (config.gradeLevel < 100 || config.gradeLevel > 690 || config.gradeLevel % 10) __builtin_trap();
    {
        frimble::CHiScore list(config);
        list.Insert(12345, "Fuzz");
    }
    return 0;
}
