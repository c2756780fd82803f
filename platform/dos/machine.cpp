// The machine: vectors, the entry point, devices and ports (see machine.h).
#include "platform/dos/machine.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <system_error>

#include "platform/dos/dosmem.h"
#include "platform/dos/ems.h"
#include "platform/dos/exec.h"
#include "platform/dos/fm.h"
#include "platform/dos/internal.h"
#include "platform/dos/mpu401.h"
#include "platform/dos/speaker.h"
#include "platform/dos/tandy.h"
#include "platform/dos/xms.h"

namespace dos {

namespace {

// The machine that the free functions work on; null outside any Machine::Scope.
Machine* g_current = nullptr;

// Sets a flag for the life of a scope, also when a handler throws.
class FlagGuard {
public:
    // Puts back the old value rather than false, so a guard inside another does not end the outer
    // one early.
    explicit FlagGuard(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~FlagGuard() { flag_ = old_; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& flag_;
    bool old_;
};

// A runaway device must not hold an entry point forever.
constexpr int kMaxDeviceSteps = 100000;

}  // namespace

Machine& machine() {
    if (!g_current) {
        std::fputs("dos: no machine is running\n", stderr);
        std::abort();
    }
    return *g_current;
}

bool hasMachine() { return g_current != nullptr; }

// Scopes nest: each remembers the machine it displaced, so they must end in reverse order.
Machine::Scope::Scope(Machine& m) : previous_(g_current) { g_current = &m; }
Machine::Scope::~Scope() { g_current = previous_; }

Machine::Machine(const MachineConfig& config)
    : config_(config),
      files_(std::make_unique<FileTable>()),
      keyboard_(std::make_unique<KeyboardState>()),
      dosMemory_(std::make_unique<DosMemory>(std::min<uint32_t>(config.dosKb, 640) * 64)),
      xms_(std::make_unique<Xms>(std::min<uint32_t>(config.xmsKb, 0xFFFF))),
      ems_(std::make_unique<Ems>(config.emsKb)) {
    drives_.mountOverlay('C', config.userDir, config.dataDir);
    for (const auto& [letter, dir] : config.drives) {
        // The drive's letter is raised to upper case but the list is searched as it stands, so
        // writableDrives must hold capitals.
        const bool writable = config.writableDrives.find(upperDos(std::string(1, letter))[0]) != std::string::npos;
        if (writable) drives_.mountOverlay(letter, dir, {});
        else drives_.mountReadOnly(letter, dir);
    }
    // Comes before the devices are made, so that a vector set by a device's constructor would not
    // be overwritten.
    installDefaultVectors();
    if (config.speaker) speaker_ = std::make_unique<SpeakerDevice>(*this);
    if (config.fm) fm_ = std::make_unique<FmDevice>(*this);
    if (config.mpu401) mpu401_ = std::make_unique<Mpu401Device>(*this);
    if (config.tandy) tandy_ = std::make_unique<TandyDevice>(*this);
}

// Defined here, where the types behind the unique_ptr members are complete. The FM device calls
// removeDevice as it dies, so devices_ has to outlive it.
Machine::~Machine() = default;

// Checks what the constructor could not report: gives an empty string when all is well, else a
// message for the user. The error_code forms keep a failing file system from throwing.
std::string Machine::start() {
    std::error_code ec;
    for (const auto& [letter, dir] : config_.drives) {
        char up = upperDos(std::string(1, letter))[0];
        if (up < 'A' || up > 'Z') return std::string("no such drive letter: ") + letter;
        if (!fs::is_directory(dir, ec)) return "drive " + std::string(1, up) + ": " + dir + " is not a directory";
    }
    if (!config_.userDir.empty()) {
        fs::create_directories(config_.userDir, ec);
        // This test, not the result of create_directories, decides, so a directory that already
        // exists is fine.
        if (!fs::is_directory(config_.userDir, ec)) return "cannot make the user directory " + config_.userDir;
    }
    if (!config_.cwd.empty()) {
        const std::string& cwd = config_.cwd;
        if (cwd.size() < 2 || cwd[1] != ':') return "--cwd wants a drive and a directory, such as D:\\";
        // The drive is made current before the directory is changed, so an unmounted letter gets
        // its own message.
        if (drives_.setCurrentDrive(cwd[0]) != kOk) return "--cwd: drive " + cwd.substr(0, 2) + " does not exist";
        if (drives_.changeDir(cwd) != kOk) return "--cwd: no such directory " + cwd;
    }
    return {};
}

// --- vectors ---

void Machine::installDefaultVectors() {
    // Every vector starts with a handler that does nothing, so an interrupt nobody hooked is
    // harmless.
    for (auto& v : vectors_) v = [](InterruptCall&) {};
    vectors_[0x08] = [this](InterruptCall&) { callInterrupt(0x1C); };  // BIOS timer tick chains to 1Ch
    vectors_[0x09] = [](InterruptCall&) { biosKeyboardInterrupt(); };
    // Only notes the break; the next dosEntry acts on it, outside the keyboard interrupt.
    vectors_[0x1B] = [this](InterruptCall&) { breakPending = true; };
    // DOS's own Ctrl-C handler ends the program.
    vectors_[0x23] = [](InterruptCall&) { exitProgram(0); };
    // Without a handler of the program's, a critical error fails the call.
    vectors_[0x24] = [](InterruptCall& c) { c.answer = CriticalAnswer::Fail; };
}

InterruptHandler Machine::getVector(uint8_t n) const { return vectors_[n]; }

void Machine::setVector(uint8_t n, InterruptHandler handler) {
    // An empty handler stands for one that does nothing, which keeps every vector callable.
    if (!handler) handler = [](InterruptCall&) {};
    vectors_[n] = std::move(handler);
}

// The handler answers through `call`: the default int 24h sets call.answer, which the caller reads
// afterwards. The overload below throws the answer away.
void Machine::callInterrupt(InterruptCall& call) {
    // A copy: the handler may replace its own vector while it runs.
    InterruptHandler h = vectors_[call.number];
    if (h) h(call);
}

void Machine::callInterrupt(uint8_t n) {
    InterruptCall call;
    call.number = n;
    callInterrupt(call);
}

// The handler serves only while the exec depth equals `depth`. A new one starts with closing_
// false, so it gets the first close request again.
void Machine::setCloseHandler(std::function<void()> onClose, int depth) {
    closeHandler_ = std::move(onClose);
    closeDepth_ = depth;
    closing_ = false;
}

// Only queues the interrupt; runPending calls the handler later, at a point where the machine is
// ready for it.
void Machine::raise(uint8_t n) { pending_.push_back(n); }

void Machine::runPending() {
    // Queued interrupts do not nest. One raised by a running handler stays in the queue, and the
    // outer loop picks it up when that handler returns.
    if (inInterrupt_) return;
    FlagGuard guard(inInterrupt_);
    while (!pending_.empty()) {
        uint8_t n = pending_.front();
        pending_.pop_front();
        // takeEvent raises one int 09h for each byte it queues, and one byte is latched just
        // before each call, so every handler sees its own byte.
        if (n == 0x09) latchKeyboardByte();
        callInterrupt(n);
    }
}

// --- entry point ---

void Machine::takeEvent(const host::Event& e) {
    // waitUntil compares this count to notice that something arrived.
    ++inputEvents_;
    for (Device* d : devices_) d->hostEvent(e);
    switch (e.type) {
    case host::EventType::KeyDown:
    case host::EventType::KeyUp: {
        // Bit 8 of the host's code marks an E0 key and bit 7 of the byte a release: 148h pressed
        // queues E0h 48h, released E0h C8h.
        uint8_t code = static_cast<uint8_t>(e.scancode & 0x7F);
        if (e.type == host::EventType::KeyUp) code |= 0x80;
        if (e.scancode & 0x100) {
            keyboard_->bytes.push_back(0xE0);
            raise(0x09);
        }
        keyboard_->bytes.push_back(code);
        raise(0x09);
        break;
    }
    case host::EventType::Quit:
        // Closing the window reaches the program's own quit where it has
        // one; a second close while it asks, or a program without one,
        // switches the machine off.
        if (!closeHandler_ || closing_ || closeDepth_ != execDepth_) host::exitProgram(0);
        // Stays set until setCloseHandler is called again, so a second close request ends the run.
        closing_ = true;
        closeHandler_();
        break;
    default:
        break;
    }
}

void Machine::advanceDevices(uint64_t now) {
    // Step through the times the devices ask for, running the interrupts
    // each step raised before the next, then bring all up to `now`.
    for (int step = 0; step < kMaxDeviceSteps; ++step) {
        // Finds the earliest due time up to `now`. With devices due at 100 and 300 and `now` at
        // 400, all devices go to 100, the interrupts run, then the same at 300, and last all go to
        // 400. A device has to move its due time on when advanced, or the loop runs to its step
        // limit.
        std::optional<uint64_t> due;
        for (Device* d : devices_) {
            auto t = d->nextDueUs();
            if (t && *t <= now && (!due || *t < *due)) due = t;
        }
        if (!due) break;
        for (Device* d : devices_) d->advance(*due);
        runPending();
    }
    for (Device* d : devices_) d->advance(now);
}

// Lets the outside world in: device time, host events, then the interrupts they raised. A handler
// run from here may call services that come back to this function; those calls return at once, so
// no events are taken inside it.
void Machine::entry() {
    // Clean-up while a program's exit unwinds (closing files, putting the
    // video mode back) must not run into the host again, which may end the
    // run a second time.
    if (inEntry_ || inInterrupt_ || std::uncaught_exceptions() > 0) return;
    FlagGuard guard(inEntry_);
    advanceDevices(host::nowUs());
    host::Event e;
    while (host::pollEvent(e)) takeEvent(e);
    runPending();
}

// An entry with DOS's break check added. The check follows entry() so that a Ctrl-C arriving just
// now is already in the buffer.
void Machine::dosEntry() {
    entry();
    if (!breakChecking || inInterrupt_ || std::uncaught_exceptions() > 0) return;
    auto& buffer = keyboard_->buffer;
    if (breakPending) {
        // Cleared before the handler is called, or a DOS call made by the handler would raise int
        // 23h again.
        breakPending = false;
        // Ctrl-Break left a 0000h word in the type-ahead buffer.
        if (!buffer.empty() && buffer.front() == 0) buffer.pop_front();
    } else if (!buffer.empty() && (buffer.front() & 0xFF) == 3) {
        // Only a Ctrl-C at the front counts; one typed behind other keys waits until those are
        // read. It is removed first for the same reason as the flag above.
        buffer.pop_front();
    } else {
        return;
    }
    // When the handler returns, the interrupted service simply goes on; the default one ends the
    // program.
    callInterrupt(0x23);
}

uint64_t Machine::nowUs() const { return host::nowUs(); }

// startTime counts seconds; the microseconds run so far are cut to whole seconds and added.
int64_t Machine::timeOfDay() const { return config_.startTime + static_cast<int64_t>(host::nowUs() / 1000000); }

// One sleep, up to `untilUs` or the first device deadline before it: asked for 1000 with a device
// due at 400, it aims for 400. It can therefore return early, and callers must loop.
void Machine::waitStep(uint64_t untilUs) {
    if (std::uncaught_exceptions() > 0) return;
    uint64_t t = untilUs;
    for (Device* d : devices_) {
        auto due = d->nextDueUs();
        if (due && *due < t) t = *due;
    }
    // A deadline already passed needs no sleep; entry() below catches up. The picture is presented
    // first so that it shows during the wait.
    if (t > host::nowUs()) {
        host::present();
        host::waitUntil(t);
    }
    entry();
}

void Machine::waitUntil(uint64_t untilUs) {
    if (std::uncaught_exceptions() > 0) return;
    entry();
    // Taken after entry(), so events already waiting when the call began do not cut the wait
    // short; a later one does.
    uint64_t seen = inputEvents_;
    while (host::nowUs() < untilUs && inputEvents_ == seen) waitStep(untilUs);
}

void Machine::idle() {
    entry();
    // There is no deadline but the devices' own. Callers such as bios::readKey look again after
    // each return.
    waitStep(UINT64_MAX);
}

// --- devices and ports ---

void Machine::addDevice(Device* device) {
    // Adding a device twice has no effect. Devices are asked about ports in the order they were
    // added.
    if (std::find(devices_.begin(), devices_.end(), device) == devices_.end()) devices_.push_back(device);
}

void Machine::removeDevice(Device* device) {
    devices_.erase(std::remove(devices_.begin(), devices_.end(), device), devices_.end());
}

uint8_t Machine::inb(uint16_t port) {
    entry();
    // Answered before any device. Reading does not use the byte up: it stays until the next int
    // 09h latches another.
    if (port == 0x60) return keyboard_->port60;
    uint8_t v = 0xFF;
    for (Device* d : devices_) {
        if (d->portRead(port, v)) return v;
    }
    // Not `v`, which a device that declined may still have changed.
    return 0xFF;
}

void Machine::outb(uint16_t port, uint8_t value) {
    entry();
    for (Device* d : devices_) {
        if (d->portWrite(port, value)) return;
    }
}

uint16_t Machine::inw(uint16_t port) {
    // Two byte reads, low port first, and each is an entry, so an interrupt may run between them.
    // Bytes 34h and 12h give 1234h.
    uint8_t lo = inb(port);
    uint8_t hi = inb(static_cast<uint16_t>(port + 1));
    return static_cast<uint16_t>(lo | hi << 8);
}

void Machine::outw(uint16_t port, uint16_t value) {
    outb(port, static_cast<uint8_t>(value));
    outb(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

// Unlike a port read, this does not call entry(), so neither device time nor interrupts move on.
// Memory nobody claims reads as 0.
uint8_t Machine::readVideo(uint16_t offset) {
    uint8_t v = 0;
    for (Device* d : devices_) {
        if (d->videoRead(offset, v)) return v;
    }
    return 0;
}

void Machine::writeVideo(uint16_t offset, uint8_t value) {
    for (Device* d : devices_) {
        if (d->videoWrite(offset, value)) return;
    }
}

// The first device that accepts the mode ends the search; false means that none did.
bool Machine::offerVideoMode(int mode) {
    for (Device* d : devices_) {
        if (d->setVideoMode(mode)) return true;
    }
    return false;
}

// --- free-space hook ---

void Machine::setDiskFreeForTest(char drive, uint64_t freeBytes, uint32_t clusterBytes) {
    const char up = upperDos(std::string(1, drive))[0];
    if (up < 'A' || up > 'Z') return;
    // Cluster sizes are cut to whole 512-byte sectors, at least one: 1000 becomes 512, 0 becomes
    // 512, 4096 stays.
    diskFree_[static_cast<size_t>(up - 'A')] = DiskFreeOverride{freeBytes, std::max<uint32_t>(clusterBytes / 512, 1) * 512};
}

std::optional<Machine::DiskFreeOverride> Machine::diskFreeOverride(char drive) const {
    const char up = upperDos(std::string(1, drive))[0];
    if (up < 'A' || up > 'Z') return std::nullopt;
    return diskFree_[static_cast<size_t>(up - 'A')];
}

// --- critical-error injection ---

void Machine::injectCriticalError(char drive, uint8_t errorCode, int count) {
    // Drive and device errors share one list. A drive's entry has its letter and no device name; a
    // device's has drive 0 and the name.
    injected_.push_back({upperDos(std::string(1, drive))[0], errorCode, count, {}});
}

void Machine::injectDeviceError(std::string_view device, uint8_t errorCode, int count) {
    injected_.push_back({0, errorCode, count, upperDos(device)});
}

std::optional<uint8_t> Machine::takeInjectedDeviceError(std::string_view device) {
    const std::string name = upperDos(device);
    for (auto it = injected_.begin(); it != injected_.end(); ++it) {
        if (it->drive != 0 || it->device != name) continue;
        uint8_t code = it->code;
        // Counted down before the test, so a count of 3 fails three operations and a count of 0
        // still fails one. The code was copied out first because erase destroys the entry.
        if (--it->count <= 0) injected_.erase(it);
        return code;
    }
    return std::nullopt;
}

std::optional<uint8_t> Machine::takeInjectedError(char drive) {
    for (auto it = injected_.begin(); it != injected_.end(); ++it) {
        // `drive` is compared as it stands with a letter stored in upper case, so callers must
        // pass a capital. The oldest matching entry is used up first.
        if (it->drive == 0 || it->drive != drive) continue;
        uint8_t code = it->code;
        if (--it->count <= 0) injected_.erase(it);
        return code;
    }
    return std::nullopt;
}

}  // namespace dos
