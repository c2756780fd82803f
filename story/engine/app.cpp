/*
 * Takes the story maker from its command line to its exit. FablorMain reads the arguments and the
 * configuration, makes the swap file and checks the memory before it turns graphics on, so that a
 * failure in those steps can be printed as plain text. It then sets up the application and loops
 * over events until the quit flag is set. The steps share the AppState returned by app(). Ends
 * asked for here go through ExitProgram, which closes the virtual memory before it deletes the
 * swap file.
 */
#include "story/engine/app.h"

#include <cstring>

#include "platform/dos/crt.h"
#include "platform/dos/exec.h"
#include "platform/dos/files.h"
#include "platform/dos/machine.h"
#include "platform/dos/paths.h"
#include "platform/dos/system.h"
#include "platform/dos/video.h"
#include "story/engine/display.h"
#include "story/engine/editorlink.h"
#include "story/engine/pageview.h"
#include "story/engine/print.h"
#include "story/engine/undo.h"
#include "story/engine/events.h"
#include "story/engine/menubar.h"
#include "story/engine/appinit.h"
#include "story/engine/music.h"
#include "story/engine/opening.h"
#include "story/engine/textedit.h"
#include "story/engine/vmem.h"

namespace story {

namespace {

const char kConfigName[] = "QVR.CFG";
const char kConfigProgram[] = "QVRCNFG.EXE";

bool sameWord(const std::string& a, const char* b) { return dos::upperDos(a) == dos::upperDos(b); }

void print(const std::string& text) {
    if (!text.empty()) dos::writeFile(dos::kStdOut, text.data(), text.size());
}

// A start-up check failed: the message, and the program ends without its
// display ever made.
[[noreturn]] void startupFail(const std::string& text, int code) {
    print(text);
    ExitProgram(code);
}

// Runs the configuration program of the program's directory; false when it
// cannot be run. It is run directly, not through the command processor.
bool runConfigProgram() {
    dos::Result<int> r = dos::exec(ProgramDirectory() + kConfigProgram);
    return r.ok();
}

}  // namespace

std::string ConfigPathFromWord(const std::string& word) {
    // The part after the last backslash or colon decides. "D:\STORIES" has no dot there and
    // becomes "D:\STORIES\QVR.CFG", "D:" has nothing there and becomes "D:QVR.CFG", and
    // "D:\MY.CFG" stays as it is.
    const size_t cut = word.find_last_of("\\:");
    const std::string name = cut == std::string::npos ? word : word.substr(cut + 1);
    if (name.empty()) return word + kConfigName;
    if (name.find('.') == std::string::npos) return word + "\\" + kConfigName;
    return word;
}

int ParseConfig(const uint8_t* data, size_t size, bool quiet, bool& musicOff) {
    if (size < 2) return -1;
    if (!quiet) musicOff = data[0] == '1';
    // One character has to hold codes up to 32, so the larger ones lie beyond the digits: "@" is
    // 64 - 48 = 16 and "P" is 80 - 48 = 32. The music flag is already set by now, even if the code
    // is then refused.
    const int code = data[1] - '0';
    if (code != 0 && code != 1 && code != 4 && code != 8 && code != 16 && code != 32) return -1;
    return code;
}

AppState& app() {
    static AppState state;
    return state;
}

std::string ProgramDirectory() {
    const std::string& p = app().programPath;
    const size_t cut = p.find_last_of("\\:");
    return cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
}

void ParseCommandLine(const std::vector<std::string>& args) {
    AppState& a = app();
    a.programPath.clear();
    a.configPath.clear();
    for (size_t i = 0; i < args.size(); ++i) {
        // Checked before any word is stored, the program's own path included. A word of 79
        // characters passes and one of 80 ends the program.
        if (args[i].size() >= kPathField)
            startupFail("The command line word " + args[i].substr(0, 20) + "... is too long.\r\n", 1);
    }
    if (!args.empty()) a.programPath = dos::upperDos(args[0]);
    bool reconfigure = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& w = args[i];
        if (sameWord(w, "vga") || sameWord(w, "v")) {
            reconfigure = true;
        } else if (sameWord(w, "quiet") || sameWord(w, "q")) {
            a.quiet = true;
            a.musicOff = true;
        } else {
            // Any other word is taken as the configuration path, and the last such word wins.
            a.configPath = w;
        }
    }
    if (a.configPath.empty()) {
        a.configPath = std::string("C:") + kConfigName;
    } else {
        a.configPath = ConfigPathFromWord(a.configPath);
        if (a.configPath.size() >= kPathField)
            startupFail("The configuration path " + a.configPath + " is too long.\r\n", 1);
        // Only a path given by the user is tested here. If the default file is missing,
        // ReadConfigFile notices when it cannot open it.
        if (!dos::fileExists(a.configPath)) reconfigure = true;
    }
    a.reconfigure = reconfigure;
    if (reconfigure) runConfigProgram();
}

