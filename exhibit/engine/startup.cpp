/*
 * Runs a game session from the command line to the exit value. VestroMain clears the shared state,
 * reads arguments and configuration, opens archive, memory, display and sound, calls the chosen
 * module's entry and then repeats RunFrame until a quit request or ESC. LastKey, QuitRequested and
 * TransitionRequest are the globals through which the rest of the game steers that loop. The
 * configuration is read through the file callbacks of SetGameFiles, so these must be set
 * beforehand for it to have an effect. The order of opening matters, and shutdown releases sound
 * and display before the memory.
 */
#include "exhibit/engine/startup.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "exhibit/engine/actors.h"
#include "exhibit/engine/archive.h"
#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/display.h"
#include "exhibit/engine/fatal.h"
#include "exhibit/engine/input.h"
#include "exhibit/engine/saverect.h"
#include "exhibit/engine/sound.h"
#include "exhibit/engine/text.h"
#include "platform/dos/exec.h"

namespace exhibit {

std::string GameDirectory;
int16_t ModuleNumber = 0, StartRoom = 1, VisitedExhibit = 0, ExhibitResult = 0;
int16_t MusicOn = 0, EffectsOn = 0;
int16_t QuitRequested = 0, ModuleResult = 0, ExitChoice = 0, TransitionRequest = 0;
Handle CurrentFont = 0;
// An empty entry makes parseArguments report the module as not available; the indexes 0 to 6 match
// the range allowed for the g argument.
std::array<ModuleEntry, 7> ModuleTable{};
SoundSettings Sound;
std::function<bool()> ConfirmQuitModule;
std::function<void()> ApplyCursorShapeStep, PlaySoundCuesStep, StopSoundCueStep;

// Indexed by module number, with 5 as the highest index used, so module 6 shares the last record.
const std::array<ModuleMusicRecord, 6> ModuleMusic = {{
    {211, 9, 32007}, {211, 9, 32008}, {211, 9, 32006}, {211, 9, 32008}, {211, 9, 32008}, {211, 9, 32007},
}};

namespace {

GameFiles g_files;

// What the music start-up loaded.
struct Music {
    Handle image = 0, bankLow = 0, bankHigh = 0, song = 0;
};
Music g_music;

void startSound(uint16_t driverId) {
    g_music = Music{};
    if (!driverId) return;
    g_music.image = LoadDriver(driverId);
    if (!g_music.image) return;
    if (!StartDriver(Sound.port, Sound.dma, Sound.irq)) {
        FreeDriver(g_music.image);
        g_music.image = 0;
        return;
    }
    g_music.bankLow = LoadBank(32004, 0);
    g_music.bankHigh = LoadBank(32005, 128);
    // When a bank is missing, the driver stays started but no song is played; stopSound still
    // releases whatever was loaded.
    if (!g_music.bankLow || !g_music.bankHigh) return;
    const ModuleMusicRecord& record = ModuleMusic[static_cast<size_t>(std::min<int>(ModuleNumber, 5))];
    SetMusicParams(record.function21, record.function30);
    g_music.song = PlaySong(LoadSong(record.music));
    // The song is started even with music off and then silenced, because MusicSwitchOn needs the
    // current song that PlaySong has set.
    if (MusicOn == 0) MusicSwitchOff();
}

void stopSound() {
    if (!DriverLoaded()) return;
    if (StopSoundCueStep) StopSoundCueStep();
    // The song is stopped before its block is freed, and StopDriver comes before FreeDriver
    // because calls do nothing once the driver object is gone.
    if (g_music.song) {
        StopSong(g_music.song);
        FreeSong(g_music.song);
    }
    FreeBank(g_music.bankLow);
    FreeBank(g_music.bankHigh);
    StopDriver();
    FreeDriver(g_music.image);
    g_music = Music{};
}
constexpr size_t kMaxGameDirectory = 63;

bool separator(char c) { return c == ' ' || c == '-' || c == '/' || c == '\r' || c == '\n' || c == '\0' || c == '\t'; }

// The tokens of a line: start and length.
std::vector<std::pair<size_t, size_t>> tokens(const std::string& line) {
    std::vector<std::pair<size_t, size_t>> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && separator(line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !separator(line[i])) ++i;
        if (i > start) out.emplace_back(start, i - start);
    }
    return out;
}

// Reads the leading digits and stops at the first other character, so "12ab" gives 12 and an empty
// text 0. The value wraps at 16 bits: 70000 becomes 4464.
uint16_t decimal(const std::string& s) {
    uint32_t v = 0;
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        v = (v * 10 + static_cast<uint32_t>(c - '0')) & 0xFFFF;
    }
    return static_cast<uint16_t>(v);
}

