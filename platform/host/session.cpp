// The session: which back end runs, the state every back end shares
// (keyboard modifiers, mouse, audio source), and running a program.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/host/host.h"

#include "platform/crt/crt.h"
#include "platform/host/host_internal.h"
#include "platform/host/player.h"

namespace host {
namespace {

// Input as of the last event delivered, not the last one received. Left and right keys are kept
// apart so that releasing one Shift while the other is held leaves ModShift set.
struct InputState {
    int mouseX = 0, mouseY = 0, buttons = 0;
    bool lshift = false, rshift = false, lctrl = false, rctrl = false, lalt = false, ralt = false;
    bool caps = false, num = false;

    uint16_t mods() const {
        uint16_t m = 0;
        if (lshift || rshift) m |= ModShift;
        if (lctrl || rctrl) m |= ModCtrl;
        if (lalt || ralt) m |= ModAlt;
        if (caps) m |= ModCaps;
        if (num) m |= ModNum;
        return m;
    }
};

// One instance serves the whole process. The rendered audio is kept here and not in the back end,
// so it can still be read after the back end is destroyed.
struct State {
    Session session;
    std::unique_ptr<detail::Backend> backend;
    InputState input;
    AudioRender source;
    std::vector<int16_t> rendered;
};

State& state() {
    static State s;
    return s;
}

// Layers used before any session starts (a unit test of a layer) get a
// headless back end with no script.
detail::Backend& backend() {
    // A created back end stays for later calls, so the clock they read is the same one. Its
    // options are marked headless in the session too, so that session() agrees with what is
    // running.
    State& s = state();
    if (!s.backend) {
        s.session.options.headless = true;
        s.backend = detail::makeHeadless(s.session.options, "", "script");
    }
    return *s.backend;
}

void resetAll(const Options& options) {
    State& s = state();
    // The old back end goes first, while the options and input state it ran with are still in
    // place.
    s.backend.reset();
    s.session.options = options;
    s.input = InputState{};
    s.source = nullptr;
    // The last session's audio goes, its memory with it: a long run's would
    // otherwise stay with the process.
    std::vector<int16_t>().swap(s.rendered);
    Screen& scr = screen();
    scr = Screen{};
    scr.setPixels(640, 480);
    // --seed takes the clock's place for every session, a test's too.
    crt::setStartSeed(options.seed.has_value(), options.seed.value_or(0));
}

// An empty file succeeds with an empty string; false means that it couldn't be opened or that
// reading broke off.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return !in.bad();
}

}  // namespace

namespace detail {

// The state is changed first and e.mods taken from the result: the press of Shift already carries
// ModShift, and the release of the last Shift no longer does. Back ends call this once for each
// event as they deliver it; a second call would flip a lock key back.
void noteEvent(Event& e) {
    InputState& in = state().input;
    const bool down = e.type == EventType::KeyDown;
    switch (e.type) {
        case EventType::KeyDown:
        case EventType::KeyUp:
            switch (e.scancode) {
                case 0x2A: in.lshift = down; break;
                case 0x36: in.rshift = down; break;
                case 0x1D: in.lctrl = down; break;
                case 0x11D: in.rctrl = down; break;
                case 0x38: in.lalt = down; break;
                case 0x138: in.ralt = down; break;
                // Locks flip on the press and ignore the release, so press, release, press,
                // release gives on, on, off, off.
                case 0x3A: in.caps = down ? !in.caps : in.caps; break;
                case 0x45: in.num = down ? !in.num : in.num; break;
                default: break;
            }
            break;
        case EventType::MouseMove:
            in.mouseX = e.x;
            in.mouseY = e.y;
            break;
        case EventType::MouseDown:
        case EventType::MouseUp: {
            in.mouseX = e.x;
            in.mouseY = e.y;
            // Bits are 1 for left, 2 for right and 4 for middle. Left and middle held give 5, and
            // releasing the left one leaves 4. Any other button gives 0 and changes nothing.
            const int bit = e.button == ButtonLeft ? 1 : e.button == ButtonRight ? 2 : e.button == ButtonMiddle ? 4 : 0;
            if (e.type == EventType::MouseDown) in.buttons |= bit;
            else in.buttons &= ~bit;
            break;
        }
        case EventType::Quit:
        case EventType::FocusOut:
        case EventType::FocusIn: break;
    }
    e.mods = in.mods();
}

void resetInput() { state().input = InputState{}; }

// Sets the starting point for the lock keys, which noteEvent can only flip.
void setLocks(bool caps, bool num) {
    state().input.caps = caps;
    state().input.num = num;
}

const AudioRender& audioSource() { return state().source; }
std::vector<int16_t>& renderedAudioBuffer() { return state().rendered; }

}  // namespace detail

