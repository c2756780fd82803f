// links: picture_engine
// The scenes' game data read from fuzzed bytes as a scene reads them: the
// catalogue dealt at every size, the item facts of every id the deal gives,
// the start points, places and slots, and the scenes' hot spots. The deal
// ends, never gives more than ten items, and every id has a record or is
// left out.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture/minigame.h"
#include "picture/scenes.h"
#include "platform/dos/crt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const uint32_t n = static_cast<uint32_t>(size);
    picture::Catalogue c;
    if (picture::ReadCatalogue(data, n, c)) {
        for (const auto& cat : c.categories)
            if (cat.size() > static_cast<size_t>(picture::kCategoryItems)) __builtin_trap();
        for (int count = 4; count <= 10; ++count) {
            dos::crt::srand(static_cast<uint32_t>(count * 7919 + n));
            int kind = -1;
            const std::vector<int16_t> ids = picture::DealIds(c, count, kind);
            if (ids.size() > static_cast<size_t>(picture::kMaxMiniItems) || kind < 0 || kind > 4) __builtin_trap();
            for (int16_t id : ids) {
                int frames = 0, sound = 0;
                if (picture::ItemFacts(data, n, id, 3 + count % 6, frames, sound) && (frames < 1 || frames > 3))
                    __builtin_trap();
            }
        }
    }
    if (picture::ReadStartPoints(data, n).size() > 10) __builtin_trap();
    if (picture::ReadPlaces(data, n).size() > static_cast<size_t>(picture::kMaxPlaces)) __builtin_trap();
    if (picture::ReadSlots(data, n).size() * 8 > size) __builtin_trap();
    for (const picture::Rect& r : picture::ReadSceneSpots(data, n))
        if (r.top > r.bottom || r.left > r.right || r.top < 0 || r.bottom > 199 || r.left < 0 || r.right > 319)
            __builtin_trap();
    return 0;
}