uint16_t hex(const std::string& s) {
    uint32_t v = 0;
    for (char c : s) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) break;
        int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
        v = (v * 16 + static_cast<uint32_t>(d)) & 0xFFFF;
    }
    return static_cast<uint16_t>(v);
}

// A whole decimal number, or nothing.
std::optional<int> number(const std::string& s) {
    // At most five digits keep the value at 99999 or below, well inside an int. Unlike decimal,
    // one wrong character rejects the whole text.
    if (s.empty() || s.size() > 5) return std::nullopt;
    int v = 0;
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

std::string configPath() { return GameDirectory + "vestro.cfg"; }

void readConfig() {
    // The defaults are set first, so a missing file leaves them in place with music and effects
    // off.
    Sound = SoundSettings{};
    MusicOn = EffectsOn = 0;
    if (!g_files.read) return;
    std::optional<std::string> text = g_files.read(configPath());
    if (!text) return;
    // Settings past the first 64 characters are ignored.
    ParseConfig(text->substr(0, 64), Sound, MusicOn, EffectsOn);
}

// Skips the first argument and lets later ones override earlier ones. With -g3 -r12 C:\GAME the
// module is 3, the start room 12 and the directory gains a closing backslash. The g and v values
// must be whole numbers in range, while e and r go through decimal and accept any text.
void parseArguments(const std::vector<std::string>& args) {
    std::optional<int> module, visited;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.empty()) continue;
        if (a[0] != '-' && a[0] != '/') {
            GameDirectory = a;
            continue;
        }
        if (a.size() < 2) continue;
        char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(a[1])));
        std::string value = a.substr(2);
        std::optional<int> n = number(value);
        switch (letter) {
        case 'e': ExhibitResult = static_cast<int16_t>(decimal(value)); break;
        case 'r': StartRoom = static_cast<int16_t>(decimal(value)); break;
        case 'g':
            if (!n || *n > 6) FatalError("*** Bad Module Number ***");
            module = n;
            break;
        case 'v':
            if (!n || (*n != 4 && *n != 5)) FatalError("*** Bad Exhibit Number ***");
            visited = n;
            break;
        default: break;
        }
    }
    if (GameDirectory.size() > kMaxGameDirectory) FatalError("*** Game Directory Too Long ***");
    // The directory is a prefix of file names: it must end in a separator.
    if (!GameDirectory.empty() && GameDirectory.back() != '\\' && GameDirectory.back() != ':') {
        // The added separator needs room for one more character, so 63 characters pass only when
        // they already end in a backslash or colon.
        if (GameDirectory.size() == kMaxGameDirectory) FatalError("*** Game Directory Too Long ***");
        GameDirectory += '\\';
    }
    ModuleNumber = static_cast<int16_t>(module.value_or(0));
    VisitedExhibit = static_cast<int16_t>(visited.value_or(0));
    if (!ModuleTable[static_cast<size_t>(ModuleNumber)]) FatalError("*** Module Not Available ***");
}

