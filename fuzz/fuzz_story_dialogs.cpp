// links: story_engine
// The dialog file: the dialogs the program opens, found as the dialog
// manager finds them, and the whole file walked as the tools walk it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "story/engine/dialogfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::vector<uint8_t> file(data, data + size);
    story::DialogDef d;
    for (uint16_t id : {128, 129, 130, 135, 141, 144}) story::FindDialog(file, id, d);
    std::string error;
    story::ListDialogs(file, error);
    return 0;
}
