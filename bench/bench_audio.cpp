// links: trail_engine psnd_writer platform_audio
// Sound costs as multiples of real time: decoding a compressed sound
// resource, the game's four-voice mixer, and the platform mixer resampling a
// wave stream to the device rate. Counter "x_realtime" = seconds of sound
// per second of processor time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/audio/pcm.h"
#include "tools/psnd/psndwriter.h"
#include "trail/engine/psnd.h"
#include "trail/engine/soundmixer.h"
#include "trail/engine/stream.h"

namespace {

std::vector<uint8_t> tone(uint32_t n) {
    std::vector<uint8_t> s(n);
    for (uint32_t i = 0; i < n; ++i)
        s[i] = static_cast<uint8_t>(128 + std::lround(70 * std::sin(i * 0.05) + 20 * std::sin(i * 0.31)));
    return s;
}

void BM_PsndDecode(benchmark::State& state) {
    const uint32_t n = 22050 * 5;
    psnd::Options o;
    o.order = static_cast<uint8_t>(state.range(0));
    o.seekEvery = 64;
    o.markers = psnd::markersEvery(n, 22050);
    const auto resource = psnd::encode(tone(n), o);
    std::vector<uint8_t> out(2048);
    for (auto _ : state) {
        trail::ChunkedSoundStream s(std::make_unique<trail::MemoryStream>(resource.data(), resource.size()));
        for (;;) {
            uint32_t len = 2048;
            if (s.read(out.data(), len) != trail::kStreamGood) break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["x_realtime"] =
        benchmark::Counter(5.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PsndDecode)->Arg(0)->Arg(1)->Arg(2)->Arg(4);

// The game mixer: one second of four voices at different volumes.
void BM_MixFourVoices(benchmark::State& state) {
    const auto a = tone(30000);
    std::vector<uint8_t> out(trail::SoundMixer::kBufferSize);
    const int volumes[4] = {255, 150, 40, 2};
    const double seconds = 3.0 * trail::SoundMixer::kBufferSize / trail::SoundMixer::kRate;
    for (auto _ : state) {
        state.PauseTiming();
        trail::SoundMixer m;  // never started: no device, only the mixing
        for (int v = 0; v < 4; ++v) m.setVoiceVolume(m.playBlock(a.data() + 97 * v, 29000), volumes[v]);
        state.ResumeTiming();
        for (int b = 0; b < 3; ++b) m.mixBuffer(out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["x_realtime"] =
        benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixFourVoices);

// The platform mixer: one second at 44,100 Hz of four 22,050 Hz streams.
void BM_PlatformMixer(benchmark::State& state) {
    const auto a = tone(22050);
    std::vector<int16_t> out(44100 * 2);
    for (auto _ : state) {
        state.PauseTiming();
        audio::Mixer m(44100);
        for (int v = 0; v < 4; ++v) {
            auto s = std::make_shared<audio::PcmStream>(audio::PcmFormat{22050, 1, 8});
            m.add(s);
            s->queue(0, a.data(), a.size());
        }
        state.ResumeTiming();
        m.render(out.data(), 44100);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlatformMixer);

}  // namespace
