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

// Parses a script in pieces, each going on from where the last ended (its
// time, hold time and line count): a script read whole and the same script
// given piece by piece give the same items.
class ScriptParser {
public:
    // Appends the piece's items, in time order; all come at or after those of
    // earlier pieces. On a bad line returns false with "line N: what is wrong".
    bool parse(const std::string& text, std::vector<ScriptItem>& items, std::string& error);
    // The script's time after the pieces parsed so far.
    uint64_t timeUs() const { return timeUs_; }

private:
    uint64_t timeUs_ = 0;
    uint64_t holdUs_ = 1000;
    int line_ = 0;
};

// Parses a whole script. Items come out in time order. On a bad line returns
// false with "line N: what is wrong".
bool parseScript(const std::string& text, std::vector<ScriptItem>& items, std::string& error);

}  // namespace host::detail
