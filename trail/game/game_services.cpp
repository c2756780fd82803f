/*
 * Finds texts by list and index in a table held in memory, and shows alerts through the message
 * box.
 */
#include "trail/game/game_services.h"

namespace trail {

std::string StringTable::getString(uint16_t listId, uint16_t n) const {
    auto it = lists_.find(listId);
    if (it == lists_.end() || n >= it->second.size()) return {};
    return it->second[n];
}

void showAlert(GameUi& ui, std::string_view text) { ui.messageBox(text, "Yikes!", mb::OK); }

}  // namespace trail
