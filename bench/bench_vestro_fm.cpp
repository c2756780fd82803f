// links: platform_kits_sounddrivers midi_writer platform_dos platform_audio platform_host
// The exhibit game's FM player: a second of a song of nine-note chords (a
// new chord every 125 ms) played by the FM card's driver on the DOS machine
// of a headless session, which renders the mixer as its clock moves on, against AdPlug's emulator alone rendering a
// second of the same instrument on all nine voices. Counter "x_realtime" =
// seconds of sound per second of processor time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/opl.h"
#include "platform/audio/output.h"
#include "platform/dos/machine.h"
#include "platform/dos/runner.h"
#include "platform/host/host.h"
#include "platform/kits/sounddrivers/sounddrivers.h"
#include "tools/midi/smfwriter.h"

namespace {

// An organ-like voice in the drivers' 48-byte layout.
std::vector<uint8_t> Instrument() {
    std::vector<uint8_t> i(sounddrivers::kInstrumentSize, 0);
    const uint8_t head[] = {0x01, 0x10, 0xF0, 0x7F, 0x00, 0x01, 0x00, 0xF0, 0x7F, 0x00, 0x00};
    std::copy(std::begin(head), std::end(head), i.begin());
    return i;
}

// Eight chords of nine notes a second, on nine channels.
std::vector<uint8_t> ChordSong() {
    midi::SmfWriter w(96);
    int t = w.addTrack();
    w.tempo(t, 0, 500000);  // 96 ticks = 500 ms
    for (uint8_t c = 0; c < 9; ++c) w.program(t, 0, c, 5);
    for (uint32_t chord = 0; chord < 8; ++chord)
        for (uint8_t c = 0; c < 9; ++c) w.note(t, chord * 24, 24, c, static_cast<uint8_t>(48 + c * 3 + chord % 4), 100);
    w.endAt(t, 8 * 24);
    return w.bytes();
}

void BM_FmPlayerSecond(benchmark::State& state) {
    host::Options o;
    o.headless = true;
    o.keepAudio = false;
    host::startHeadlessForTest(o, "");
    audio::restartOutput();
    {
        dos::Machine machine(dos::configFromSession("BENCH"));
        machine.start();
        dos::Machine::Scope scope(machine);
        std::vector<uint8_t> ins = Instrument(), song = ChordSong();
        auto driver = sounddrivers::SoundDriver::ForImage(32000);
        driver->Call(12, {0x388});
        driver->Call(16, {});
        for (uint16_t p = 0; p < 256; ++p) driver->Call(15, {p}, sounddrivers::FarData{ins.data(), ins.size()});
        driver->Call(18, {}, sounddrivers::FarData{song.data(), song.size()});
        // The headless session renders the mixer as its clock moves on.
        for (auto _ : state) machine.waitUntil(machine.nowUs() + 1000000);
        driver->Call(19, {});
        driver.reset();
    }
    host::endSessionForTest();
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FmPlayerSecond)->Unit(benchmark::kMillisecond);

void BM_AdplugSecond(benchmark::State& state) {
    std::vector<uint8_t> ins = Instrument();
    audio::OplChip chip;
    const int rate = 44100;
    chip.prepare(rate);
    static const uint8_t kModulator[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
    static const uint8_t regs[5] = {0x20, 0x40, 0x60, 0x80, 0xE0};
    std::vector<int32_t> acc(static_cast<size_t>(rate) * 2);
    uint64_t frame = 0;
    for (auto _ : state) {
        // Each eighth of the second: nine voices keyed on again, as the player does.
        uint64_t startUs = frame * 1000000 / rate;
        for (int chord = 0; chord < 8; ++chord) {
            uint64_t at = startUs + static_cast<uint64_t>(chord) * 125000;
            for (int v = 0; v < 9; ++v) {
                uint8_t mod = kModulator[v], car = static_cast<uint8_t>(mod + 3);
                chip.write(at, static_cast<uint8_t>(0xB0 + v), 0);
                for (int k = 0; k < 5; ++k) {
                    chip.write(at, static_cast<uint8_t>(regs[k] + mod), ins[static_cast<size_t>(k)]);
                    chip.write(at, static_cast<uint8_t>(regs[k] + car), ins[static_cast<size_t>(5 + k)]);
                }
                chip.write(at, static_cast<uint8_t>(0xC0 + v), ins[10]);
                chip.write(at, static_cast<uint8_t>(0xA0 + v), static_cast<uint8_t>(0x41 + 16 * v));
                chip.write(at, static_cast<uint8_t>(0xB0 + v), 0x2D);
            }
        }
        std::fill(acc.begin(), acc.end(), 0);
        chip.render(acc.data(), static_cast<size_t>(rate), frame);
        frame += static_cast<uint64_t>(rate);
        benchmark::DoNotOptimize(acc.data());
    }
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AdplugSecond)->Unit(benchmark::kMillisecond);

}  // namespace
