// links: reef_game
// The reef game's tables from its libraries and resources: phase lists, hot
// points, frame delays, the fish kinds (RCDATA 141), the RIFF palette, and
// the overlay and sponge records. The first byte picks the reader.
#include <cstddef>
#include <cstdint>

#include "reef/animator.h"
#include "reef/image.h"
#include "reef/reefinit.h"
#include "reef/swim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::span<const uint8_t> b(data + 1, size - 1);
    switch (data[0] % 7) {
    case 0: {
        std::vector<uint16_t> phases;
        if (reef::ReadPhaseList(b, phases)) {
            // Every sequence's entries lie inside the list.
            for (size_t k = 0; k + 1 < phases[0]; ++k)
                for (size_t e = phases[k]; e < phases[k + 1]; ++e) (void)phases.at(e);
        }
        break;
    }
    case 1: {
        reef::AnimTables t;
        reef::ReadHotPoints(b, t);
        reef::ReadDelays(b, t);
        break;
    }
    case 2: {
        std::array<reef::FTYPE_DATA, reef::kNumKinds> kinds;
        reef::ReadFishKinds(b, kinds);
        break;
    }
    case 3: {
        std::vector<win16::PALETTEENTRY> entries;
        reef::ReadRiffPalette(b, entries);
        break;
    }
    case 4: {
        std::vector<reef::OverlayRec> overlays;
        reef::ReadOverlays(b, overlays);
        break;
    }
    default: {
        std::vector<win16::RECT> spots;
        const size_t half = b.size() / 2;
        reef::ReadSpongeSpots(b.first(half), b.subspan(half), spots);
        break;
    }
    }
    return 0;
}
