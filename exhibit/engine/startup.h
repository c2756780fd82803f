// VESTRO's entry: the command line, VESTRO.CFG, the start-up order, the
// module table, the frame loop every module runs under, the shutdown and the
// exit codes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "exhibit/engine/memory.h"

namespace exhibit {

extern std::string GameDirectory;
extern int16_t ModuleNumber, StartRoom, VisitedExhibit, ExhibitResult;
extern int16_t MusicOn, EffectsOn;
extern int16_t QuitRequested, ModuleResult, ExitChoice, TransitionRequest;
extern Handle CurrentFont;

using ModuleEntry = void (*)();
// Hub 0, exhibits 4 and 5; the others stay empty.
extern std::array<ModuleEntry, 7> ModuleTable;

struct ModuleMusicRecord {
    uint16_t function21, function30, music;
};
extern const std::array<ModuleMusicRecord, 6> ModuleMusic;

struct SoundSettings {
    std::string card;
    uint16_t port = 0x220;
    uint16_t irq = 7;
    uint16_t dma = 1;
};
extern SoundSettings Sound;

// Reads a configuration line as the game does (tokens split at blanks,
// dashes and slashes; a token also ends at CR, LF or NUL).
void ParseConfig(const std::string& text, SoundSettings& sound, int16_t& music, int16_t& effects);
// The file's text with the -m or -w option set, everything else kept.
std::string RewriteConfigFlag(const std::string& text, char letter, bool on);
// Rewrites the option in GameDirectory + vestro.cfg (through a temporary file).
void SetConfigFlag(char letter, bool on);
const char* StateFilePath();
// The sound driver's archive id for a card name (0: no driver).
uint16_t DriverResourceId(const std::string& name);

// The files the start-up reads and writes, by DOS name.
struct GameFiles {
    std::function<std::optional<std::string>(const std::string& name)> read;
    std::function<bool(const std::string& name, const std::string& bytes)> write;
};
void SetGameFiles(GameFiles files);
// Through the files the start-up was given (nothing when none were).
std::optional<std::string> ReadGameFile(const std::string& name);
bool WriteGameFile(const std::string& name, const std::string& bytes);

// The shared game routines the frame loop calls (set by the game's part):
// the yes/no question asked when ESC is pressed inside an exhibit (true ends
// the module), the cursor shape of the frame (after the actors ran), the
// frame's sound cue (after they were drawn) and the cue's end at shutdown.
extern std::function<bool()> ConfirmQuitModule;
extern std::function<void()> ApplyCursorShapeStep, PlaySoundCuesStep, StopSoundCueStep;

// The program: returns the exit code (fatal errors leave through FatalError).
int VestroMain(const std::vector<std::string>& args);
// One pass of the frame loop (for the tests).
void RunFrame();

}  // namespace exhibit
