#include "exhibit/engine/startup.h"

#include <cctype>
#include <cstring>

#include "exhibit/engine/actors.h"
#include "exhibit/engine/archive.h"
#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/display.h"
#include "exhibit/engine/fatal.h"
#include "exhibit/engine/input.h"

namespace exhibit {

std::string GameDirectory;
int16_t ModuleNumber = 0, StartRoom = 1, VisitedExhibit = 0, ExhibitResult = 0;
int16_t MusicOn = 0, EffectsOn = 0;
int16_t QuitRequested = 0, ModuleResult = 0, ExitChoice = 0, TransitionRequest = 0;
Handle CurrentFont = 0;
std::array<ModuleEntry, 7> ModuleTable{};
SoundSettings Sound;
std::function<bool()> ConfirmQuitModule;

const std::array<ModuleMusicRecord, 6> ModuleMusic = {{
    {211, 9, 32007}, {211, 9, 32008}, {211, 9, 32006}, {211, 9, 32008}, {211, 9, 32008}, {211, 9, 32007},
}};

namespace {

GameFiles g_files;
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
    Sound = SoundSettings{};
    MusicOn = EffectsOn = 0;
    if (!g_files.read) return;
    std::optional<std::string> text = g_files.read(configPath());
    if (!text) return;
    ParseConfig(text->substr(0, 64), Sound, MusicOn, EffectsOn);
}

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
        if (GameDirectory.size() == kMaxGameDirectory) FatalError("*** Game Directory Too Long ***");
        GameDirectory += '\\';
    }
    ModuleNumber = static_cast<int16_t>(module.value_or(0));
    VisitedExhibit = static_cast<int16_t>(visited.value_or(0));
    if (!ModuleTable[static_cast<size_t>(ModuleNumber)]) FatalError("*** Module Not Available ***");
}

void closingScreens() {
    // The hub's closing screens show the exhibit pictures of the first two
    // sprite sets; without them there is nothing to show.
    if (!LoadedSpriteSets[1]) return;
    int n = 0;
    LastKey = 0;
    for (;;) {
        DispEx(DisplayList().cmd(MEMDESTIN).cmd(CLRDESTIN, {0x0101}));
        int frames = DrawFrame(LoadedSpriteSets[1], 32, n, 24, 12, 0x2100);
        DispEx(DisplayList().cmd(SHOWPAGE, {16}).cmd(FULLPATCH).cmd(KEEPPATCH, {0}));
        if (frames == 0) return;
        n = (n + 1) % frames;
        uint32_t start = Ticks();
        int16_t mouse[3] = {0, 0, 0};
        while (Ticks() - start < 70) {
            DispEx(DisplayList().cmdPtr(READMOUSE, {}, mouse));
            if ((LastKey & 0xFF) == 27) return;
            if (mouse[2] & 0x0100) break;
            WaitForTick();
        }
    }
}

void shutdown() {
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
        if (length > 1) line[start + 1] = on ? '1' : '0';
        else line.insert(start + 1, 1, on ? '1' : '0');
    }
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
    std::string out = text ? RewriteConfigFlag(*text, letter, on) : std::string("-") + letter + (on ? '1' : '0');
    g_files.write(configPath(), out);
}

const char* StateFilePath() {
    static char buffer[80];
    std::string path = GameDirectory + "vestro.tmp";
    std::strncpy(buffer, path.c_str(), sizeof buffer - 1);
    buffer[sizeof buffer - 1] = '\0';
    return buffer;
}

uint16_t DriverResourceId(const std::string& name) {
    std::string up;
    for (char c : name) up += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (up == "SPEAKER") return 32003;
    if (up == "ADLIB") return 32000;
    if (up == "SBL") return 32001;
    if (up == "SBPRO") return 32002;
    return 0;
}

void RunFrame() {
    RunActors();
    DrawActors();
    DispEx(DisplayList().cmd(SHOWPAGE, {TransitionRequest}).cmd(KEEPPATCH, {0}));
    TransitionRequest = 0;
    if ((LastKey & 0xFF) == 27) {
        if (ModuleNumber == 0) {
            LastKey = 0x11B;
        } else {
            bool yes = ConfirmQuitModule ? ConfirmQuitModule() : true;
            LastKey = yes ? 0x11B : 0;
        }
    }
}

int VestroMain(const std::vector<std::string>& args) {
    // Nothing is touched when there is nothing to run.
    if (args.size() <= 1) return -1;
    GameDirectory.clear();
    ModuleNumber = 0;
    StartRoom = 1;
    VisitedExhibit = 0;
    ExhibitResult = 0;
    QuitRequested = ModuleResult = ExitChoice = TransitionRequest = 0;
    LastKey = 0;
    LoadedSpriteSets.fill(0);
    parseArguments(args);
    readConfig();
    // Sound drivers come from the archive; without a driver the game is silent.
    (void)DriverResourceId(Sound.card);
    OpenArchive("vestro");
    InitMemory(0x8000);
    OpenDisplay(320, 200);
    int16_t mouse = 0;
    DispEx(DisplayList().cmdPtr(STARTMOUSE, {}, &mouse));
    if (ResourceSize(32033)) CurrentFont = LoadFont(32033);
    ModuleTable[static_cast<size_t>(ModuleNumber)]();
    while (QuitRequested == 0 && (LastKey & 0xFF) != 27) RunFrame();
    bool byEscape = QuitRequested == 0;
    if (ModuleNumber == 0 && byEscape) closingScreens();
    shutdown();
    if (ModuleNumber != 0) return ModuleResult;
    return byEscape ? -1 : ExitChoice;
}

}  // namespace exhibit
