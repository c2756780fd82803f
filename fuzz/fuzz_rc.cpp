// links: tools_rc platform_win16
// The resource-script compiler on arbitrary script text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/rc/rc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    (void)tools::rc::compileText(text, "/nonexistent", {}, error);
    return 0;
}
