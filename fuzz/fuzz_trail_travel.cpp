// links: trail_game trail_engine tavikres
// A travel screen (on foot, by ship or by raft) ticked over a fuzzed 'FMAP'
// or 'SMAP' route from a fuzzed step and progress, turned back on foot, with
// a trail picture to recolour: every record read stays inside the route and
// every recoloured row inside the picture.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "tools/tavikres/tavikres.h"
#include "trail/engine/celsource.h"
#include "trail/engine/objectcache.h"
#include "trail/engine/resourcefile.h"
#include "trail/game/foot_travel.h"
#include "trail/game/game_context.h"
#include "trail/game/raft_travel.h"
#include "trail/game/screen_support.h"

namespace {

// A trail picture of the screen's own: the screen releases it, and a raft
// that changes its map releases it early.
trail::CelSource* trailPicture() {
    static const std::vector<uint8_t> cbmp = [] {
        tavikres::Pixels p{600, 400, std::vector<uint8_t>(600 * 400, 20)};
        for (int y = 0; y < 400; ++y) p.data[static_cast<size_t>(y) * 600 + 100 + y] = trail::kTrailColour;
        return tavikres::makeCbmp({p});
    }();
    trail::ResourceBlock block(trail::makeTag("CBMP"), 1, cbmp);
    return new trail::CbmpCelGroup(block, 1);
}

// A screen kind with the fuzzed route, the picture and a travel alarm of its own.
template <class Kind>
class Fuzzed : public Kind {
public:
    Fuzzed(uint16_t value, std::vector<uint8_t> route, int words) : Kind(value) {
        this->route_.load(std::move(route), words);
        if (this->background_) trail::releaseCached(this->background_);
        this->background_ = trailPicture();
        this->walkAlarm_ = 0;
    }
    void tick() { this->handleEvent(trail::screenEvent(trail::kEventAlarm, 0), 0); }
};

template <class Kind>
void travel(uint16_t value, const std::vector<uint8_t>& route, int words, const uint8_t* data, size_t size) {
    Fuzzed<Kind> screen(value, route, words);
    for (size_t i = 0; i < size && i < 64; ++i) {
        screen.tick();
        if constexpr (std::is_same_v<Kind, trail::FootTravelScreen>) {
            if (data[i] == 0x35) screen.handleEvent(trail::screenEvent(trail::kEventCommand, 350), 0);
            (void)screen.daysAhead();
            (void)screen.daysBehind();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    trail::GameContext& g = trail::game();
    g.setTravelStep(static_cast<uint16_t>(data[1] | data[2] << 8));
    g.setTravelSegment(static_cast<uint16_t>(static_cast<int8_t>(data[3])));
    g.setResting(data[4] & 1);
    g.setPace(static_cast<uint16_t>(data[4] >> 1 & 3));
    g.setWalkCounter(data[5]);
    g.setThreeWayChoice(data[6] & 3);
    const std::vector<uint8_t> route(data + 8, data + size);
    switch (data[0] % 3) {
    case 0: travel<trail::FootTravelScreen>(data[7] & 1 ? 32001 : 32000, route, 5, data, size); break;
    case 1: travel<trail::ShipTravelScreen>(31000, route, 3, data, size); break;
    default: travel<trail::RaftTravelScreen>(data[7] & 1 ? 33001 : 33000, route, 3, data, size); break;
    }
    return 0;
}
