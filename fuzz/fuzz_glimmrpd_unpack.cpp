// links: picture_engine
// unpack: the first two bytes give the destination's width and height, the
// rest is a packed body.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture/unpack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int width = data[0] % 64 + 1, height = data[1] % 64 + 1;
    std::vector<uint8_t> out(static_cast<size_t>(width) * height);
    picture::UnpackState state;
    picture::unpack(data + 2, size - 2, out.data(), width, height, 0, picture::kUnpackMaxLines, state);
    return 0;
}
