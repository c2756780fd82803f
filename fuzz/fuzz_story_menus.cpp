// links: story_engine
// The menu and help text file: the titles, every MENU line, the SPEC line,
// the help entries and the tools' check.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "story/engine/menufile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::vector<uint8_t> file(data, data + size);
    story::ReadMenuTitles(file);
    story::MenuDef menu;
    for (int n = 1; n <= 7; ++n) story::ParseMenuLine(file, n, menu);
    story::ReadSpecLine(file);
    std::string text;
    story::FindHelpText(file, 2, text);
    story::CheckMenuFile(file);
    return 0;
}
