// links: platform_win16
// The reader of Windows 3.x resource libraries on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "platform/win16/ne.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    std::string error;
    (void)win16::readNeModule(file, error);
    return 0;
}
