// links: frimble_game platform_win16
// The maths game's settings on an arbitrary FRIMBLE.INI: the count of heroes
// stays the entries read, names stay terminated and the grade in range.
#include <cstdint>
#include <cstdio>

#include "fuzz/scratch.h"
#include "math/config.h"
#include "platform/win16/windows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto dir = fuzzing::scratchRoots("fuzz_frimini");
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
