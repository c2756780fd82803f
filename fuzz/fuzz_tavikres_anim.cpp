// links: trail_engine
// ACEL and ASEQ tables, after their byte-swap template.
#include <cstdint>
#include <vector>

#include "trail/engine/animdata.h"
#include "trail/engine/resourcefile.h"

// Swaps the words of a private copy of the input, then looks up hot spots, sequences and frames in
// it. Indexes start at -1, so each lookup also meets one below the first entry.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    const int16_t allWords[] = {-7, 0};
    trail::walkTemplate(allWords, 2, bytes.data(), bytes.size(), true);
    int16_t h, v;
    for (int cel = -1; cel < 40; ++cel) trail::acelHotSpot(bytes.data(), bytes.size(), cel, h, v);
    const uint32_t table = trail::aseqFrameTableOffset(bytes.data(), bytes.size());
    for (int s = -1; s < 40; ++s) {
        trail::SequenceEntry e;
        if (!trail::aseqSequence(bytes.data(), bytes.size(), s, e)) continue;
        trail::FrameEntry f;
        // The frame count comes from the data, so the cap of 64 bounds the work.
        for (int i = 0; i < e.frames && i < 64; ++i) trail::aseqFrame(bytes.data(), bytes.size(), table, e.firstFrame + i, f);
    }
    return 0;
}
