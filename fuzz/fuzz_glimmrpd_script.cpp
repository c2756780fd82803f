// links: picture_engine
// Animation scripts (SCPT) through pScriptor: the input is a script resource;
// its first script runs for a few hundred updates on an actor with frames.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/dos_scratch.h"
#include "picture/actors.h"
#include "picture/msgbox.h"
#include "picture/resources.h"
#include "platform/dos/machine.h"

namespace {
void quiet(int, const char*) {}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace picture;
    // The far heap is the machine's: one machine serves every input.
    static dos::Machine machine(fuzzing::scratchMachineConfig("fuzz_glimmrpd_script"));
    dos::Machine::Scope scope(machine);
    SetErrorBoxHook(quiet);
    InitFarHeap(1 << 20);
    gx::Buffer image;
    gx::createBuffer(image, 8, 40, 10);
    FrameRecord frames[4];
    for (int f = 0; f < 4; ++f) frames[f] = FrameRecord{&image, Rect{0, static_cast<int16_t>(f * 10), 9, static_cast<int16_t>(f * 10 + 9)}};
    std::vector<uint8_t> script(data, data + size);
    DisplayList list;
    CreateDisplayList(list, Rect{0, 0, 49, 49}, 8);
    AddActor(list, script.data(), static_cast<uint32_t>(script.size()), 0, frames, nullptr, 4, 0);
    for (int i = 0; i < 300 && list.first; ++i) UpdateActors(list, nullptr, true, false);
    FreeDisplayList(list);
    gx::deleteBuffer(image);
    return 0;
}
