// links: exhibit_hub exhibit_game exhibit_engine
// vestro.tmp, the hub's state file: anything but 500 bytes changes nothing;
// 500 bytes always leave views the hub has, nothing carried and no close-up.
#include <cstddef>
#include <cstdint>
#include <string>

#include "exhibit/engine/actors.h"
#include "exhibit/game/routines.h"
#include "exhibit/hub/state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace exhibit;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    ModuleState.fill(7);
    CompletionTable.fill(7);
    bool taken = TakeStateFile(bytes);
    if (taken != (size == kStateFileSize)) __builtin_trap();
    if (!taken) {
        for (int32_t v : ModuleState)
            if (v != 7) __builtin_trap();
        return 0;
    }
    for (int i : {kReturnView, kPreviousView, kCurrentView})
        if (ModuleState[static_cast<size_t>(i)] < 1 || ModuleState[static_cast<size_t>(i)] > kHubViews) __builtin_trap();
    if (ModuleState[kCarriedItem] != -1 || ModuleState[kCloseUpOpen] != 0 || ModuleState[kCursorShape] != 0)
        __builtin_trap();
    // What was taken writes back as the same file, apart from the resets.
    std::string again = StateFileBytes();
    if (again.size() != kStateFileSize || again.substr(400) != bytes.substr(400)) __builtin_trap();
    return 0;
}
