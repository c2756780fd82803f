/*
 * Puts the VGA, timer and mouse devices on the current DOS machine, hands the engine callbacks
 * onto that machine's services, and runs VestroMain. The engine reaches files, keys, timer ticks,
 * retrace waits and program exit through these callbacks, so they are all set before VestroMain is
 * called. The devices belong to VestroProgram's stack frame, and the tick wait finds them through
 * a global pointer. On the way out a guard object clears the device bindings before the devices
 * themselves are destroyed.
 */
#include "exhibit/engine/program.h"

#include <memory>

#include "exhibit/engine/archive.h"
#include "exhibit/engine/display.h"
#include "exhibit/engine/fatal.h"
#include "exhibit/engine/input.h"
#include "exhibit/engine/memory.h"
#include "exhibit/engine/sound.h"
#include "exhibit/engine/startup.h"
#include "exhibit/engine/video.h"
#include "platform/dos/exec.h"
#include "platform/dos/files.h"
#include "platform/dos/keyboard.h"
#include "platform/dos/machine.h"
#include "platform/dos/mouse.h"
#include "platform/dos/pit.h"
#include "platform/dos/vga.h"
#include "platform/dos/video.h"

namespace exhibit {

namespace {

// A DOS file read through the machine's file services.
class DosFile : public ByteFile {
public:
    static std::unique_ptr<ByteFile> open(const std::string& name) {
        dos::Result<int> h = dos::openFile(name, dos::kRead);
        if (!h) return nullptr;
        // The object owns the handle from here on, so its destructor closes the file on every
        // later path.
        auto f = std::unique_ptr<DosFile>(new DosFile(*h));
        dos::Result<uint32_t> size = dos::fileSize(*h);
        // A failed size query does not fail the open; the file then reports 0 bytes.
        f->size_ = size ? *size : 0;
        return f;
    }
    ~DosFile() override { dos::closeFile(handle_); }
    size_t read(uint8_t* dst, size_t length) override {
        dos::Result<size_t> n = dos::readFile(handle_, dst, length);
        // A read error looks like the end of the file to the caller: 0 bytes, position unchanged.
        size_t got = n ? *n : 0;
        pos_ += static_cast<uint32_t>(got);
        return got;
    }
    bool seek(uint32_t position) override {
        pos_ = position;
        return dos::seekFile(handle_, static_cast<int32_t>(position), dos::SeekFrom::Start).ok();
    }
    uint32_t tell() const override { return pos_; }
    uint32_t size() const override { return size_; }

private:
    explicit DosFile(int handle) : handle_(handle) {}
    int handle_;
    uint32_t size_ = 0;
    uint32_t pos_ = 0;
};

std::optional<std::string> readGameFile(const std::string& name) {
    auto f = DosFile::open(name);
    if (!f) return std::nullopt;
    // At most 0x10000 (65536) bytes are read; a longer file is cut there. An empty file gives an
    // empty string, while nullopt means it could not be opened.
    std::string text(std::min<uint32_t>(f->size(), 0x10000), '\0');
    // Shrinks to what was really read, so a short read leaves no trailing zero bytes.
    text.resize(f->read(reinterpret_cast<uint8_t*>(text.data()), text.size()));
    return text;
}

bool writeGameFile(const std::string& name, const std::string& bytes) {
    // The machine writes a created file beside the old one and renames it
    // into place on close: a failed write keeps the old configuration.
    dos::Result<int> h = dos::createFile(name);
    if (!h) return false;
    dos::Result<size_t> n = dos::writeFile(*h, bytes.data(), bytes.size());
    bool ok = n && *n == bytes.size();
    // The close comes first in the expression so that the handle is released even after a short
    // write.
    return dos::closeFile(*h) == dos::kOk && ok;
}

struct Devices {
    std::unique_ptr<dos::VgaDevice> vga;
    std::unique_ptr<dos::PitDevice> pit;
    std::unique_ptr<dos::MouseDevice> mouse;
};
// Points at a local of VestroProgram, so it is set only while that function runs.
Devices* g_devices = nullptr;
dos::InterruptHandler g_savedTick;

// Chains the handler onto interrupt 1Ch, the BIOS user tick. Pair each call with unhookTick: a
// second hook in between would overwrite the saved vector with the first hook's.
void hookTick(void (*handler)()) {
    dos::Machine& m = dos::machine();
    g_savedTick = m.getVector(0x1C);
    // The lambda keeps its own copy, so the chain does not depend on later changes to g_savedTick.
    dos::InterruptHandler previous = g_savedTick;
    m.setVector(0x1C, [previous, handler](dos::InterruptCall& call) {
        if (previous) previous(call);
        handler();
    });
}

void unhookTick() { dos::machine().setVector(0x1C, g_savedTick); }

void waitTick() {
    if (g_devices) dos::machine().waitUntil(g_devices->pit->pit().nextTickUs());
}

}  // namespace

int VestroProgram(const std::vector<std::string>& args) {
    if (args.size() <= 1) return -1;
    dos::Machine& m = dos::machine();
    Devices devices;
    devices.vga = std::make_unique<dos::VgaDevice>(m);
    devices.pit = std::make_unique<dos::PitDevice>(m);
    devices.mouse = std::make_unique<dos::MouseDevice>(m, true);
    // In a window the drawn pointer stays under the host pointer, also after
    // the game moved it (the item panel centres it).
    devices.mouse->mouse().setFollowHost(true);
    g_devices = &devices;
    // Declared after `devices`, so it is destroyed first, on a normal return and when an exception
    // unwinds the run alike.
    struct Unbind {
        ~Unbind() {
            BindVga(nullptr);
            BindInputDevices(InputDevices{});
            SetFileOpener(nullptr);
            SetGameFiles(GameFiles{});
            SetRetraceWaitHook(nullptr);
            SetFatalHooks(FatalHooks{});
            ForgetDriver();
            // A run ended from outside (the window closed, --run-ms) leaves
            // the archive open: close it while the machine is still there.
            CloseArchive();
            g_devices = nullptr;
        }
    } unbind;

    BindVga(&devices.vga->vga());
    InputDevices input;
    input.mouse = &devices.mouse->mouse();
    input.keyWaiting = [] { return dos::bios::peekKeyExtended().has_value(); };
    input.readKey = [] { return dos::bios::readKeyExtended(); };
    input.shiftState = [] { return dos::bios::extendedShiftFlags(); };
    input.hookTick = hookTick;
    input.unhookTick = unhookTick;
    input.waitTick = waitTick;
    BindInputDevices(input);
    SetFileOpener([](const std::string& name) { return DosFile::open(name); });
    SetGameFiles(GameFiles{readGameFile, writeGameFile});
    SetTextModeHook([](uint8_t mode) { dos::bios::setVideoMode(mode); });
    SetRetraceWaitHook([](bool onIsEnough) {
        // Where a poll of the status port would end.
        dos::Machine& machine = dos::machine();
        // `phase` is how far the current frame has got, in microseconds.
        uint64_t now = machine.nowUs(), phase = now % dos::Vga::kFrameUs;
        if (onIsEnough && phase >= dos::Vga::kRetraceStartUs && phase < dos::Vga::kRetraceEndUs) return;
        // The start of retrace in this frame, or in the next one if that moment is not ahead. With
        // a frame of 100 and retrace from 90, say, now = 250 gives 290, but now = 295 gives 290
        // first and then 390.
        uint64_t start = now - phase + dos::Vga::kRetraceStartUs;
        if (start <= now) start += dos::Vga::kFrameUs;
        while (machine.nowUs() < start) machine.waitUntil(start);
    });

    FatalHooks hooks;
    // The engine's driver, mouse and timer hooks are taken down before the screen returns to text.
    hooks.shutdown = [] {
        StopDriverIfLoaded();
        StopMouse();
        RemoveTimer();
        // The video mode found at start-up: the runner starts programs in text mode.
        dos::bios::setVideoMode(3);
    };
    hooks.textMode = [] { dos::bios::setVideoMode(3); };
    hooks.print = [](const std::string& line) {
        std::string text = line + "\r\n";
        dos::writeFile(dos::kStdOut, text.data(), text.size());
    };
    hooks.release = [] {
        ForgetDriver();
        ReleaseMemory();
        CloseArchive();
    };
    hooks.exit = [](int code) { dos::exitProgram(code); };
    SetFatalHooks(hooks);

    int code = VestroMain(args);
    // Done while the devices still exist; the guard's destructor runs only after this.
    dos::bios::setVideoMode(3);
    return code;
}

}  // namespace exhibit
