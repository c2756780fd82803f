#include "story/engine/display.h"

#include <memory>

#include "platform/dos/clock.h"
#include "platform/dos/files.h"
#include "platform/dos/machine.h"
#include "platform/dos/mouse.h"
#include "platform/dos/pit.h"
#include "platform/dos/vga.h"
#include "platform/dos/video.h"
#include "story/engine/app.h"
#include "story/engine/sprites.h"

namespace story {

namespace {

struct Devices {
    std::unique_ptr<dos::VgaDevice> vga;
    std::unique_ptr<dos::PitDevice> pit;
    std::unique_ptr<dos::MouseDevice> mouse;
};

std::unique_ptr<Devices>& devices() {
    static std::unique_ptr<Devices> d;
    return d;
}

}  // namespace

bool ReadDataFile(const std::string& name, std::vector<uint8_t>& out) {
    dos::Result<int> h = dos::openFile(ProgramDirectory() + name, dos::kRead);
    if (!h) return false;
    out.clear();
    uint8_t buf[8192];
    for (;;) {
        dos::Result<size_t> n = dos::readFile(*h, buf, sizeof buf);
        if (!n) {
            dos::closeFile(*h);
            return false;
        }
        if (*n == 0) break;
        out.insert(out.end(), buf, buf + *n);
    }
    dos::closeFile(*h);
    return true;
}

void InitGraphics() {
    dos::Machine& m = dos::machine();
    auto d = std::make_unique<Devices>();
    d->vga = std::make_unique<dos::VgaDevice>(m);
    d->pit = std::make_unique<dos::PitDevice>(m);
    d->mouse = std::make_unique<dos::MouseDevice>(m, true);
    devices() = std::move(d);
    dos::bios::setVideoMode(0x13);
}

void ShutdownDisplay() { devices().reset(); }

void SetPalette(const uint8_t* palette) {
    dos::Machine& m = dos::machine();
    m.outb(0x3C8, 0);
    for (int i = 0; i < 768; ++i) m.outb(0x3C9, static_cast<uint8_t>(palette[i] & 0x3F));
}

void ShowPicture(int n) {
    std::vector<uint8_t> file;
    const std::string path = ProgramDirectory() + "qvr.pic";
    if (!ReadDataFile("qvr.pic", file)) ExitWithMessage(("Unable to open the file " + path + ".").c_str(), 1);
    const Picture pic = ReadPicture(file, n, path);
    if (!pic.error.empty()) ExitWithMessage(pic.error.c_str(), 1);
    if (!devices()) return;
    SetPalette(pic.palette.data());
    dos::Vga& vga = devices()->vga->vga();
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const uint8_t v = x < pic.width && y < pic.height ? pic.pixels[static_cast<size_t>(y) * pic.width + x] : 0;
            vga.write(static_cast<uint16_t>(y * 320 + x), v);
        }
    }
}

void IdlePass() {
    // The poll's DOS call is where a Ctrl-Break reaches its handler.
    dos::getTime();
    dos::machine().idle();
}

}  // namespace story
