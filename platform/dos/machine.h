// Our DOS machine: the one object that stands in for the PC a DOS program of
// the system runs on.
//
// How the core fits together
// --------------------------
// * `dos::Machine` is the machine of one program session (and of the children
//   it runs through exec). `dos::machine()` is the current one; the program
//   runner (runner.h) makes it, tests may make their own with `Machine::Scope`.
// * Interrupt vectors: 256 entries, each a C++ callable
//   `void(InterruptCall&)`. `getVector`/`setVector` are int 21h 35h/25h; a
//   program that hooks a vector keeps the old callable and may chain to it.
//   `InterruptCall` carries what the few vectors with arguments need (the
//   critical-error code, drive and the answer of int 24h); hardware interrupts
//   and break vectors ignore it. No register file.
// * Entry points: every DOS or BIOS service, every port access and every
//   idle wait calls `Machine::entry()`. It takes input from the host (key
//   events become port 60h bytes and IRQ 1 = int 09h), advances every
//   registered device to the clock, and runs the interrupts that became due
//   (`raise`) in order. Interrupt handlers run there and only there, on the
//   program's thread; an entry reached from inside a handler does not nest.
// * Devices (`dos::Device`): register with `addDevice`. The machine calls
//   `advance(nowUs)` at every entry, stepping through the times the devices
//   name with `nextDueUs()` so that a timer firing 18.2 times a second raises
//   each of its interrupts at its own time even when the program was away
//   for a while. Port reads and writes (`inb`/`outb`) go to the first device
//   whose `portRead`/`portWrite` takes the port; a port nobody takes reads
//   0FFh. A device that drives a video mode takes `setVideoMode` (BIOS int 10h
//   00h); text modes 2, 3 and 7 belong to the core (video.h).
// * Idle: `waitUntil(us)` sleeps in the host until `us`, the next device event
//   or input, whichever comes first; poll loops of programs go through it (the
//   BIOS keyboard's blocking read does).
//
// * Sound devices: the machine owns the speaker (timer channel 2 and port
//   61h, speaker.h), the FM chip (388h/389h, fm.h), the MPU-401 (330h/331h,
//   mpu401.h) and the Tandy sound chip (C0h, tandy.h) unless its
//   configuration leaves them out; they join the platform's mixer when they
//   first make a sound. They are registered before the program's own
//   devices, so their ports are theirs.
//
// Files of the core: machine (this), system (int 21h 30h, 33h, 36h), paths (DOS names onto host directories),
// files and dirs (int 21h file and directory services), critical (int 24h and
// the test hook that injects a disk error), keyboard (int 16h and the default
// int 09h), video (int 10h text), exec (program registry, exec, exit), crt (the
// C runtime helpers: text-mode files, rand), conio (the text console) and
// runner (runs a DOS program of ours on the host).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dos/paths.h"
#include "platform/host/host.h"

