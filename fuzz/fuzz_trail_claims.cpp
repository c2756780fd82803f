// links: trail_game trail_engine tavikres
// The gold fields' data under their screens: 'CLMN' 42000, 'HSPT' 42020 and
// a claim's 'CMIN' cut from the input (each prefixed by a length byte), put
// in a library that the claim map, the claim's work and the season read; the
// staked claim id, the partner and the points clicked and pointed at come
// from the rest of the input.
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/scratch.h"
#include "tools/tavikres/tavikres.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/resourcefile.h"
#include "trail/game/claim_screens.h"
#include "trail/game/game_context.h"
#include "trail/game/game_services.h"

namespace {

std::vector<uint8_t> take(const uint8_t*& data, size_t& size) {
    if (size == 0) return {};
    const size_t n = std::min<size_t>(size - 1, data[0] * 8u);
    std::vector<uint8_t> part(data + 1, data + 1 + n);
    data += n + 1;
    size -= n + 1;
    return part;
}

uint8_t next(const uint8_t*& data, size_t& size) {
    if (size == 0) return 0;
    --size;
    return *data++;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = (fuzzing::scratchRoots("fuzz_trail_claims") / "TAVIKRES").string();
    const auto clmn = take(data, size);
    const auto hspt = take(data, size);
    const auto cmin = take(data, size);
    // 42040 + 0..49: the claims and a little past them (a loaded game may hold any id).
    const auto staked = static_cast<uint16_t>(42030 + next(data, size) % 60);
    const auto partner = static_cast<int16_t>(next(data, size) % 6);
    tavikres::LibraryWriter library;
    library.add(trail::makeTag("CLMN"), 42000, clmn);
    library.add(trail::makeTag("HSPT"), 42020, hspt);
    library.add(trail::makeTag("CMIN"), staked, cmin);
    if (!library.write(path)) return 0;
    auto file = trail::ResourceFile::openPath(path);
    trail::registerStandardTemplates(*file);
    trail::gResourceFile = file.get();

    trail::GameContext& g = trail::game();
    g.clearRecord();
    g.setPartner(partner);
    g.setStakedClaimId(staked);
    trail::screenWords() = trail::ScreenWords{};
    {
        trail::ClaimMapScreen map;
        for (size_t i = 0; i + 1 < size; i += 2) {
            const trail::Point at(static_cast<int16_t>(data[i] * 3), static_cast<int16_t>(data[i + 1] * 2));
            map.mouseMoved(at);
            if (data[i] & 1) map.handleEvent(trail::screenEvent(trail::kEventMouseDown, static_cast<uint16_t>(at.h)), at.v);
        }
    }
    {
        trail::ClaimWorkScreen work(0);
        for (size_t i = 0; i + 1 < size; i += 2) {
            const trail::Point at(static_cast<int16_t>(data[i] * 3), static_cast<int16_t>(data[i + 1] * 2));
            work.mouseMoved(at);
            work.handleEvent(trail::screenEvent(trail::kEventMouseDown, static_cast<uint16_t>(at.h)), at.v);
        }
    }
    {
        trail::TimedWorkScreen season;
        season.workTick(true);
    }
    trail::gResourceFile = nullptr;
    return 0;
}
