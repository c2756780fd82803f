// Route records and rapids maps from fuzzed bytes: every record, word and
// cell read stays inside the data, and the checkpoint search ends.
// links: trail_game
#include <cstddef>
#include <cstdint>
#include <vector>

#include "trail/game/route_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    for (int words : {trail::RouteMap::kFootWords, trail::RouteMap::kShipWords}) {
        trail::RouteMap map(bytes, words);
        unsigned sum = 0;
        for (int i = -1; i <= map.count(); ++i)
            for (int w = 0; w < words; ++w) sum += map.word(i, w);
        (void)sum;
    }
    trail::WorldGrid grid(bytes);
    if (grid.valid()) {
        (void)grid.findCheckpoint(0, 32767);
        (void)grid.findCheckpoint(0, size > 0 ? data[0] * 16 : 0);
        (void)grid.cell(grid.cols(), grid.rows());
    }
    return 0;
}
