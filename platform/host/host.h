// The one place that talks to the real machine: window, input, audio device
// and clock. Two back ends sit behind it: SDL2 (a real window) and headless
// (virtual clock, scripted input, PNG shots, audio into a buffer).
//
// Everything here runs on the program's one thread. The layers above
// (platform/dos, platform/win16, platform/audio) call in at their entry points;
// no program includes this header for anything but `runProgram`.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host {

// ---------------------------------------------------------------------------
// Options the platform takes before the program sees its command line.

struct Options {
    std::string dataDir;     // --data DIR: read-only data directory
    std::string userDir;     // --user DIR: writable directory
    bool headless = false;   // --headless
    std::string scriptFile;  // --script FILE
    std::optional<int64_t> runMs;     // --run-ms N (headless)
    std::optional<uint32_t> seed;     // --seed N
    int scale = 2;                    // --scale N
    std::string audioOut;             // --audio-out FILE (headless)
    // Headless: keep the rendered audio in memory (renderedAudio()). Only
    // --audio-out and tests that measure sound ask for it; otherwise the
    // sound is rendered, so that it plays out as it would, and let go.
    // A test's session keeps it unless it says false.
    std::optional<bool> keepAudio;
    std::vector<std::pair<char, std::string>> drives;  // --drive L=DIR
    std::string writableDrives;  // the letters given as --drive L=DIR,rw
    std::string cwd;                                    // --cwd L:\PATH
    std::optional<uint32_t> dosKb;    // --dos-kb N: DOS programs' free conventional memory
    std::optional<uint32_t> xmsKb;    // --xms-kb N: DOS programs' extended memory (0: no driver)
    std::optional<uint32_t> emsKb;    // --ems-kb N: DOS programs' expanded memory (0: no driver)
    std::vector<std::string> args;    // what is left: argv[0] and the program's own
};

// Splits the platform's options off argv. Returns false with a message on a
// malformed option (a missing value, a number that is not one).
bool parseOptions(int argc, char** argv, Options& out, std::string& error);

// ---------------------------------------------------------------------------
// The screen. The layers draw into it; the back end shows it, converting
// palette indices at present time. Either a pixel screen of palette indices
// or an 80 x 25 text screen of characters and attributes.

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

enum class ScreenMode { Pixels, Text };

struct Screen {
    ScreenMode mode = ScreenMode::Pixels;
    int width = 640;   // pixels (Pixels mode)
    int height = 480;
    std::vector<uint8_t> pixels;       // width * height palette indices
    std::array<Rgb, 256> palette{};    // 8-bit components

    // Text mode: cells are character | attribute << 8, 80 x 25, PC character set.
    static constexpr int kTextCols = 80;
    static constexpr int kTextRows = 25;
    std::vector<uint16_t> cells;
    int cursorRow = 0, cursorCol = 0;
    bool cursorVisible = true;

    void setPixels(int w, int h);  // switch to pixel mode of that size, cleared
    void setText();                // switch to text mode, cleared to 0x0720
};

Screen& screen();

// Shows the screen now (SDL: at the next opportunity; headless: nothing to do,
// shots read the screen when they are taken). Cheap to call every frame.
void present();

// The screen rendered to RGB: pixel mode gives width x height; text mode
// gives the characters drawn with the PC font (640 x 400, 8 x 16 cells).
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows from the top
};
Image renderScreen(const Screen& s);
bool writePng(const std::string& path, const Image& image);
// Reads an 8-bit PNG as RGB (tests compare shots with stored pictures).
bool readPng(const std::string& path, Image& out);
// The text screen as 80 x 25 UTF-8 lines (characters converted from the PC set).
std::string textScreenUtf8(const Screen& s);

// The PC font of the graphics modes: 8 x 8 glyphs, one byte a row, bit 7 the
// leftmost pixel (Debian's Uni2-VGA8 console font; CLASSICS_PC_FONT8 names
// another). Characters the font lacks are boxes, blanks stay blank.
const uint8_t* pcGlyph8(uint8_t c);
bool pcFont8Loaded();

// The PC character set: code point of a character 0-255, and the reverse.
char32_t cp437ToUnicode(uint8_t c);
std::optional<uint8_t> unicodeToCp437(char32_t c);

// ---------------------------------------------------------------------------
// Clock. Microseconds since the program started: real time with a window,
// virtual time headless (it moves only when the program waits).

uint64_t nowUs();
inline uint64_t nowMs() { return nowUs() / 1000; }

