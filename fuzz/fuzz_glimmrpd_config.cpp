// links: picture_engine
// The configuration record: validation and the settings as read (clamped).
#include <cstddef>
#include <cstdint>

#include "picture/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace picture;
    if (!ValidRecord(data, static_cast<uint32_t>(size))) return 0;
    Settings s = SettingsOf(data);
    ClampSettings(s);
    if (s.size < 4 || s.size > 10 || s.printing > 1 || s.port > 1 || s.resolution > 2) __builtin_trap();
    return 0;
}