void ReadConfigFile() {
    AppState& a = app();
    const std::string unable = std::string("Unable to create the configuration file.\nMake sure ") + kConfigProgram +
                               " is in the Fablorn directory.\n";
    dos::crt::File* f = nullptr;
    // The file is tried up to three times, with a run of the configuration program after a failed
    // try. The first try uses the path from the command line.
    for (int attempt = 0; attempt < 3 && !f; ++attempt) {
        f = dos::crt::fopen(a.configPath, "rb");
        if (f) break;
        if (!runConfigProgram())
            startupFail(unable + "Also make sure you have sufficient disk space to save " + kConfigName + ".", 1);
        // The configuration program writes into its own directory, so the next try looks there.
        // This also moves the swap file, whose place is derived from configPath.
        a.configPath = ProgramDirectory() + kConfigName;
    }
    if (!f) startupFail(unable, 1);
    uint8_t chars[2] = {0, 0};
    const size_t got = dos::crt::fread(chars, 1, 2, f);
    // An empty file is closed and deleted, so that the next start finds none and runs the
    // configuration program. A single character is left to ParseConfig, which refuses it.
    if (got == 0) {
        dos::crt::fclose(f);
        dos::deleteFile(a.configPath);
        startupFail(std::string("Unable to create the configuration file.\nMake sure you have sufficient disk space to save ") +
                        kConfigName + ".",
                    1);
    }
    a.displayKind = 3;
    const int code = ParseConfig(chars, got, a.quiet, a.musicOff);
    dos::crt::fclose(f);
    if (code < 0)
        startupFail("Your configuration file (" + a.configPath + ") has been corrupted.\nType 'QVR VGA' to reconfigure.", 1);
    a.soundDevice = static_cast<uint8_t>(code);
}

void InstallBreakHandler() {
    // Int 21h 25h: a DOS service, where a pending Ctrl-Break is taken.
    dos::machine().dosEntry();
    dos::machine().setVector(0x23, [](dos::InterruptCall&) {
        ExitWithMessage("CTRL-Break pressed to exit Fablorn.\n", 0);
    });
}

void ExitWithMessage(const char* text, int code) {
    // Set first, because the shutdown steps below take away the screen and heap that clean-up code
    // would otherwise still use. Text mode must be back before the message is printed.
    app().ending = true;
    StopMusic();
    ShutdownMusic();
    ShutdownDisplay();
    dos::bios::setVideoMode(3);
    if (text) print(std::string(text) + "\r\n");
    ExitProgram(code);
}

std::string ConfigDirectory() {
    const std::string& p = app().configPath;
    const size_t cut = p.find_last_of("\\:");
    return cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
}

