// links: story_engine
// QVR.CFG and the command line's configuration word: any bytes as the
// file's characters and as a word.
#include <cstddef>
#include <cstdint>
#include <string>

#include "story/engine/app.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    bool musicOff = false;
    const int code = story::ParseConfig(data, size, size % 2 == 0, musicOff);
    if (code >= 0 && code != 0 && code != 1 && code != 4 && code != 8 && code != 16 && code != 32) __builtin_trap();
    const std::string word(reinterpret_cast<const char*>(data), size);
    const std::string path = story::ConfigPathFromWord(word);
    if (path.size() < word.size()) __builtin_trap();
    return 0;
}