// A text laid out `width` wide, drawn on the destination as outlined text:
// four times in colour 1 shifted a pixel each way, then in colour 15.
void drawOutlinedText(const char* text, int width, int x, int y) {
    // The second, empty item ends the list.
    Item items[] = {{kItemText, 0, text}, {}};
    Handle picture = static_cast<Handle>(LayoutText(items, width, true));
    Bitmap* b = BitmapRecord(picture);
    ScreenRect src = b->bounds;
    // The pen colour is shared with other drawing, so it is put back after the five passes.
    uint16_t pen = PenColour();
    static const int shifts[5][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}, {0, 0}};
    for (const auto& d : shifts) {
        SetPenColour(d[0] == 0 && d[1] == 0 ? 0x0F0F : 0x0101);
        ScreenRect at{static_cast<int16_t>(x + d[0]), static_cast<int16_t>(y + d[1]), 0, 0};
        Blit(Destination(), picture, at, src, WindowRegion(), 0x0200);
    }
    SetPenColour(pen);
    FreeBitmap(picture);
}

// Waits for ESC or a press (left button, Enter or the space bar), at most
// `ticks` timer ticks when not 0. True when ESC ended it.
bool waitEscOrPress(uint32_t ticks) {
    uint32_t start = Ticks();
    int16_t mouse[3] = {0, 0, 0};
    for (;;) {
        DispEx(DisplayList().cmdPtr(READMOUSE, {}, mouse));
        // The low byte holds the character code, so both 27 and 0x11B count as ESC.
        if ((LastKey & 0xFF) == 27) return true;
        if (mouse[2] & 0x0100) return false;
        if (ticks && Ticks() - start >= ticks) return false;
        WaitForTick();
    }
}

void closingText() {
    DispEx(DisplayList().cmd(MEMDESTIN).cmd(SCRSOURCE).cmd(COPYSCREEN).cmd(FULLPATCH));
    std::optional<std::string> text = g_files.read ? g_files.read("VESTRO.TXT") : std::nullopt;
    if (!text) return;
    std::string page = *text;
    Item items[] = {{kItemText, 0, page.c_str()}, {}};
    // With `false` the layout call gives the height, which is needed for centring: 120 rows of
    // text would start at row 40.
    int height = LayoutText(items, 240, false);
    drawOutlinedText(page.c_str(), 240, (320 - 240) / 2, (200 - height) / 2);
    DispEx(DisplayList().cmd(SHOWPAGE, {0}));
    // The ESC that ended the game may still be in LastKey and would end the wait at once.
    LastKey = 0;
    waitEscOrPress(0);
}

const char* const kExhibitTitles[9] = {
    "Revolutionary War",  "Salem Witch Trials", "Louisiana Purchase",         "Louisiana Purchase",
    "Discovery of Radio", "Prehistoric People", "Prehistoric People",         "The Development of Writing",
    "The Development of Writing",
};

void closingScreens() {
    closingText();
    static const char* prompt = "Press ESC to quit Demo or Spacebar to next screen.";
    DispEx(DisplayList().cmdPtr(DEFINECURSOR, {}, nullptr).cmd(ENABLECURSOR).cmd(STGDESTIN));
    if (LoadedSpriteSets[0]) DrawFrame(LoadedSpriteSets[0], 13, 0, 0, 0, 0x0100);
    DispEx(DisplayList().cmd(PENCOLOR, {0x0101}).cmd(MOVETO, {24, 140}).cmd(LINETO, {296, 140}));
    drawOutlinedText(prompt, TextWidth(prompt) + 10, 15, 185);
    DispEx(DisplayList().cmd(MEMDESTIN).cmd(FULLPATCH).cmd(KEEPPATCH, {0}));
    // Cleared again, or an ESC that closed the text page would also end the picture show.
    LastKey = 0;
    // The exhibit pictures are the second set's; without them there is nothing to show.
    if (!LoadedSpriteSets[1]) return;
    int n = 0;
    for (;;) {
        // The result serves as the number of frames in the sequence: 0 ends the show, and
        // otherwise it wraps n back to the first picture.
        int frames = DrawFrame(LoadedSpriteSets[1], 32, n, 24, 12, 0x2100);
        if (frames == 0) return;
        const char* title = kExhibitTitles[n % 9];
        // The padded width is what gets centred: a title 100 pixels wide is laid out in 110 and
        // starts at column 105.
        int width = TextWidth(title) + 10;
        drawOutlinedText(title, width, (320 - width) / 2, 155);
        DispEx(DisplayList().cmd(SHOWPAGE, {16}).cmd(FULLPATCH).cmd(KEEPPATCH, {0}));
        n = (n + 1) % frames;
        // ESC ends the show; a press, or 70 ticks without one, goes on to the next picture.
        if (waitEscOrPress(70)) return;
    }
}

