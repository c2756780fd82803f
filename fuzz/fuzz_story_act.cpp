// links: story_engine
// Sprite-set files of the three kinds, the index of an UNCS file, single
// sprites read at the index's offsets, each drawn plainly and mirrored,
// and drawn again decoded into spans: the two must draw the same.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "story/engine/sprites.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::vector<uint8_t> file(data, data + size);
    std::vector<uint8_t> canvas(64 * 48);
    const story::Canvas target{canvas.data(), 64, 48};
    const auto set = story::ReadSpriteSet(file, "F.ACT");
    std::vector<uint8_t> again(canvas.size());
    const story::Canvas spansTarget{again.data(), 64, 48};
    for (size_t i = 0; i < set.sprites.size() && i < 64; ++i) {
        const int x = static_cast<int>(i % 7) - 3;
        const story::ClipRect clip{0, 0, 64, 47};
        story::DrawSprite(set.sprites[i], target, clip, x, -2, i % 2);
        story::DrawSpans(story::DecodeSpans(set.sprites[i]), spansTarget, clip, x, -2, i % 2);
        if (again != canvas) __builtin_trap();
    }
    const auto index = story::ReadIndex(file, "F.ACT");
    for (uint32_t off : index.offsets) {
        story::SpriteRecord r;
        if (story::SpriteAt(file, off, r)) story::DrawSprite(r, target, story::ClipRect{0, 0, 64, 47}, 1, 1, true);
    }
    story::SpriteRecord r;
    if (size >= 4) story::SpriteAt(file, data[0] | data[1] << 8, r);
    return 0;
}