// These calls go through backend(), so the first of them made without a session creates the
// headless one.
uint64_t nowUs() { return backend().now(); }
void waitUntil(uint64_t untilUs) { backend().waitUntil(untilUs); }
uint64_t sleepsForTest() { return backend().sleeps; }
bool pollEvent(Event& e) { return backend().poll(e); }
void present() { backend().present(); }
void pumpAudio() { backend().pumpAudio(); }
int audioRate() { return backend().audioRate(); }

void mouseState(int& x, int& y, int& buttons) {
    const InputState& in = state().input;
    x = in.mouseX;
    y = in.mouseY;
    buttons = in.buttons;
}

void warpMouse(int x, int y) {
    // Stored before the back end is asked, so mouseState gives the new place at once, even if the
    // back end leaves the real pointer alone.
    state().input.mouseX = x;
    state().input.mouseY = y;
    backend().warpMouse(x, y);
}

uint16_t modState() { return state().input.mods(); }

void setAudioSource(AudioRender render) { state().source = std::move(render); }
const std::vector<int16_t>& renderedAudio() { return state().rendered; }

Session& session() { return state().session; }

// Leaves by exception, so destructors run on the way out to runProgram, which turns it into the
// exit code. Code between must not swallow ProgramExit.
void exitProgram(int code) { throw ProgramExit{code}; }

void startHeadlessForTest(const Options& options) {
    std::string script;
    if (!options.scriptFile.empty() && !readFile(options.scriptFile, script))
        throw std::runtime_error("cannot read the script " + options.scriptFile);
    startHeadlessForTest(options, script);
}

void startHeadlessForTest(const Options& options, const std::string& scriptText) {
    startHeadlessForTest(options, PlayerOptions{}, scriptText);
}

void startHeadlessForTest(const Options& options, const PlayerOptions& player, const std::string& scriptText) {
    Options o = options;
    o.headless = true;
    // Fills in only a setting that was left unset; a test that sets false keeps it and gets no
    // stored audio.
    if (!o.keepAudio) o.keepAudio = true;  // tests measure what was rendered
    resetAll(o);
    state().backend = detail::makeHeadless(o, scriptText, o.scriptFile.empty() ? "script" : o.scriptFile, player);
}

void endSessionForTest() {
    State& s = state();
    // Finished before it is destroyed. The rendered audio isn't cleared here, so a test can still
    // measure it until the next session starts.
    if (s.backend) s.backend->finish();
    s.backend.reset();
    s.source = nullptr;
}

// Returns 2 for bad options or a bad script and 1 when the user directory or the window can't be
// had. Otherwise the result is the program's own code, from its return or from exitProgram.
int runProgram(int argc, char** argv, const std::function<int(const std::vector<std::string>&)>& main) {
    Options options;
    PlayerOptions player;
    std::string error;
    const std::string self = argc > 0 && argv[0] ? std::filesystem::path(argv[0]).filename().string() : "program";
    if (!takePlayerOptions(argc, argv, player, error) || !parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "%s: %s\n", self.c_str(), error.c_str());
        return 2;
    }
    if ((player.monkey || player.hangSeconds) && !options.headless) {
        std::fprintf(stderr, "%s: --monkey and --hang-s need --headless\n", self.c_str());
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(options.userDir, ec);
    // An existing directory is no error to create_directories, so later runs pass. The second
    // check makes sure that the path really is a directory.
    if (ec || !std::filesystem::is_directory(options.userDir)) {
        std::fprintf(stderr, "%s: cannot use %s as the user directory\n", self.c_str(), options.userDir.c_str());
        return 1;
    }
    // Must come before the back end is made: it drops any earlier one and sets up the screen that
    // a window takes its first size from.
    resetAll(options);
    State& s = state();
    if (options.headless) {
        std::string script;
        if (!options.scriptFile.empty() && !readFile(options.scriptFile, script)) {
            std::fprintf(stderr, "%s: cannot read the script %s\n", self.c_str(), options.scriptFile.c_str());
            return 2;
        }
        try {
            // A runtime_error from here is reported as a usage error, with code 2, before the
            // program has started.
            s.backend = detail::makeHeadless(options, script, options.scriptFile, player);
        } catch (const std::runtime_error& e) {
            std::fprintf(stderr, "%s: %s\n", self.c_str(), e.what());
            return 2;
        }
    } else {
        s.backend = detail::makeSdl(options, error);
        if (!s.backend) {
            std::fprintf(stderr, "%s: cannot open a window: %s (--headless runs without one)\n", self.c_str(),
                         error.c_str());
            return 1;
        }
    }
    int code = 0;
    try {
        code = main(options.args);
    } catch (const ProgramExit& e) {
        code = e.code;
    }
    try {
        // A failed finish turns success into 1 but never hides the program's own code: 0 becomes
        // 1, 3 stays 3.
        if (!s.backend->finish() && code == 0) code = 1;
    } catch (const ProgramExit&) {
        // Ending already; nothing more to wait for.
    }
    s.backend.reset();
    // The source belongs to the program that just ended, so a later session must not call it.
    s.source = nullptr;
    return code;
}

}  // namespace host
