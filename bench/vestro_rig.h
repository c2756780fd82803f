// The exhibit game run in process for a benchmark: a DOS machine with the
// handle memory on it, the VGA and the mouse bound to the engine, input from
// the benchmark's own routines; and the demo data the build makes beside
// the benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "exhibit/engine/archive.h"
#include "exhibit/engine/bytefile.h"
#include "exhibit/engine/input.h"
#include "exhibit/engine/memory.h"
#include "exhibit/engine/video.h"
#include "platform/dos/machine.h"
#include "platform/dos/mouse.h"
#include "platform/dos/vga.h"

namespace vestro_bench {

struct Rig {
    dos::Machine machine{dos::MachineConfig{}};
    dos::Machine::Scope scope{machine};
    dos::Vga vga;
    dos::Mouse mouse{true};
    Rig(bool (*keyWaiting)(), uint16_t (*readKey)()) {
        exhibit::InitMemory(0x8000);
        exhibit::BindVga(&vga);
        exhibit::InputDevices d;
        d.mouse = &mouse;
        d.keyWaiting = keyWaiting;
        d.readKey = readKey;
        exhibit::BindInputDevices(d);
    }
    ~Rig() {
        exhibit::SetFileOpener(nullptr);
        exhibit::BindInputDevices(exhibit::InputDevices{});
        exhibit::BindVga(nullptr);
        exhibit::ReleaseMemory();
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;
};

// build/data/vestro, with a slash.
inline std::string DemoData() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "data" / "vestro").string() + "/";
}
inline void ServeDemoData() {
    exhibit::SetFileOpener([](const std::string& name) -> std::unique_ptr<exhibit::ByteFile> {
        return exhibit::HostFile::open(DemoData() + name);
    });
}

// Keys the benchmark's driver types, read one at a time.
inline std::deque<uint16_t> Keys;
inline uint16_t ReadKey() {
    uint16_t k = Keys.front();
    Keys.pop_front();
    return k;
}

// What a frame is measured against: a memcpy of one 64,000-byte page.
inline void MemcpyPage(benchmark::State& state) {
    std::vector<uint8_t> from(64000, 7), to(64000);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 64000);
}

}  // namespace vestro_bench