namespace dos {

// The critical-error handler's answer (int 24h AL).
enum class CriticalAnswer : uint8_t { Ignore = 0, Retry = 1, Abort = 2, Fail = 3 };

// What an interrupt handler is called with.
struct InterruptCall {
    uint8_t number = 0;
    // int 24h: the low byte of the error code (0 write protect, 2 not ready,
    // ...), the drive letter, and whether the failed operation wrote; for a
    // character device (a printer port), `characterDevice` is set (bit 7 of
    // AH) and `device` names it ("LPT1"), the drive then meaning nothing.
    uint8_t errorCode = 0;
    char drive = 0;
    bool writing = false;
    bool characterDevice = false;
    std::string device;
    CriticalAnswer answer = CriticalAnswer::Fail;  // set by an int 24h handler
};

using InterruptHandler = std::function<void(InterruptCall&)>;

// A piece of hardware the machine drives: timer, VGA, mouse, FM chip...
class Device {
public:
    virtual ~Device() = default;
    // Brings the device's state up to `nowUs`; it may `raise` interrupts.
    virtual void advance(uint64_t nowUs) { (void)nowUs; }
    // The next time the device wants `advance` called, if any.
    virtual std::optional<uint64_t> nextDueUs() const { return std::nullopt; }
    // Port access: return true when the port is the device's.
    virtual bool portRead(uint16_t port, uint8_t& value) { (void)port; (void)value; return false; }
    virtual bool portWrite(uint16_t port, uint8_t value) { (void)port; (void)value; return false; }
    // BIOS int 10h 00h for a mode the device drives (for example 13h).
    virtual bool setVideoMode(int mode) { (void)mode; return false; }
    // Video memory at A000h of the graphics mode the device drives (the
    // BIOS's text output in that mode): true when the byte is the device's.
    virtual bool videoRead(uint16_t offset, uint8_t& value) { (void)offset; (void)value; return false; }
    virtual bool videoWrite(uint16_t offset, uint8_t value) { (void)offset; (void)value; return false; }
    // Every host input event, as the machine takes it (mouse drivers).
    virtual void hostEvent(const host::Event& e) { (void)e; }
    // Called when the program ends (restore what the device changed).
    virtual void reset() {}
};

struct FileTable;  // files.cpp
class DosMemory;   // dosmem.h
class Xms;         // xms.h
class Ems;         // ems.h
class SpeakerDevice;  // speaker.h
class FmDevice;       // fm.h
class Mpu401Device;   // mpu401.h
class TandyDevice;    // tandy.h
struct KeyboardState;  // keyboard.cpp
class Machine;

// Where the machine's drives come from.
struct MachineConfig {
    std::string userDir;  // C: writes and first reads
    std::string dataDir;  // C: reads after the user directory
    std::vector<std::pair<char, std::string>> drives;  // more mounts, read only...
    std::string writableDrives;  // ...but for these letters (a floppy the program saves to)
    std::string cwd;      // "L:\PATH", empty for C:\ (checked by Machine::start)
    std::string programName = "PROGRAM";  // argument 0 is C:\NAME.EXE
    uint32_t dosKb = 576;    // free conventional memory for the program's blocks
    uint32_t xmsKb = 1024;   // extended memory; 0: no XMS driver
    uint32_t emsKb = 1024;   // expanded memory; 0: no EMS driver
    int64_t startTime = kFixedStartTime;  // the time of day at clock 0, seconds since 1970 (UTC)
    // The sound devices fitted; a test machine may lack any of them.
    bool speaker = true;
    bool fm = true;
    bool mpu401 = true;
    bool tandy = true;
    // A headless run's clock starts here, so times and dates are the same every run.
    static constexpr int64_t kFixedStartTime = 810216000;  // 4 September 1995, 12:00
};

class Machine {
public:
    explicit Machine(const MachineConfig& config);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Makes this the current machine for the life of the scope.
    class Scope {
    public:
        explicit Scope(Machine& m);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    private:
        Machine* previous_;
    };

    // Checks the configuration (mounts exist, the start directory exists).
    // Returns an empty string or the message for the user.
    std::string start();

    const MachineConfig& config() const { return config_; }
    Drives& drives() { return drives_; }

    // --- interrupt vectors ---
    InterruptHandler getVector(uint8_t n) const;
    void setVector(uint8_t n, InterruptHandler handler);
    // Runs vector n now (a software interrupt: int n).
    void callInterrupt(InterruptCall& call);
    void callInterrupt(uint8_t n);
    // Queues hardware interrupt vector n; it runs at the next entry point
    // (at once when raised from inside `advance` at an entry point).
    void raise(uint8_t n);

    // --- entry point, clock and idle ---
    void entry();
    // The entry point of an int 21h service: also runs int 23h for a break
    // typed since the last one while break checking is on (system.h).
    void dosEntry();
    uint64_t nowUs() const;
    // Sleeps until `untilUs` or input, whichever comes first; device events
    // on the way run their interrupts and sleep on.
    void waitUntil(uint64_t untilUs);
    // Waits, with no time limit, for the next input or device event.
    void idle();

    // --- devices and ports ---
    void addDevice(Device* device);
    void removeDevice(Device* device);
    uint8_t inb(uint16_t port);
    void outb(uint16_t port, uint8_t value);
    uint16_t inw(uint16_t port);
    void outw(uint16_t port, uint16_t value);
    // Offers a video mode to the devices; false when none drives it.
    bool offerVideoMode(int mode);
    // A byte of graphics video memory through the device that drives the
    // mode (reads 0, writes nothing without one).
    uint8_t readVideo(uint16_t offset);
    void writeVideo(uint16_t offset, uint8_t value);

    // --- state of the services (owned here, used by their files) ---
    FileTable& files() { return *files_; }
    KeyboardState& keyboard() { return *keyboard_; }
    DosMemory& dosMemory() { return *dosMemory_; }
    Xms& xms() { return *xms_; }
    Ems& ems() { return *ems_; }
    // The sound devices; null when the machine has none.
    SpeakerDevice* speaker() { return speaker_.get(); }
    FmDevice* fm() { return fm_.get(); }
    Mpu401Device* mpu401() { return mpu401_.get(); }
    TandyDevice* tandy() { return tandy_.get(); }
    // Seconds since 1970 now, on the machine's clock.
    int64_t timeOfDay() const;

