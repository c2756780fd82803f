/*
 * Fetches game strings by list id and entry number, loading a list at its first request.
 */
#include "trail/game/resource_strings.h"

namespace trail {

std::string ResourceStrings::getString(uint16_t listId, uint16_t n) const {
    auto& list = lists_[listId];
    if (!list) list = std::make_unique<StringList>(listId, file_);
    return list->get(n);
}

}  // namespace trail
