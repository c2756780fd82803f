// links: reef_game
// The reef game's outside texts and lists: the attract sequence's casts and
// channels (ATTRES), the creature lists with the list-number-to-kind table,
// the texts of INFORES and the program (NUL-terminated), and the named spots
// of PNTRES (rectangles, groups, kinds). The first byte picks the reader.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "reef/about.h"
#include "reef/attract.h"
#include "reef/game.h"
#include "reef/statinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::span<const uint8_t> b(data + 1, size - 1);
    switch (data[0] % 5) {
    case 0: {
        std::vector<reef::CastRec> cast;
        if (reef::ReadCastList(b, cast))
            for (const reef::CastRec& c : cast)
                if (c.id < 0 || c.id >= reef::kCastIds || c.resid < 0 || c.resid >= reef::kPictureSets) std::abort();
        break;
    }
    case 1: {
        std::vector<reef::ScoreRec> frames;
        if (reef::ReadScoreList(b, frames) && (frames.empty() || frames.size() * 6 + 2 > b.size())) std::abort();
        break;
    }
    case 2: {
        // A list, then each of its numbers through the table that follows.
        const std::vector<int> list = reef::ReadCreatureList(b);
        const size_t used = 2 + 2 * list.size();
        if (!list.empty() && used > b.size()) std::abort();
        const std::span<const uint8_t> table = list.empty() ? b : b.subspan(used);
        for (int n : list) {
            const int kind = reef::ConvertListNumber(table, n);
            if (kind >= 82 || (kind < 0 && kind != reef::kNoKind && -kind - 1 > 0x7FFF)) std::abort();
        }
        break;
    }
    case 3: {
        // Three resources cut from the rest at the next two bytes' offsets.
        if (b.size() < 2) break;
        const size_t cut1 = std::min<size_t>(b[0], b.size() - 2), cut2 = std::min<size_t>(cut1 + b[1], b.size() - 2);
        const auto rest = b.subspan(2);
        reef::InfoSpots spots;
        if (!reef::ReadInfoSpots(rest.first(cut1), rest.subspan(cut1, cut2 - cut1), rest.subspan(cut2), spots)) break;
        if (spots.kinds.size() > reef::kMaxSpots || spots.grouprects.size() != spots.kinds.size()) std::abort();
        reef::infoSpots = spots;
        for (int16_t y = 0; y < 320; y += 7)
            for (int16_t x = 0; x < 512; x += 7) reef::GetKind(reef::CheckBackLocs({x, y}));
        break;
    }
    default: {
        std::string text;
        if (reef::ReadText(b, text) && text.size() >= b.size()) std::abort();
        break;
    }
    }
    return 0;
}