    // The critical-error test hook: the next `count` disk operations on
    // `drive` fail with `errorCode` (0 write protect, 2 not ready...), each
    // calling int 24h first.
    void injectCriticalError(char drive, uint8_t errorCode, int count = 1);
    // Takes one injected error for the drive, if any (critical.cpp).
    std::optional<uint8_t> takeInjectedError(char drive);
    // The same for a character device ("LPT1"): its next `count` writes
    // fail with `errorCode` (9 out of paper, 0x0A write fault...).
    void injectDeviceError(std::string_view device, uint8_t errorCode, int count = 1);
    std::optional<uint8_t> takeInjectedDeviceError(std::string_view device);

    // The free-space test hook: int 21h 36h reports `freeBytes` (rounded
    // down to whole clusters of `clusterBytes`, a multiple of 512) for the
    // drive instead of the host's free space.
    void setDiskFreeForTest(char drive, uint64_t freeBytes, uint32_t clusterBytes = 8192);
    struct DiskFreeOverride {
        uint64_t freeBytes;
        uint32_t clusterBytes;
    };
    std::optional<DiskFreeOverride> diskFreeOverride(char drive) const;

    // Exec depth: 0 for the program the runner started.
    // Closing the window (see dos::setCloseHandler): the handler of the
    // program at `depth`, and whether a close waits for the program's answer.
    void setCloseHandler(std::function<void()> onClose, int depth);
    void closeAnswered() { closing_ = false; }
    // A key event as the keyboard gives it (dos::pressKeys).
    void takeKeyEvent(const host::Event& e) { takeEvent(e); }
    int closeHandlerDepth() const { return closeHandler_ ? closeDepth_ : -1; }

    int execDepth() const { return execDepth_; }
    void setExecDepth(int depth) { execDepth_ = depth; }

    // The C runtime's exit routines (crt.h), with the exec depth of the
    // program that registered each.
    std::vector<std::pair<int, void (*)()>> exitRoutines;

    // The C runtime's far heap (crt.h): its size when a test set it, the
    // program's image, the bytes in use in whole paragraphs, and each block
    // with the bytes asked for.
    struct FarHeap {
        std::optional<uint32_t> size;
        uint32_t imageBytes = 64 * 1024;
        uint32_t used = 0;
        struct Block {
            std::unique_ptr<uint8_t[]> bytes;
            size_t size = 0;
        };
        std::unordered_map<const void*, Block> blocks;
    } farHeap;

    // Set by int 1Bh's default handler; DOS looks at it on console input.
    bool breakPending = false;
    // int 21h 33h: break checking at every int 21h service.
    bool breakChecking = false;

    // The BIOS video data: mode, cursor shape and position (page 0). The
    // cursor may sit off screen (row 25), which hides it.
    struct BiosVideo {
        int mode = 3;
        uint16_t cursorShape = 0x0607;
        int row = 0, col = 0;
    } video;

private:
    void runPending();
    void advanceDevices(uint64_t nowUs);
    void takeEvent(const host::Event& e);
    void waitStep(uint64_t untilUs);
    void installDefaultVectors();

    MachineConfig config_;
    Drives drives_;
    std::array<InterruptHandler, 256> vectors_{};
    std::deque<uint8_t> pending_;
    std::vector<Device*> devices_;
    std::unique_ptr<FileTable> files_;
    std::unique_ptr<KeyboardState> keyboard_;
    std::unique_ptr<DosMemory> dosMemory_;
    std::unique_ptr<Xms> xms_;
    std::unique_ptr<Ems> ems_;
    std::unique_ptr<SpeakerDevice> speaker_;
    std::unique_ptr<FmDevice> fm_;
    std::unique_ptr<Mpu401Device> mpu401_;
    std::unique_ptr<TandyDevice> tandy_;
    std::array<std::optional<DiskFreeOverride>, 26> diskFree_{};
    struct Injected {
        char drive;  // 0 for a character device
        uint8_t code;
        int count;
        std::string device;
    };
    std::vector<Injected> injected_;
    uint64_t inputEvents_ = 0;  // host input taken so far
    bool inEntry_ = false;
    bool inInterrupt_ = false;
    int execDepth_ = 0;
    std::function<void()> closeHandler_;
    int closeDepth_ = -1;
    bool closing_ = false;
};

// The current machine (the program's); aborts when there is none.
Machine& machine();
bool hasMachine();

}  // namespace dos
