// The game's string lists read from the resource library: the StringSource
// that the program hands to the journal, the day simulation and the document.
#pragma once

#include <map>
#include <memory>

#include "trail/engine/stringlist.h"
#include "trail/game/game_services.h"

namespace trail {

class ResourceStrings : public StringSource {
public:
    // Lists come from this reader (the program's one reader by default).
    explicit ResourceStrings(ResourceFile* file = gResourceFile) : file_(file) {}
    std::string getString(uint16_t listId, uint16_t n) const override;

private:
    ResourceFile* file_;
    // Lists stay loaded once read, as the journal keeps its lists open.
    mutable std::map<uint16_t, std::unique_ptr<StringList>> lists_;
};

}  // namespace trail
