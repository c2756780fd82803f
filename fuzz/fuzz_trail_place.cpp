// links: trail_game trail_engine
// A place's 'SCNE', 'HSPT', 'SCRP' and 'SPRT' cut from the input (each
// prefixed by a length byte), read within their data, its script sprites made
// and ticked, and clicked at points and on the hot spots taken from the input.
#include <cstdint>
#include <span>
#include <vector>

#include "trail/game/place_screen.h"
#include "trail/game/scene_script.h"

namespace {

struct Owner : trail::ScriptOwner {
    uint16_t placeValue() const override { return 4000; }
    uint32_t performAction(const trail::ActionRecord& a) override { return a.code == 460; }
};

std::span<const uint8_t> take(const uint8_t*& data, size_t& size) {
    if (size == 0) return {};
    const size_t n = std::min<size_t>(size - 1, data[0]);
    std::span<const uint8_t> part(data + 1, n);
    data += n + 1;
    size -= n + 1;
    return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto scne = take(data, size);
    const auto hspt = take(data, size);
    const auto scrp = take(data, size);
    const auto sprt = take(data, size);
    const trail::SceneRecord scene = trail::parseScene(scne);
    (void)scene;
    const auto spots = trail::parseHotSpots(hspt);
    const auto records = trail::holdingRecords(trail::parseSceneScript(scrp),
                                               [](const trail::Condition& c) { return c.op % 2 == 0; });
    Owner owner;
    std::vector<trail::ScriptSprite*> sprites;
    for (const trail::ScriptRecord& r : records) {
        if (r.kind != 3 || sprites.size() >= 8) continue;
        sprites.push_back(new trail::ScriptSprite(nullptr, nullptr, r.arg, trail::parseSpriteScript(sprt), &owner));
    }
    for (size_t i = 0; i < size; ++i) {
        const int x = data[i] * 3, y = data[(i + 1) % size] * 2;
        for (const trail::HotSpot& h : spots)
            if (h.contains(x, y)) owner.performAction(h.action);
        if (!sprites.empty()) {
            trail::ScriptSprite* s = sprites[data[i] % sprites.size()];
            if (data[i] & 1) s->click();
            for (trail::ScriptSprite* t : sprites) t->tick();
        }
    }
    for (trail::ScriptSprite* s : sprites) delete s;
    return 0;
}
