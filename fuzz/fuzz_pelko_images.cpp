// links: reef_game
// "IMAGE" picture lists as the reef game reads them, each picture drawn with
// ImageToBuff at a position and mode taken from the input.
#include <cstddef>
#include <cstdint>

#include "reef/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const int x = static_cast<int8_t>(data[0]) * 4, y = static_cast<int8_t>(data[1]) * 4;
    const int mode = data[2] % 3;
    auto list = reef::IMAGE_LIST::Read({data + 3, size - 3});
    if (!list) return 0;
    static reef::OFFSCREENBUFFER* buffer = reef::CreateBuffer(160, 100);
    for (int i = 0; i < list->count() && i < 16; ++i)
        reef::ImageToBuff(buffer, list.get(), i, 0, 0, 0, 0, x, y, mode == 0 ? -1 : 0, mode == 2);
    return 0;
}
