/*
 * Serialises dialog items in the order given; the end record goes through the same lambda, so it
 * also has three bytes: 254, 0, 0.
 */
#include "tools/vestro/itemlist_writer.h"

namespace vestro {

std::vector<uint8_t> BuildItemList(const std::vector<ItemDef>& items) {
    std::vector<uint8_t> out;
    auto record = [&](uint8_t code, uint8_t parameter, const std::string& text) {
        out.push_back(code);
        out.push_back(parameter);
        out.insert(out.end(), text.begin(), text.end());
        out.push_back(0);
    };
    for (const ItemDef& item : items) record(item.code, item.parameter, item.text);
    record(254, 0, "");
    return out;
}

}  // namespace vestro
