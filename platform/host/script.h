// The headless back end's input script: commands placed on the virtual
// timeline (see docs/script.md).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/host.h"

namespace host::detail {

struct ScriptItem {
    enum class Kind { Event, Shot };
    Kind kind = Kind::Event;
    uint64_t timeUs = 0;
    Event event;       // Kind::Event (mods are filled in when it is delivered)
    std::string file;  // Kind::Shot
    int line = 0;      // where it came from, for messages
};

// Parses a whole script. Items come out in time order. On a bad line returns
// false with "line N: what is wrong".
bool parseScript(const std::string& text, std::vector<ScriptItem>& items, std::string& error);

}  // namespace host::detail
