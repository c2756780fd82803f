// The story maker's frame: start-up, the command line, the configuration
// file QVR.CFG, the main loop and the two ways out (QuitProgram and
// ExitWithMessage).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace story {

// Sound device codes (second character of QVR.CFG minus "0").
enum SoundDevice : uint8_t {
    kDeviceSpeaker = 0,
    kDeviceTandy = 1,
    kDeviceAdLib = 4,
    kDeviceMpu = 8,
    kDeviceOther = 16,
    kDeviceNone = 32,
};

// Process-wide state of the frame.
struct AppState {
    std::string programPath;  // upper case: "C:\FABLOR.EXE"
    std::string configPath;   // "C:QVR.CFG", "D:\STORIES\QVR.CFG"
    bool quiet = false;
    bool musicOff = false;
    uint8_t soundDevice = kDeviceNone;
    uint8_t displayKind = 0;
    bool quit = false;
    bool closeAsked = false;  // the window was closed: File > Quit at the next pass
    bool reconfigure = false;
    std::string swapPath;  // the swap file, deleted by ExitProgram
    // Set once the program has begun to end: what runs while the stack
    // unwinds (a busy pointer's restore, a dialog's disposal) must then
    // leave the heap and the screen alone, for both are gone.
    bool ending = false;
};
AppState& app();

// The longest path a word of the command line may give.
constexpr size_t kPathField = 80;

// The program's directory, with its last backslash ("C:\").
std::string ProgramDirectory();
// The configuration file's directory ("C:", "D:\STORIES\"): the swap file
// and the temporary files live there.
std::string ConfigDirectory();

constexpr uint32_t kSwapFileBytes = 224000;  // 14 pages of 16,000 bytes
// Makes the swap file QVRTMPxx.xxx in the configuration directory,
// 224,000 bytes ending in its 17-character mark; ends the program (exit 1)
// when there is no room for it or it cannot be written.
void CreateSwapFile();

// The heap's free bytes the program needs to run (without the music buffer
// when quiet); fewer end it at start-up with the bytes missing, exit 1.
constexpr long kMemoryNeeded = 299800, kMemoryNeededQuiet = 293000;
void CheckMemory();

// Fills the program path and the configuration path and the quiet flags;
// runs the configuration program when asked to. Ends the program (exit 1)
// on a word too long for its field.
void ParseCommandLine(const std::vector<std::string>& args);
// Reads QVR.CFG (running QVRCNFG when it is missing); ends the program when
// no valid file can be had.
void ReadConfigFile();

// The configuration path a command-line word names: a directory (with or
// without its last backslash) gets QVR.CFG added; a name with an extension
// stands as it is.
std::string ConfigPathFromWord(const std::string& word);
// The two characters of QVR.CFG: sets `musicOff` from the first (unless
// quiet) and gives the device code of the second, or -1 when the file is
// short or the code is not one of 0, 1, 4, 8, 16, 32.
int ParseConfig(const uint8_t* data, size_t size, bool quiet, bool& musicOff);

// The main loop's Ctrl-Break handler (int 23h): ends the program, exit 0.
void InstallBreakHandler();

// Never return: stop the sound, put text mode back, print `text` (if any)
// and end with `code` (0 for an orderly end, 1 for a fatal one).
[[noreturn]] void ExitWithMessage(const char* text, int code = 1);
[[noreturn]] void ExitProgram(int code);
// The orderly quit: "We hope you enjoyed QVR!" and exit code 0.
[[noreturn]] void QuitProgram();

// The program (FABLOR.EXE), as DOS starts it.
int FablorMain(const std::vector<std::string>& args);
// The configuration program (QVRCNFG.EXE), run by the story maker and by
// the user: asks for music and the sound device in text mode and writes
// QVR.CFG into its own directory.
int QvrcnfgMain(const std::vector<std::string>& args);
// Registers both with the machine's exec.
void RegisterPrograms();

}  // namespace story
