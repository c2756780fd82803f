// The story maker's menu and help text file and its dialog file.
//   menus FILE     per MENU line `menu M "TITLE"`, then per item
//                  `item M.I KEY CHECK DISABLED "TEXT"` (KEY the letter or
//                  -); then `spec M.I` and a line `name K "TEXT"` per name;
//                  then `help NN LENGTH` per HLP entry
//   dialogs FILE   per DLOG in file order
//                  `dialog ID TOP LEFT BOTTOM RIGHT DITL COUNT DEFAULT`, then
//                  per item `item N KIND TOP LEFT BOTTOM RIGHT VISIBLE STATE
//                  VALUE "TEXT"`
#include <cstdio>
#include <string>
#include <vector>

#include "story/engine/dialogfile.h"
#include "story/engine/menufile.h"
#include "tools/datatool/datatool.h"

namespace {

int fail(const char* command, const std::string& message) {
    std::fprintf(stderr, "datatool %s: %s\n", command, message.c_str());
    return 1;
}

int menus(const std::vector<std::string>& args) {
    if (args.size() != 1) return fail("menus", "usage: datatool menus FILE");
    std::vector<uint8_t> file;
    if (!datatool::readAll(args[0], file)) return fail("menus", "cannot read " + args[0]);
    const std::string problem = story::CheckMenuFile(file);
    if (!problem.empty()) return fail("menus", args[0] + " is damaged: " + problem);
    story::MenuDef menu;
    for (int m = 1; story::ParseMenuLine(file, m, menu); ++m) {
        std::printf("menu %d \"%s\"\n", m, menu.title.c_str());
        for (size_t i = 0; i < menu.items.size(); ++i) {
            const story::MenuItem& item = menu.items[i];
            std::printf("item %d.%zu %s %d %d \"%s\"\n", m, i + 1,
                        item.key ? std::string(1, static_cast<char>(item.key)).c_str() : "-",
                        item.checked ? 1 : 0, item.disabled ? 1 : 0, item.text.c_str());
        }
    }
    const story::SpecEntry spec = story::ReadSpecLine(file);
    if (spec.found) {
        std::printf("spec %d.%d\n", spec.menu, spec.item);
        for (size_t k = 0; k < spec.names.size(); ++k)
            std::printf("name %zu \"%s\"\n", k, spec.names[k].c_str());
    }
    for (const story::HelpEntry& h : story::ListHelpEntries(file))
        std::printf("help %02d %zu\n", h.number, h.length);
    return 0;
}

int dialogs(const std::vector<std::string>& args) {
    if (args.size() != 1) return fail("dialogs", "usage: datatool dialogs FILE");
    std::vector<uint8_t> file;
    if (!datatool::readAll(args[0], file)) return fail("dialogs", "cannot read " + args[0]);
    std::string error;
    const std::vector<story::DialogDef> list = story::ListDialogs(file, error);
    if (!error.empty()) return fail("dialogs", args[0] + " is damaged: " + error);
    for (const story::DialogDef& d : list) {
        std::printf("dialog %u %d %d %d %d %u %zu %u\n", d.id, d.rect.top, d.rect.left, d.rect.bottom,
                    d.rect.right, d.ditl, d.items.size(), d.defaultItem);
        for (const story::DialogItemDef& i : d.items)
            std::printf("item %d %d %d %d %d %d %u %u %d \"%s\"\n", i.number, i.kind, i.rect.top, i.rect.left,
                        i.rect.bottom, i.rect.right, i.visible, i.state, i.value, i.text.c_str());
    }
    return 0;
}

}  // namespace

DATATOOL_COMMAND(menus, "menus", "the story maker's menu and help text file: FILE", menus);
DATATOOL_COMMAND(dialogs, "dialogs", "the story maker's dialog file: FILE", dialogs);
