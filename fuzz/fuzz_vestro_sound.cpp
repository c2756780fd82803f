// links: platform_kits_sounddrivers
// The exhibit game's sound drivers on outside data: an instrument bank, a
// song played for a while on the FM chip and on the speaker, and an effect
// whose length and rate come from its header.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/output.h"
#include "platform/dos/machine.h"
#include "platform/host/host.h"
#include "platform/kits/sounddrivers/sounddrivers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 8 || size > 65536) return 0;
    // A headless session of its own each time: its clock starts at 0.
    host::Options options;
    options.headless = true;
    host::startHeadlessForTest(options);
    audio::restartOutput();
    struct End {
        ~End() { host::endSessionForTest(); }
    } end;
    dos::Machine machine{dos::MachineConfig{}};
    dos::Machine::Scope scope(machine);
    size_t bankBytes = std::min<size_t>(size - 8, (data[0] | data[1] << 8) % (256 * 48 + 1));
    std::vector<uint8_t> bank(data + 8, data + 8 + bankBytes);
    std::vector<uint8_t> song(data + 8 + bankBytes, data + size);
    uint16_t length = static_cast<uint16_t>(data[2] | data[3] << 8), rate = static_cast<uint16_t>(data[4] | data[5] << 8);
    for (uint16_t image : {uint16_t{32002}, uint16_t{32003}}) {
        sounddrivers::SoundDriver driver(image == 32002 ? sounddrivers::Card::SbPro : sounddrivers::Card::Speaker);
        driver.Call(16, {});
        for (size_t p = 0; (p + 1) * sounddrivers::kInstrumentSize <= bank.size(); ++p)
            driver.Call(15, {static_cast<uint16_t>(p)},
                        sounddrivers::FarData{bank.data() + p * sounddrivers::kInstrumentSize, sounddrivers::kInstrumentSize});
        driver.Call(18, {}, sounddrivers::FarData{song.data(), song.size()});
        driver.Call(50, {length, rate, data[6]}, sounddrivers::FarData{song.data(), song.size()});
        machine.waitUntil(machine.nowUs() + 500000);
        driver.Call(55, {});
        driver.Call(19, {});
        driver.Call(11, {});
    }
    sounddrivers::CallLog().clear();
    return 0;
}
