// links: trail_game trail_engine
// A conversation's 'CONV' and 'TREE' (the first two bytes give the CONV's
// length), read as the conversation screen reads them, then walked with the
// rest of the input as clicks and results.
#include <cstdint>
#include <span>

#include "trail/game/conversation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t convLength = std::min<size_t>(size - 2, static_cast<size_t>(data[0] | (data[1] << 8)));
    const std::span<const uint8_t> conv(data + 2, convLength);
    const std::span<const uint8_t> rest(data + 2 + convLength, size - 2 - convLength);
    if (auto c = trail::parseConv(conv)) (void)trail::describeConv(*c);
    auto tree = trail::parseTree(rest);
    if (!tree) return 0;
    (void)trail::describeTree(*tree);
    size_t at = 0;
    const auto holds = [&](const trail::Condition& c) { return ((c.op + c.arg + at) & 3) != 0; };
    trail::ConversationWalk walk(&*tree);
    walk.offer(holds);
    // The clicks come from the tree's own bytes, over and over.
    for (int click = 0; click < 200 && walk.node && !rest.empty(); ++click, ++at) {
        const uint8_t b = rest[at % rest.size()];
        walk.choose(b & 3, (b >> 2) & 1, [](trail::TopicNode& reply) { (void)reply.line.text.size(); }, holds);
    }
    return 0;
}