void CreateSwapFile() {
    AppState& a = app();
    // A unique name, created exclusively, so that no other file or run can share it.
    dos::Result<dos::crt::UniqueFile> made = dos::crt::createUniqueFile(ConfigDirectory(), "QVRTMP");
    const std::string where = dos::upperDos(made ? made->path : ConfigDirectory() + "QVRTMP");
    const std::string unable = "Unable to create the file " + where + " in the configuration directory.\n";
    if (!made) startupFail(unable, 1);
    dos::closeFile(made->handle);
    // Recorded as soon as the file exists, so that each failure below deletes it on the way out
    // through ExitProgram.
    a.swapPath = where;
    // DOS counts drives from 1, with 0 for the current one: "C:QVRTMP" gives 3, and a path without
    // a colon gives 0.
    const int drive = where.size() > 1 && where[1] == ':' ? dos::upperDos(where.substr(0, 1))[0] - 'A' + 1 : 0;
    dos::Result<dos::DiskFree> space = dos::diskFree(drive);
    if (!space || space->freeBytes() < kSwapFileBytes)
        startupFail(unable + "You do not have enough room at that location.\n", 1);
    dos::crt::File* f = dos::crt::fopen(where, "wb");
    if (!f) startupFail(unable, 1);
    static const char kMark[] = "Tamsine was here.";
    // Writing the last 17 bytes at 224,000 - 17 = 223,983 stretches the file to its full size now,
    // so a full disk shows here and not in the middle of a story.
    const bool ok = dos::crt::fseek(f, static_cast<long>(kSwapFileBytes - 17), 0) == 0 &&
                    dos::crt::fwrite(kMark, 1, 17, f) == 17;
    // The close comes first in the condition, so it happens even after a failed write; it can also
    // report an error of its own when buffered data is written out.
    if (dos::crt::fclose(f) != 0 || !ok) startupFail(unable, 1);
    InitVirtualMemory(1200, 14, {kStoreEms, kStoreXms, kStoreSwap, -1}, where);
    if (!VmStarted()) startupFail("Not enough memory to run Fablorn.\n", 1);
    InitLockTable();
}

void CheckMemory() {
    const long need = app().quiet ? kMemoryNeededQuiet : kMemoryNeeded;
    // Needs the virtual memory that CreateSwapFile starts. With 290,000 bytes free and music on,
    // the message asks for 9,800 more.
    const long free = static_cast<long>(VmStats().freeBytes);
    if (free < need)
        startupFail(dos::crt::format("You need at least %ld more bytes of RAM memory to run Fablorn.\nConsult the README file "
                                     "installed with Fablorn on how to free up\nmemory.\n",
                                     need - free),
                    1);
}

void ExitProgram(int code) {
    AppState& a = app();
    a.ending = true;
    ShutdownVirtualMemory();
    if (!a.swapPath.empty()) {
        dos::deleteFile(a.swapPath);
        // Cleared so that the destructor in FablorMain does not delete the file a second time.
        a.swapPath.clear();
    }
    dos::exitProgram(code);
}

void QuitProgram() {
    AppState& a = app();
    a.quit = true;
    ExitWithMessage("We hope you enjoyed QVR!", 0);
}

int FablorMain(const std::vector<std::string>& args) {
    // The state is a static object that outlives a run, so a new run has to start from fresh
    // values.
    app() = AppState{};
    // However the run ends (also cut short: the window closed, a time
    // limit), the devices go with the machine and no swap file stays.
    struct EndOfRun {
        ~EndOfRun() {
            ShutdownDisplay();
            ShutdownVirtualMemory();
            if (app().swapPath.empty()) return;
            dos::deleteFile(app().swapPath);
            app().swapPath.clear();
        }
    } endOfRun;
    ParseCommandLine(args);
    ReadConfigFile();
    CreateSwapFile();
    CheckMemory();
    dos::setBreakChecking(true);
    InstallBreakHandler();
    app().quit = false;
    InitGraphics();
    PlayIntro();
    InitApplication();
    // Closing the window from here on quits as File > Quit does, with its
    // question about an unsaved story.
    dos::setCloseHandler([] { app().closeAsked = true; });
    // The main loop: a pass turns to the page asked for, blinks the caret
    // of the text being edited, polls one event and routes it; with nothing
    // to do it rests in the layer until the next tick or input.
    while (!app().quit) {
        if (app().closeAsked) {
            // Cleared before the command runs, so that a user who cancels at the question is not
            // asked again on the next pass.
            app().closeAsked = false;
            FileMenuCommand(15);
        }
        TurnPage();
        PendingPrint();
        TextIdle();
        EventRecord e;
        if (PollEvent(0xFFFF, e))
            DispatchEvent(e);
        else
            IdlePass();
    }
    QuitProgram();
}

void RegisterPrograms() {
    dos::registerProgram("FABLOR", FablorMain);
    dos::registerProgram("QVRCNFG", QvrcnfgMain);
}

}  // namespace story
