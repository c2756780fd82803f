// links: picture_engine
// Sound banks through the sequencer: the input is a bank; its first byte
// picks the sounds sent; the driver runs a second of music on the FM chip.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/scratch.h"
#include "picture/sound.h"
#include "platform/dos/machine.h"
#include "platform/dos/pit.h"
#include "platform/host/host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    fuzzing::headlessSession();
    dos::MachineConfig config;
    dos::Machine machine(config);
    dos::Machine::Scope scope(machine);
    dos::PitDevice pit(machine);
    picture::ResetSoundManager();
    picture::StartSound();
    std::vector<uint8_t> bank(data + 1, data + size);
    picture::SetMusicData(bank.data(), bank.size());
    for (int i = 0; i < 4; ++i) picture::SendSoundCommand(static_cast<uint16_t>((data[0] + i * 37) & 0xFF));
    machine.waitUntil(machine.nowUs() + 1'000'000);
    picture::RemoveDriver();
    picture::SetMusicData(nullptr, 0);
    return 0;
}
