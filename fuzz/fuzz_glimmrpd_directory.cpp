// links: picture_engine
// The resource directory of the picture program's resource files, and a
// lookup of every type's entries.
#include <cstddef>
#include <cstdint>
#include <string>

#include "picture/resdir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    picture::ResDirectory dir;
    std::string error;
    if (!picture::ParseResDirectory(data, size, static_cast<uint32_t>(size), dir, error)) return 0;
    for (int type = 1; type <= picture::kResTypes; ++type)
        for (uint16_t id : {0, 1000, 1500, 2000}) dir.find(picture::ResTag(type), id);
    return 0;
}
