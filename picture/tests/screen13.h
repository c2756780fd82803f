// Test support: a headless machine in mode 13h with the VGA and the mouse
// bound to the graphics kit, a grey palette with colour 15 yellow, and a
// scratch user directory, over a data directory when given. Used by tests and benchmarks.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/dos/machine.h"
#include "platform/dos/mouse.h"
#include "platform/dos/vga.h"
#include "platform/host/host.h"
#include "platform/kits/graphics/graphics.h"

namespace picture {

struct Screen13 {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("glimmrpd_box_" + std::to_string(getpid()));
    std::unique_ptr<dos::Machine> machine;
    std::unique_ptr<dos::Machine::Scope> scope;
    std::unique_ptr<dos::VgaDevice> vga;
    std::unique_ptr<dos::MouseDevice> mouse;
    // `dataDir`: the program's read-only data directory (none when empty).
    // `keepAudio`: whether the session keeps what it renders (benchmarks let it go).
    explicit Screen13(const std::string& script, const std::string& dataDir = "", bool keepAudio = true) {
        std::filesystem::create_directories(dir);
        host::Options options;
        options.headless = true;
        // A benchmark's session runs as long as it is measured.
        options.runMs = keepAudio ? 60000 : int64_t{1} << 40;
        options.keepAudio = keepAudio;
        host::startHeadlessForTest(options, script);
        dos::MachineConfig config;
        config.userDir = dir.string();
        config.dataDir = dataDir;
        machine = std::make_unique<dos::Machine>(config);
        machine->start();
        scope = std::make_unique<dos::Machine::Scope>(*machine);
        vga = std::make_unique<dos::VgaDevice>(*machine);
        mouse = std::make_unique<dos::MouseDevice>(*machine, true);
        kits::graphics::bind(&vga->vga(), &mouse->mouse());
        kits::graphics::selectDisplay(kits::graphics::kDisplayVga256);
        kits::graphics::setMode(1);
        uint8_t palette[768];
        for (int i = 0; i < 256; ++i) palette[i * 3] = palette[i * 3 + 1] = palette[i * 3 + 2] = static_cast<uint8_t>(i / 4);
        palette[15 * 3] = palette[15 * 3 + 1] = 63;
        palette[15 * 3 + 2] = 40;
        kits::graphics::setPalette(palette);
        kits::graphics::setEventMask(0x800A);
        kits::graphics::mouseInit();
    }
    ~Screen13() {
        kits::graphics::unbind();
        mouse.reset();
        vga.reset();
        scope.reset();
        machine.reset();
        host::endSessionForTest();
        std::filesystem::remove_all(dir);
    }
};

}  // namespace picture
