// The random player of a headless run (--monkey SEED): clicks, drags, keys,
// typed words, waits, focus changes and now and then a quit, made from a seed
// one action at a time and written as script text (docs/script.md), so that
// the session it played replays with --script.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/host.h"

namespace host::detail {

class Monkey {
public:
    // `keys`: the program's own keys (script key names such as "Alt+x"),
    // pressed more often than the common set.
    Monkey(uint64_t seed, std::vector<std::string> keys);

    // The pause before the next action: "wait N" (1 ms to several seconds).
    std::string pause();
    // One action as script lines, aimed more often at what the screen shows
    // than at its plain background.
    std::string action(const Screen& screen);

private:
    uint64_t next();
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(int perThousand) { return below(1000) < perThousand; }
    std::string point(const Screen& screen);
    std::string key();
    std::string text();

    uint64_t state_;
    std::vector<std::string> keys_;
};

}  // namespace host::detail
