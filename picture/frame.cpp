// Start-up, the main loop and the routing of events (see frame.h).
#include "picture/frame.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "picture/config.h"
#include "picture/msgbox.h"
#include "picture/resources.h"
#include "picture/screens.h"
#include "picture/sound.h"
#include "platform/dos/crt.h"
#include "platform/dos/exec.h"
#include "platform/dos/files.h"
#include "platform/dos/keyboard.h"
#include "platform/dos/machine.h"
#include "platform/dos/system.h"
#include "platform/kits/graphics/graphics.h"

namespace picture {

namespace gx = kits::graphics;

namespace {

// Starts the program, runs its main loop and puts the machine back at exit. Start-up saves the
// directories, the break setting and the keyboard vector in one shared state record, and the exit
// handler restores them from there. Each pass of the loop runs the jobs and then takes at most one
// event, which goes to the current screen's callbacks according to the key mode, the mouse mode or
// the mode of the control job. What the callbacks answer is posted back as input.
constexpr size_t kConfigNameChars = 80;
constexpr int32_t kMemoryNeeded = 327000;

struct FrameState {
    int16_t pointerV = 0, pointerH = 0;
    // 0 means that SetUpDisplay detects the adapter itself.
    int forcedType = 0;
    Rect redraw;
    // At -1 pSeqKey and Seqmouse drop their input, so nothing is routed until a mode is set
    // through the accessors.
    int keyMode = -1, mouseMode = -1;
    bool savedBreak = false;
    dos::InterruptHandler savedKeyboard;
    bool keyboardHooked = false;
    // Drives count from 0 for A, so 2 is drive C.
    int startDrive = 2, programDrive = 2;
    std::string startDir, programDriveDir;
    bool dirsSaved = false;
};

FrameState& fs() {
    static FrameState s;
    return s;
}

// Swallows Ctrl-C, Ctrl-Break and Ctrl-S before the saved handler can see them. Key releases carry
// the high bit in their scan code, so they do not match and pass on.
void keyboardHook(dos::InterruptCall& call) {
    dos::Machine& m = dos::machine();
    const uint8_t scan = m.inb(0x60);
    if ((dos::bios::shiftFlags() & dos::kShiftCtrl) && (scan == 0x2E || scan == 0x46 || scan == 0x1F)) {
        const uint8_t old = m.inb(0x61);
        // The saved handler is skipped here, so its hardware duties fall to this code: pulsing the
        // top bit of port 61h acknowledges the key, and 20h to port 20h ends the interrupt.
        // Without them no further keys would arrive.
        m.outb(0x61, old | 0x80);
        m.outb(0x61, old);
        m.outb(0x20, 0x20);
        return;
    }
    if (fs().savedKeyboard) fs().savedKeyboard(call);
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void checkMemory() {
    // The shortage is in whole KBytes, rounded toward zero. With 300000 bytes free it is 27000 /
    // 1024 = 26 and the program stops; with 326000 free it is 0 and start-up goes on.
    const int32_t shortage = (kMemoryNeeded - static_cast<int32_t>(FarHeapFree())) / 1024;
    if (shortage <= 0) return;
    char line[80];
    PrintText("\n\nNot enough free memory.\n\n");
    std::snprintf(line, sizeof line, "Your computer needs approximately %lu KBytes of additional\n",
                  static_cast<unsigned long>(shortage));
    PrintText(line);
    PrintText("free RAM to run Glimmerpod.  Please remove unneeded \n");
    PrintText("Terminate-and-Stay-Resident (TSR) programs or device\n");
    PrintText("drivers from your AUTOEXEC.BAT and CONFIG.SYS files to\n");
    PrintText("gain the necessary RAM.\n\n");
    dos::exitProgram(1);
}

void openResourceFiles() {
    for (int file = 0; file < 2; ++file) {
        const char* name = file == 0 ? "main.res" : "mcga.res";
        if (!resinit(file, name)) {
            char line[80];
            std::snprintf(line, sizeof line, "\nCannot read the resource file %s.\n", name);
            PrintText(line);
            dos::exitProgram(1);
        }
    }
    // Applies only when the command line named no configuration, so ScanCommandLine has to run
    // first.
    if (ConfigName().empty()) ConfigName() = "glimmrpd.cfg";
}

}  // namespace

int16_t& LastPointerV() { return fs().pointerV; }
int16_t& LastPointerH() { return fs().pointerH; }
Rect& RedrawRect() { return fs().redraw; }
int ForcedDisplayType() { return fs().forcedType; }
int& KeyDispatchMode() { return fs().keyMode; }
int& MouseDispatchMode() { return fs().mouseMode; }

void ScanCommandLine(const std::vector<std::string>& args) {
    FrameState& s = fs();
    // Every later file name is relative to the program's directory.
    if (dos::dosVersion().major >= 3) {
        s.startDrive = dos::currentDrive();
        dos::Result<std::string> dir = dos::currentDir(0);
        s.startDir = dir ? *dir : "";
        const std::string self = args.empty() ? "" : args[0];
        std::string folder = "\\";
        int drive = s.startDrive;
        if (self.size() >= 2 && self[1] == ':') drive = std::toupper(static_cast<unsigned char>(self[0])) - 'A';
        const size_t slash = self.find_last_of('\\');
        // The folder is what stands between the drive prefix and the last backslash.
        // C:\GAMES\GL.EXE gives \GAMES; C:\GL.EXE gives an empty folder, which becomes the root in
        // the changeDir call below.
        if (slash != std::string::npos) folder = self.substr(self[1] == ':' ? 2 : 0, slash - (self[1] == ':' ? 2 : 0));
        dos::setDrive(drive);
        s.programDrive = dos::currentDrive();
        // DOS keeps a current directory for each drive, so the program drive's own one is saved as
        // well, before the change below overwrites it.
        dos::Result<std::string> pdir = dos::currentDir(0);
        s.programDriveDir = pdir ? *pdir : "";
        s.dirsSaved = true;
        if (folder.size() > 1 && folder.back() == '\\') folder.pop_back();
        dos::changeDir(folder.empty() ? "\\" : folder);
    }
    s.savedBreak = dos::breakChecking();
    dos::setBreakChecking(false);
    dos::Machine& m = dos::machine();
    // The old vector is stored before the hook goes in, because the hook passes ordinary keys on
    // to it.
    s.savedKeyboard = m.getVector(0x09);
    m.setVector(0x09, keyboardHook);
    s.keyboardHooked = true;
    gx::setAllocator({mymalloc, myfree, FarHeapFree});
    dos::crt::atexit(ExitHandler);
    ConfigName().clear();
    for (size_t i = 1; i < args.size(); ++i) {
        std::string a = args[i];
        for (char& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (a == "vga") {
            s.forcedType = gx::kDisplayVga256;
            continue;
        }
        std::string name = upper(a);
        const size_t dot = name.find('.');
        // An extension given by the user is replaced: game.old becomes GAME.CFG. If several names
        // are given, the last one counts.
        if (dot != std::string::npos) name.erase(dot);
        name += ".CFG";
        // The name and its end must fit the 80 characters the program keeps.
        if (name.size() + 1 > kConfigNameChars) {
            PrintText("\nThe configuration file name is too long.\n");
            dos::exitProgram(1);
        }
        ConfigName() = name;
    }
}

int SetUpDisplay() {
    int type = fs().forcedType;
    const bool detected = type == 0;
    if (detected) {
        const gx::VideoInfo info = gx::videoInfo();
        auto vga = [](int adapter, int monitor) { return (adapter == 4 || adapter == 5) && monitor >= 5; };
        if (vga(info.adapter1, info.monitor1) || vga(info.adapter2, info.monitor2)) {
            type = gx::kDisplayVga256;
        } else {
            // Builds a type number only to name the display in the message: adapter 5 with monitor
            // 4 gives 6, shown as VGA Mono.
            type = std::max(info.adapter1, info.adapter2) + (std::max(info.monitor1, info.monitor2) == 4 ? 1 : 0);
        }
    }
    if (type != gx::kDisplayVga256) {
        PrintText("\nThis product requires MCGA or VGA color graphics capability.\n");
        if (detected) {
            const char* name = type == 0 ? "none." : type == 1 ? "MDA" : type == 2 ? "CGA" : type == 3 ? "EGA"
                             : type == 6 ? "VGA Mono" : type >= 128 ? "Hercules" : "";
            char line[64];
            std::snprintf(line, sizeof line, "\nDetected display: %s.\n\n", name);
            PrintText(line);
        }
        dos::exitProgram(1);
    }
    int rc = gx::displayInfo(type);
    if (rc == gx::kOk) rc = gx::selectDisplay(type);
    if (rc != gx::kOk) {
        char line[64];
        std::snprintf(line, sizeof line, "Unable to set the display type: %d\n", type);
        PrintText(line);
        // The failure is returned instead of ending here, so that GrafOpen can show it once the
        // critical error handler is hooked.
        return rc;
    }
    if (gx::setMode(1) == gx::kOk) gx::clearDisplay();
    gx::setViewPort(0, 0, 319, 199);
    gx::displayPage(0);
    SetBasePalette(loadres(kPALT, 1000));
    purgres(kPALT, 1000);
    return 0;
}

// The order matters: the far heap must be running before its free space is measured, and the
// command line moves to the program's directory before the resource files are opened by bare name.
void GrafOpen(const std::vector<std::string>& args) {
    gx::beginTimer(0);
    StartFarHeap();
    checkMemory();
    dos::crt::atexit(ShutDown);
    ScanCommandLine(args);
    openResourceFiles();
    const int rc = SetUpDisplay();
    HookCriticalError();
    if (rc != 0) ErrorBox(rc, "GrafOpen");
    gx::mouseInit();
    gx::setMouseStyle(0, 255);
    gx::mouseShow();
    gx::mouseTrack(true);
    gx::setEventMask(0x8000 + 0x0A);
    int x = 0, y = 0;
    gx::mousePosition(x, y);
    // Seeds the last pointer position, which a redraw event reports in place of its own
    // coordinates, even before any other input.
    fs().pointerH = static_cast<int16_t>(x);
    fs().pointerV = static_cast<int16_t>(y);
    ReadConfiguration();
    StartSound();
    dos::crt::srand(static_cast<uint32_t>(dos::machine().timeOfDay()));
    LoadPanelImages();
}

void ExitHandler() {
    FrameState& s = fs();
    gx::setMode(0);
    SendSoundCommand(0);
    RemoveDriver();
    UnhookCriticalError();
    dos::setBreakChecking(s.savedBreak);
    // The flags here and below are cleared after use, so a second call does not restore the vector
    // or the directories again.
    if (s.keyboardHooked) {
        dos::machine().setVector(0x09, s.savedKeyboard);
        s.keyboardHooked = false;
    }
    if (s.dirsSaved) {
        // The program drive is still the current one, so its directory goes back first, then the
        // starting drive and its directory. If both are the same drive, the last call decides and
        // leaves the starting directory.
        dos::changeDir("\\" + s.programDriveDir);
        dos::setDrive(s.startDrive);
        dos::changeDir("\\" + s.startDir);
        s.dirsSaved = false;
    }
    // Clearing the two low bits of port 61h silences the PC speaker.
    dos::machine().outb(0x61, static_cast<uint8_t>(dos::machine().inb(0x61) & ~3));
}

void ShutDown() {
    FreePanelImages();
    FreeConfiguration();
    gx::setEventMask(0);
    gx::mouseStop();
}

// Without waiting, an empty queue returns false and leaves the output untouched. Otherwise the
// kit's event is translated into the program's own type numbers and key codes, and the pointer
// position is remembered.
bool GetEvent(bool wait, InputEvent& out) {
    gx::Event e;
    if (wait) gx::waitEvent(e);
    else if (!gx::getEvent(e)) return false;
    out = InputEvent{};
    switch (e.kind) {
    case gx::kEventKey: out.type = 3; break;
    case 0: out.type = 0; break;
    case gx::kEventLeft: out.type = 1; break;
    case gx::kEventRight: out.type = 14; break;
    default: out.type = static_cast<int16_t>(e.kind); break;
    }
    int x = e.x, y = e.y;
    if (e.kind == gx::kEventKey) {
        int code = 0;
        // Keys without a character get 0x4000 plus their scan code: the up arrow, scan 0x48,
        // becomes 0x4048.
        if (e.ascii == 0 || e.ascii == 0xE0) code = 0x4000 + e.scan;
        // With Shift held, keypad arrows can arrive as digits. They are given the codes of shifted
        // arrows, so 8 yields 0x4148, the same as 0x4048 + 0x100. Plain characters stay as they
        // are.
        if (e.shift & 3) {
            switch (e.ascii) {
            case '2': code = 0x4150; break;
            case '4': code = 0x414B; break;
            case '6': code = 0x414D; break;
            case '8': code = 0x4148; break;
            default: if (code) code += 0x100; break;
            }
        }
        // The character is sign-extended, so codes from 0x80 up turn negative: 0xE9 becomes -23.
        if (!code) code = static_cast<int8_t>(e.ascii);
        out.code = static_cast<int16_t>(code);
        // The kit's key events, and its pointer position, already name the
        // point of the pointer's hot spot: a key clicks there as it stands,
        // without a correction by the shape's hot spot.
        gx::mousePosition(x, y);
    }
    out.time = GetTicks();
    if (e.kind != gx::kEventRedraw) {
        out.v = static_cast<int16_t>(y);
        out.h = static_cast<int16_t>(x);
        fs().pointerV = out.v;
        fs().pointerH = out.h;
    } else {
        out.v = fs().pointerV;
        out.h = fs().pointerH;
    }
    out.shift = static_cast<int16_t>(e.shift);
    return true;
}

void MainLoopPass() {
    pTickJobs();
    InputEvent e;
    if (!GetEvent(false, e)) {
        // Nothing to do until the next interrupt or input.
        dos::machine().idle();
        return;
    }
    switch (e.type) {
    case 1: case 2: case 14: case 15: Seqmouse(e); break;
    case 3: OnKeyEvent(e); break;
    case 6:
        OnRedrawEvent();
        // Cleared only after the handler has run, since the handler can read the gathered area
        // through RedrawRect.
        fs().redraw = Rect{};
        break;
    default: break;
    }
}

void MainLoop() {
    for (;;) MainLoopPass();
}

void OnKeyEvent(InputEvent& e) {
    const int mode = GetJobMode(kMcpId);
    // Alt-X leaves the program only in these modes of the control job; in others it is routed like
    // any other key.
    if ((mode == 1 || mode == 4 || mode == 5) && e.code == kKeyAltX) dos::exitProgram(0);
    pSeqKey(e.code);
}

void pSeqKey(int16_t code) {
    switch (fs().keyMode) {
    case -1: return;
    case 1: case 4: case 5:
        if (Callbacks().e) {
            // The callback receives the code by address and may change it, or set it to 0 to keep
            // the key from being posted.
            Callbacks().e(&code);
            if (code) PostInput(code);
        }
        return;
    default: ErrorBox(-5000, "pSeqKey"); return;
    }
}

void Seqmouse(InputEvent& e) {
    switch (fs().mouseMode) {
    // Mode 4 ignores the mouse although pSeqKey still delivers keys in it.
    case -1: case 4: return;
    case 1: case 5:
        if (Callbacks().d) {
            // A result other than 0 is posted as input, just as a key would be.
            const int r = Callbacks().d(e);
            if (r) PostInput(static_cast<int16_t>(r));
        }
        return;
    case 2: case 3: McpRequest(4); return;
    default: ErrorBox(-5000, "Seqmouse"); return;
    }
}

void OnRedrawEvent() {
    const int mode = JobExists(kMcpId) ? GetJobMode(kMcpId) : -1;
    if ((mode == 1 || mode == 5) && Callbacks().f) Callbacks().f();
}

void PostRedraw(const Rect& r) {
    Rect& acc = fs().redraw;
    // Areas posted before the next redraw are merged, but each post queues its own event. After
    // two posts in a row the first event covers both areas and the second finds the rectangle
    // empty.
    acc = acc.empty() ? r : UnionRect(acc, r);
    gx::Event e;
    e.kind = gx::kEventRedraw;
    gx::postEvent(e);
}

void ResetScheduler();
void ResetHotSpots();

void ResetFrame() {
    ResetScheduler();
    ResetHotSpots();
    // This also forgets the saved vector and directories, so it belongs before GrafOpen;
    // afterwards ExitHandler would have nothing to restore.
    fs() = FrameState{};
}

int GlimmrpdMain(const std::vector<std::string>& args) {
    ResetFrame();
    GrafOpen(args);
    pResetJobs();
    pAddJob(kInitialMcpJob);
    // Closing the window presses the program's own way out, Alt-X.
    dos::setCloseHandler([] { dos::pressKeys({0x38, 0x2D}); });
    // The loop has no end of its own; the program leaves through exitProgram, so no value is
    // returned here.
    MainLoop();
}

}  // namespace picture
