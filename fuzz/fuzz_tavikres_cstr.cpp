// links: trail_engine
// CSTR string lists, after their byte-swap template.
#include <cstdint>
#include <cstring>
#include <vector>

#include "trail/engine/resourcefile.h"
#include "trail/engine/stringlist.h"

// Swaps the count word in a private copy, hands that copy to a string list, then measures its
// strings and inserts the first into a text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    const int16_t countWord[] = {-2, 0};
    trail::walkTemplate(countWord, 2, bytes.data(), bytes.size(), true);
    trail::StringList list(std::move(bytes));
    size_t total = 0;
    // Asks one place past either end, at -1 and count().
    for (int i = -1; i <= list.count() && i < 5000; ++i) total += std::strlen(list.get(i));
    char buf[256] = "before % after";
    trail::insertAtPercent(buf, list.get(0));
    return total > size + 1 ? 1 : 0;
}
