// links: platform_win16
// The dialog template reader on arbitrary bytes: it either refuses them or
// returns items that all lie inside what it read.
#include <cstddef>
#include <cstdint>

#include "platform/win16/dialog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    win16::DialogTemplate t;
    if (!win16::parseDialogTemplate(data, size, t)) return 0;
    size_t bytes = 0;
    for (const auto& item : t.items) bytes += 14 + item.text.size() + item.creationData.size();
    if (t.items.size() > 255 || bytes > size) __builtin_trap();
    return 0;
}
