// links: exhibit_engine
// VESTRO.CFG: the reader and the -m/-w rewrite, which must keep the rest of
// the file and give a line the reader sees the new value in.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "exhibit/engine/startup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    exhibit::SoundSettings sound;
    int16_t music = 0, effects = 0;
    exhibit::ParseConfig(text.substr(0, 64), sound, music, effects);
    for (char letter : {'m', 'w'}) {
        std::string out = exhibit::RewriteConfigFlag(text, letter, true);
        std::size_t end = text.find_first_of("\r\n");
        if (end != std::string::npos && out.substr(out.size() - (text.size() - end)) != text.substr(end))
            __builtin_trap();
        exhibit::SoundSettings s2;
        int16_t m2 = 0, w2 = 0;
        exhibit::ParseConfig(out.substr(0, out.find_first_of("\r\n")), s2, m2, w2);
        if ((letter == 'm' ? m2 : w2) != 1) __builtin_trap();
    }
    return 0;
}