// Waits until the clock reaches `untilUs` or input arrives, whichever comes
// first. Headless: advances the virtual clock (to the next scripted event if
// that comes first). This is where a program at rest sleeps.
void waitUntil(uint64_t untilUs);

// ---------------------------------------------------------------------------
// Input. Keys are PC scan codes (set 1); keys with the E0 prefix carry 0x100.

enum Mod : uint16_t {
    ModShift = 1,
    ModCtrl = 2,
    ModAlt = 4,
    ModCaps = 8,
    ModNum = 16,
};

// FocusOut and FocusIn: the window lost or regained the input focus.
enum class EventType { KeyDown, KeyUp, MouseMove, MouseDown, MouseUp, Quit, FocusOut, FocusIn };

enum MouseButton : int { ButtonLeft = 1, ButtonRight = 2, ButtonMiddle = 3 };

struct Event {
    EventType type = EventType::Quit;
    uint16_t scancode = 0;  // keys
    uint16_t mods = 0;      // Mod flags held at the time of the event
    int x = 0, y = 0;       // mouse, in screen pixels (text mode: 8 x 16 cells)
    int button = 0;         // mouse buttons
    uint64_t timeUs = 0;
};

// Takes the next input event that is due, if any. Also pumps the audio.
bool pollEvent(Event& e);
// Mouse position and buttons held (bit 0 left, bit 1 right, bit 2 middle).
void mouseState(int& x, int& y, int& buttons);
// Current modifier flags.
uint16_t modState();
// Moves the host's pointer to (x, y), in screen pixels, as a program that
// sets the mouse position moves the one pointer there is: a window's pointer
// goes there while it is over the window, and the next mouse events (and
// mouseState) start from there. Headless scripts move absolutely, so only
// mouseState changes.
void warpMouse(int x, int y);

// US keyboard layout: the character a scan code gives with the modifiers
// (0 when none), and the scan code and shift state that give a character.
char keyChar(uint16_t scancode, uint16_t mods);
std::optional<std::pair<uint16_t, bool>> charKey(char c);
// Script key names ("Enter", "F1", "a"...) to scan codes.
std::optional<uint16_t> keyByName(const std::string& name);

// ---------------------------------------------------------------------------
// Audio. One source, the platform's mixer, renders interleaved stereo 16-bit
// frames on the program's thread when the host asks (at its entry points);
// the device only plays what was rendered.

using AudioRender = std::function<void(int16_t* stereo, size_t frames)>;
void setAudioSource(AudioRender render);
int audioRate();  // frames a second
// Headless: everything rendered so far (stereo interleaved).
const std::vector<int16_t>& renderedAudio();
// Renders the audio due up to the current clock (called from the entry points).
void pumpAudio();

// ---------------------------------------------------------------------------
// Share modes between running programs, held as locks on the host file
// through a descriptor `fd` opened on it for the purpose (closing it lets
// them go).

struct ShareModes {
    bool reads = false, writes = false, denyRead = false, denyWrite = false;
};
// Holds `m` on `fd`; false when the file system keeps no such locks.
bool holdShareModes(int fd, const ShareModes& m);
// Whether another open of the file holds what `m` must not meet: a denial of
// what it does, or a use of what it denies.
bool shareModesConflict(int fd, const ShareModes& m);

// ---------------------------------------------------------------------------
// Running a program.

// Thrown by the layer to end the program with an exit code from deep inside
// (a DOS exit service, --run-ms, a fatal application exit); caught by runProgram.
struct ProgramExit {
    int code;
};

struct Session {
    Options options;
    bool headless() const { return options.headless; }
};
Session& session();

// Sets up the back end from argv, calls `main` with the program's own
// arguments, and returns its exit code (124 when --run-ms ended it).
int runProgram(int argc, char** argv, const std::function<int(const std::vector<std::string>&)>& main);

// Raises ProgramExit; flushes nothing itself.
[[noreturn]] void exitProgram(int code);

// For tests: start a headless session in-process without argv parsing
// (options.scriptFile, when given, is read as the script), or with the script
// given as text. Either resets the screen, input, audio source and clock.
// Throws std::runtime_error on a script it cannot read or parse.
void startHeadlessForTest(const Options& options);
void startHeadlessForTest(const Options& options, const std::string& scriptText);
// Takes the shots that are due, writes --audio-out, and ends the session.
// renderedAudio() keeps the run's audio until the next session starts (a
// test's session keeps it: keepAudio is set for it).
void endSessionForTest();
// How many times the session's back end has slept so far: a program at rest
// should wake only when a timer, an interrupt or input is due.
uint64_t sleepsForTest();

}  // namespace host
