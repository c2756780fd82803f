// Writers of the story maker's menu and help text file (FABLOR.RES) and of
// its dialog file (DIALOGS.RES), the inverse of story/engine/menufile.h and
// story/engine/dialogfile.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "story/engine/dialogfile.h"
#include "story/engine/menufile.h"

namespace storytools {

struct HelpIn {
    int number = 0;  // 1-99: the Help menu's item
    std::string text;
};
// Six MENU lines, the SPEC line (when it has a menu) and the HLP entries,
// lines ending in CR LF; the last help text ends the file.
std::vector<uint8_t> WriteMenuFile(const std::vector<story::MenuDef>& menus, const story::SpecEntry& spec,
                                   const std::vector<HelpIn>& help);

struct DialogIn {
    uint16_t id = 0;
    story::Rect rect;  // screen coordinates
    std::string title;
    uint16_t defaultItem = 0;
    std::vector<story::DialogItemDef> items;
};
// Per dialog a DLOG record and its DITL record of the same id.
std::vector<uint8_t> WriteDialogFile(const std::vector<DialogIn>& dialogs);

}  // namespace storytools
