// Item-list resources of the exhibit game's dialogs: records {code,
// parameter, NUL-terminated text} ended by the end code 254.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vestro {

struct ItemDef {
    uint8_t code = 255;  // 255 text, 253 button, 0-239 text with an icon
    uint8_t parameter = 0;
    std::string text;
};

// The list's bytes with the end record appended.
std::vector<uint8_t> BuildItemList(const std::vector<ItemDef>& items);

}  // namespace vestro
