// links: trail_engine platform_win16
// The private profile reader and Preferences::load on an arbitrary tavik.ini:
// the file is written into a scratch user directory and read into a fresh
// record, whose texts must stay terminated and whose count must stay in range.
#include <cstdint>
#include <cstdio>

#include "fuzz/scratch.h"
#include "platform/win16/windows.h"
#include "trail/engine/preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto dir = fuzzing::scratchRoots("fuzz_tavprefs");
    win16::resetForTest();
    win16::setFileRoots((dir / "data").string(), (dir / "user").string());
    win16::setProgramDirectory("TAVIK");
    if (FILE* f = std::fopen((dir / "user" / "tavik.ini").c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    trail::Preferences prefs{trail::Preferences::DefaultsOnly{}};
    prefs.load();
    if (prefs.highScoreCount > trail::kMaxHighScores || prefs.highScoreCount < -1) __builtin_trap();
    for (const auto& e : prefs.highScores)
        if (e.name[sizeof e.name - 1] != 0 || e.date[sizeof e.date - 1] != 0) __builtin_trap();
    char buffer[64];
    win16::GetPrivateProfileString(nullptr, nullptr, "", buffer, sizeof buffer, "tavik.ini");
    win16::GetPrivateProfileString("High Score List", nullptr, "", buffer, sizeof buffer, "tavik.ini");
    return 0;
}
