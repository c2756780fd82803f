// links: story_engine
// Picture files: the first pictures of either kind, unpacked in full.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "story/engine/sprites.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::vector<uint8_t> file(data, data + size);
    for (int n = 0; n < 3; ++n) story::ReadPicture(file, n, "F.PIC");
    return 0;
}
