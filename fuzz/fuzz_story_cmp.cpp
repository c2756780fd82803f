// links: story_engine platform_kits_music
// Music files through the music kit's track reader: the first byte picks
// the device and the effect played; the rest is a .cmp file, decoded into
// the music buffer, and also taken as song data as it stands. Each plays
// for ten seconds of ticks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/scratch.h"
#include "platform/dos/machine.h"
#include "platform/host/host.h"
#include "platform/kits/music/music.h"
#include "story/engine/lzhuf.h"
#include "story/engine/music.h"

namespace {

void PlayFor(const uint8_t* song, size_t size, int device, int effect) {
    if (!music::Load(song, size, device)) return;
    for (int n : {0, effect}) {
        music::Play(n, n == 0);
        for (int t = 0; t < 500 && music::IsPlaying(); ++t) music::Tick();
        music::Stop();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    fuzzing::headlessSession();
    dos::MachineConfig config;
    dos::Machine machine(config);
    dos::Machine::Scope scope(machine);
    static const int kDevices[4] = {music::kSpeaker, music::kTandy, music::kAdLib, music::kMpu401};
    const int device = kDevices[data[0] & 3];
    const int effect = data[0] >> 2;
    std::vector<uint8_t> buffer(story::kMusicBufferBytes);
    story::MemorySource src(data + 1, size - 1);
    const long got = story::LzhufDecode(src, buffer.data(), buffer.size());
    if (got >= 0) PlayFor(buffer.data(), static_cast<size_t>(got), device, effect);
    PlayFor(data + 1, size - 1, device, effect);
    music::Shutdown();
    return 0;
}