void shutdown() {
    // Sound goes first because its blocks are handles in the memory released further down, and the
    // driver must stop before they are gone.
    stopSound();
    if (DisplayOpen()) {
        DispEx(DisplayList()
                   .cmd(STOPMOUSE)
                   .cmd(RESETWINDOW)
                   .cmd(STGDESTIN)
                   .cmd(CLRDESTIN, {0x0101})
                   .cmd(FULLPATCH)
                   .cmd(KEEPPATCH, {0})
                   .cmd(SHOWPAGE, {16})
                   .cmd(STGSOURCE)
                   .cmd(BUFDESTIN)
                   .cmd(COPYSCREEN));
        CloseDisplay();
    }
    ReleaseMemory();
    CloseArchive();
}

}  // namespace

void SetGameFiles(GameFiles files) { g_files = std::move(files); }

std::optional<std::string> ReadGameFile(const std::string& name) {
    return g_files.read ? g_files.read(name) : std::nullopt;
}

bool WriteGameFile(const std::string& name, const std::string& bytes) {
    return g_files.write && g_files.write(name, bytes);
}

// Changes just the settings whose letter appears, the last one winning on repeats; the caller
// provides the defaults. From "-sSBL -p220 -i5 -m1" it takes card SBL, port 0x220, irq 5 and music
// on. For m and w, anything but a 1 right after the letter means off.
void ParseConfig(const std::string& text, SoundSettings& sound, int16_t& music, int16_t& effects) {
    for (auto [start, length] : tokens(text)) {
        std::string t = text.substr(start, length);
        std::string rest = t.substr(1);
        switch (std::tolower(static_cast<unsigned char>(t[0]))) {
        case 'd': sound.dma = decimal(rest); break;
        case 'i': sound.irq = decimal(rest); break;
        case 'p': sound.port = hex(rest); break;
        case 's': sound.card = rest; break;
        case 'm': music = t.size() > 1 && t[1] == '1' ? 1 : 0; break;
        case 'w': effects = t.size() > 1 && t[1] == '1' ? 1 : 0; break;
        default: break;
        }
    }
}

// Works on the first line and leaves everything from the line break on as it was. `letter` must be
// lower case, as it is compared with lowered text. With m and true, "-sADLIB -m0" becomes "-sADLIB
// -m1".
std::string RewriteConfigFlag(const std::string& text, char letter, bool on) {
    size_t end = text.find_first_of("\r\n");
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(0, end), rest = text.substr(end);
    bool found = false;
    std::vector<std::pair<size_t, size_t>> list = tokens(line);
    // From the back, so an insertion does not move the tokens still to do.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        auto [start, length] = *it;
        if (std::tolower(static_cast<unsigned char>(line[start])) != letter) continue;
        found = true;
        // Overwrites the character after the letter; a bare letter has none, so the digit is
        // inserted instead.
        if (length > 1) line[start + 1] = on ? '1' : '0';
        else line.insert(start + 1, 1, on ? '1' : '0');
    }
    // An absent flag is appended as "-m1", after a space unless the line is empty.
    if (!found) {
        if (!line.empty()) line += ' ';
        line += '-';
        line += letter;
        line += on ? '1' : '0';
    }
    return line + rest;
}

void SetConfigFlag(char letter, bool on) {
    letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    if (!g_files.write) return;
    std::optional<std::string> text = g_files.read ? g_files.read(configPath()) : std::nullopt;
    // A file that cannot be read is replaced by one holding this flag alone.
    std::string out = text ? RewriteConfigFlag(*text, letter, on) : std::string("-") + letter + (on ? '1' : '0');
    g_files.write(configPath(), out);
}

