// links: frimble_game
// 'SPOS', the dog's start on each level: any bytes give a start inside the
// world for every level, the fallback where the resource falls short.
#include <cstdint>

#include "math/levelmap.h"
#include "math/sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (int level = -1; level <= 10; ++level) {
        const frimble::StartPosition p = frimble::ReadStartPosition(data, size, level);
        if (p.x < 0 || p.y < 0 || p.x >= frimble::kWorldWidth || p.y >= frimble::kWorldHeight) __builtin_trap();
        if ((level < 1 || static_cast<size_t>(level) * 4 > size) && (p.x != 200 || p.y != 152)) __builtin_trap();
    }
    return 0;
}
