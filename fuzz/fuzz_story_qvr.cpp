// links: story_engine
// Story files: any bytes are refused or give a story whose every field the
// editor can hold, and that story written back reads as itself, byte for
// byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "story/engine/storyfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const story::StoryLimits limits = story::BoxLimits();
    story::StoredStory s;
    if (!story::DecodeStory(data, size, limits, s).empty()) return 0;
    for (const story::StoredPage& p : s.pages)
        if (p.objects.size() > story::kListCapacity || p.text.text.size() > static_cast<size_t>(limits.fullChars)) std::abort();
    const auto bytes = story::EncodeStory(s);
    story::StoredStory again;
    if (!story::DecodeStory(bytes.data(), bytes.size(), limits, again).empty() || story::EncodeStory(again) != bytes)
        std::abort();
    return 0;
}
