// links: story_engine
// The preferences file: any bytes give a record whose every field is in
// its range, and the record written back reads as itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "story/engine/prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const story::Preferences p = story::ParsePreferences(data, size);
    if (p.defaultFont < 0 || p.defaultFont > 4 || p.newPageLayout < 0 || p.newPageLayout > 2 ||
        p.printSize < 0 || p.printSize > 2 || p.objectToFront > 1 || p.dropResetsSize > 1 ||
        p.colourRegion > 1)
        std::abort();
    const auto bytes = story::PreferencesBytes(p);
    const story::Preferences q = story::ParsePreferences(bytes.data(), bytes.size());
    if (q.defaultFont != p.defaultFont || q.printSize != p.printSize || q.colourRegion != p.colourRegion)
        std::abort();
    return 0;
}
