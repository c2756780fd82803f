// links: picture_engine
// String tables (STRG): every string number of the table into a small buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "picture/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    char dest[16];
    for (int n = 0; n < 40; ++n) {
        std::memset(dest, 'x', sizeof dest);
        if (picture::StringOfTable(data, static_cast<uint32_t>(size), n, dest, sizeof dest) &&
            std::memchr(dest, 0, sizeof dest) == nullptr)
            __builtin_trap();
    }
    return 0;
}