// Each call rewrites and returns the same static buffer, so a caller must copy the text to keep an
// older path. A directory of 63 characters and the 10 of the name fit in the 79 available.
const char* StateFilePath() {
    static char buffer[80];
    std::string path = GameDirectory + "vestro.tmp";
    std::strncpy(buffer, path.c_str(), sizeof buffer - 1);
    buffer[sizeof buffer - 1] = '\0';
    return buffer;
}

// Case does not matter. An unknown or empty name gives 0, which startSound takes as no sound.
uint16_t DriverResourceId(const std::string& name) {
    std::string up;
    for (char c : name) up += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (up == "SPEAKER") return 32003;
    if (up == "ADLIB") return 32000;
    if (up == "SBL") return 32001;
    if (up == "SBPRO") return 32002;
    return 0;
}

// One turn of the main loop: actors run before they are drawn, and the page is shown once the
// drawing is done. Hooks that are not set are skipped.
void RunFrame() {
    RunActors();
    if (ApplyCursorShapeStep) ApplyCursorShapeStep();
    DrawActors();
    if (PlaySoundCuesStep) PlaySoundCuesStep();
    DispEx(DisplayList().cmd(SHOWPAGE, {TransitionRequest}).cmd(KEEPPATCH, {0}));
    // A transition request counts for one frame and must be made again for the next.
    TransitionRequest = 0;
    if ((LastKey & 0xFF) == 27) {
        if (ModuleNumber == 0) {
            LastKey = 0x11B;
        } else {
            // Outside module 0 the player is asked first; with no question set, ESC counts as yes.
            // A yes keeps 27 in the low byte and ends the loop in VestroMain, while a no stores 0
            // and play goes on.
            bool yes = ConfirmQuitModule ? ConfirmQuitModule() : true;
            LastKey = yes ? 0x11B : 0;
            if (!yes) dos::closeAnswered();
        }
    }
}

int VestroMain(const std::vector<std::string>& args) {
    // Nothing is touched when there is nothing to run.
    if (args.size() <= 1) return -1;
    // State left by an earlier run is cleared, so the function can be called more than once in a
    // process.
    GameDirectory.clear();
    ModuleNumber = 0;
    StartRoom = 1;
    VisitedExhibit = 0;
    ExhibitResult = 0;
    QuitRequested = ModuleResult = ExitChoice = TransitionRequest = 0;
    LastKey = 0;
    LoadedSpriteSets.fill(0);
    ResetTextState();
    DiscardSavedRects();
    // The directory must be known before readConfig builds its path, and the card name before the
    // driver is chosen.
    parseArguments(args);
    readConfig();
    uint16_t driverId = DriverResourceId(Sound.card);
    OpenArchive("vestro");
    InitMemory(0x8000);
    OpenDisplay(320, 200);
    // Without a driver, or one that does not start, the game is silent.
    startSound(driverId);
    int16_t mouse = 0;
    DispEx(DisplayList().cmdPtr(STARTMOUSE, {}, &mouse));
    CurrentFont = LoadFont(32033);
    SetFont(CurrentFont);
    // Closing the window presses Esc, the game's own way to its quit question.
    dos::setCloseHandler([] { dos::pressKeys({0x01}); });
    // parseArguments has already reported an empty entry. The module's entry is called once,
    // before the first frame.
    ModuleTable[static_cast<size_t>(ModuleNumber)]();
    while (QuitRequested == 0 && (LastKey & 0xFF) != 27) RunFrame();
    // Ended by ESC: the hub's game over stores 11B in LastKey too.
    bool byEscape = (LastKey & 0xFF) == 27;
    // Comes before shutdown because it still draws with the open display and the loaded sprite
    // sets.
    if (ModuleNumber == 0 && byEscape) closingScreens();
    shutdown();
    // Modules other than 0 hand back their own result; module 0 gives the exit choice after a quit
    // request and -1 when ESC ended it.
    if (ModuleNumber != 0) return ModuleResult;
    return QuitRequested ? ExitChoice : -1;
}

}  // namespace exhibit
