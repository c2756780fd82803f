// The platform's own command-line options, split off before the program sees
// its arguments. No program of the system uses double-dash options, so every
// "--name" we know is ours and everything else passes through unchanged.
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/host/host.h"
#include "platform/host/host_internal.h"
#include "platform/host/player.h"

namespace host {
namespace {

// Turns the command line into settings in two passes that accept both "--name VALUE" and
// "--name=VALUE". takePlayerOptions runs first and closes the gaps in argv, since parseOptions
// would hand names it does not know to the program as arguments. parseOptions then leaves argv
// alone, fills Options and collects the program's own arguments in Options::args, the program name
// first. Both reset their results on entry, stop at the first malformed option with a message in
// error, and let a later option replace an earlier one of the same name. Numbers go through
// parseNumber, which writes its result only when the whole text is a number in range.
template <typename T>
bool parseNumber(const std::string& text, T low, T high, T& out) {
    if (text.empty()) return false;
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit, so "12x" gives 12 with end at the
    // x; comparing end with the end of the text refuses it. Leading blanks and a plus sign are
    // refused too, as is a minus sign for unsigned types.
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    if (value < low || value > high) return false;
    out = value;
    return true;
}

std::string lower(std::string s) {
    // tolower is undefined for negative values other than EOF, and plain char may be signed, hence
    // the cast for bytes above 127.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

namespace detail {

// Builds BASE/classics/NAME from the program's file name in lower case: "/opt/SOL" with
// HOME=/home/u and no XDG_DATA_HOME gives /home/u/.local/share/classics/sol. The directory is only
// named here, not created.
std::string defaultUserDir(const std::string& programName) {
    std::string name = lower(std::filesystem::path(programName).filename().string());
    // A path ending in a slash has an empty file name, and "." or ".." would lead to classics
    // itself or its parent instead of a directory of the program's own.
    if (name.empty() || name == "." || name == "..") name = "program";
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::filesystem::path base;
    // A relative XDG_DATA_HOME is ignored, as the result would then depend on the current
    // directory.
    if (xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        base = std::filesystem::temp_directory_path();
    }
    return (base / "classics" / name).string();
}

}  // namespace detail

// Compacts argv in place: kept is the next free slot and does not pass i, so a write cannot
// overtake the reading. argc is changed only on success; after a false return argv may already be
// partly shifted under the old argc.
bool takePlayerOptions(int& argc, char** argv, PlayerOptions& out, std::string& error) {
    out = PlayerOptions{};
    error.clear();
    int kept = argc > 0 ? 1 : 0;
    bool passThrough = false;
    for (int i = kept; i < argc; ++i) {
        const std::string arg = argv[i] ? argv[i] : "";
        std::string name = arg, value;
        bool hasValue = false;
        if (auto eq = arg.find('='); eq != std::string::npos && arg.starts_with("--")) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        // Tested before passThrough is updated. The "--" itself is not one of our names, so it
        // stays in argv, where parseOptions needs it to find the same end of options.
        const bool ours = !passThrough && (name == "--monkey" || name == "--monkey-out" || name == "--monkey-keys" ||
                                           name == "--hang-s");
        passThrough = passThrough || arg == "--";
        if (!ours) {
            argv[kept++] = argv[i];
            continue;
        }
        if (!hasValue) {
            if (i + 1 >= argc || !argv[i + 1]) {
                error = name + " needs a value";
                return false;
            }
            value = argv[++i];
        }
        if (value.empty()) {
            error = name + " needs a value";
            return false;
        }
        if (name == "--monkey") {
            uint64_t seed = 0;
            if (!parseNumber<uint64_t>(value, 0, UINT64_MAX, seed)) {
                error = "--monkey needs a seed, a number, not \"" + value + "\"";
                return false;
            }
            // Every 64-bit number is a valid seed, 0 included, so the optional being set is what
            // tells that a player was asked for.
            out.monkey = seed;
        } else if (name == "--monkey-out") {
            out.monkeyOut = value;
        } else if (name == "--monkey-keys") {
            // Key names split at commas (the comma key is "Comma").
            out.monkeyKeys.clear();
            // For "a,b" the pieces start at 0 and 2, and start then becomes 4, past the size of 3,
            // which ends the loop. Empty pieces are skipped, so "a,,b" gives the same two keys.
            for (size_t start = 0; start <= value.size();) {
                size_t comma = value.find(',', start);
                if (comma == std::string::npos) comma = value.size();
                if (comma > start) out.monkeyKeys.push_back(value.substr(start, comma - start));
                start = comma + 1;
            }
        } else {
            int seconds = 0;
            if (!parseNumber<int>(value, 1, 3600, seconds)) {
                error = "--hang-s needs a number of seconds from 1 to 3600, not \"" + value + "\"";
                return false;
            }
            out.hangSeconds = seconds;
        }
    }
    argc = kept;
    return true;
}

// Walks the arguments once. On a false return, out holds whatever was read before the bad option
// and must not be used as a full set.
bool parseOptions(int argc, char** argv, Options& out, std::string& error) {
    out = Options{};
    error.clear();
    bool userGiven = false;
    bool passThrough = false;
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        if (i > 0 && !passThrough && arg == "--") {
            passThrough = true;  // everything after it is the program's
            continue;
        }
        // Argument 0 is the program name even if it starts with dashes. Single-dash options and
        // plain words are the program's and keep their order.
        if (i == 0 || passThrough || arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
            out.args.push_back(arg);
            continue;
        }
        std::string name = arg;
        // An optional rather than an empty string, so that "--data=" counts as a value given but
        // empty: it is refused below instead of swallowing the next argument.
        std::optional<std::string> inlineValue;
        if (auto eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        static const char* const kWithValue[] = {"--data",  "--user",      "--script", "--run-ms", "--seed",
                                                 "--scale", "--audio-out", "--drive",  "--cwd",
                                                 "--dos-kb", "--xms-kb", "--ems-kb"};
        bool takesValue = false;
        for (const char* known : kWithValue) takesValue = takesValue || name == known;
        if (name == "--headless") {
            if (inlineValue) {
                error = "--headless takes no value";
                return false;
            }
            out.headless = true;
            continue;
        }
        if (!takesValue) {
            // The whole argument is passed on, with any "=value" still attached.
            out.args.push_back(arg);  // not ours: the program's
            continue;
        }
        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < argc && argv[i + 1]) {
            value = argv[++i];
        } else {
            error = name + " needs a value";
            return false;
        }
        if (value.empty()) {
            error = name + " needs a value";
            return false;
        }
        if (name == "--data") {
            out.dataDir = value;
        } else if (name == "--user") {
            out.userDir = value;
            userGiven = true;
        } else if (name == "--script") {
            out.scriptFile = value;
        } else if (name == "--audio-out") {
            out.audioOut = value;
        } else if (name == "--run-ms") {
            int64_t ms = 0;
            // The limit of 2^40 ms is the one script waits have; as microseconds it is about
            // 1.1e15, well within 64 bits.
            if (!parseNumber<int64_t>(value, 0, int64_t(1) << 40, ms)) {
                error = "--run-ms needs a number of milliseconds, not \"" + value + "\"";
                return false;
            }
            out.runMs = ms;
        } else if (name == "--seed") {
            uint32_t seed = 0;
            if (!parseNumber<uint32_t>(value, 0, UINT32_MAX, seed)) {
                error = "--seed needs a number from 0 to 4294967295, not \"" + value + "\"";
                return false;
            }
            out.seed = seed;
        } else if (name == "--dos-kb") {
            uint32_t kb = 0;
            if (!parseNumber<uint32_t>(value, 0, 640, kb)) {
                error = "--dos-kb needs a number of KB from 0 to 640, not \"" + value + "\"";
                return false;
            }
            out.dosKb = kb;
        } else if (name == "--xms-kb") {
            uint32_t kb = 0;
            if (!parseNumber<uint32_t>(value, 0, 65535, kb)) {
                error = "--xms-kb needs a number of KB from 0 to 65535, not \"" + value + "\"";
                return false;
            }
            out.xmsKb = kb;
        } else if (name == "--ems-kb") {
            uint32_t kb = 0;
            if (!parseNumber<uint32_t>(value, 0, 32768, kb)) {
                error = "--ems-kb needs a number of KB from 0 to 32768, not \"" + value + "\"";
                return false;
            }
            out.emsKb = kb;
        } else if (name == "--scale") {
            int scale = 0;
            if (!parseNumber<int>(value, 1, 16, scale)) {
                error = "--scale needs a number from 1 to 16, not \"" + value + "\"";
                return false;
            }
            out.scale = scale;
        } else if (name == "--drive") {
            // L=DIR, L=DIR,rw or L=DIR,ro: one drive letter, a host directory and
            // whether the program may write there (read only unless ",rw").
            std::string spec = value;
            bool writable = false;
            // Only one suffix is cut. "c=/games,rw" becomes drive C, directory /games, writable; a
            // directory whose own name ends in ",ro" needs a second suffix, as in "D=/x,ro,ro" for
            // /x,ro.
            if (spec.size() > 3) {
                const std::string mode = lower(spec.substr(spec.size() - 3));
                if (mode == ",rw" || mode == ",ro") {
                    writable = mode == ",rw";
                    spec.resize(spec.size() - 3);
                }
            }
            // Checked after the suffix is cut, so "C=,rw" fails here for lack of a directory.
            if (spec.size() < 3 || spec[1] != '=' || !std::isalpha(static_cast<unsigned char>(spec[0]))) {
                error = "--drive needs L=DIR or L=DIR,rw (a drive letter and a directory), not \"" + value + "\"";
                return false;
            }
            char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(spec[0])));
            std::string dir = spec.substr(2);
            bool replaced = false;
            for (auto& [l, d] : out.drives) {
                if (l == letter) {
                    d = dir;
                    replaced = true;
                }
            }
            if (!replaced) out.drives.emplace_back(letter, dir);
            // The letter is removed before it may be added again, so it occurs at most once, and a
            // second --drive for the same letter without ",rw" makes the drive read only again.
            std::erase(out.writableDrives, letter);
            if (writable) out.writableDrives += letter;
        } else if (name == "--cwd") {
            // Only the shape is checked: "C:" alone passes, and the letter need not belong to a
            // drive given with --drive, which may still follow.
            if (value.size() < 2 || value[1] != ':' || !std::isalpha(static_cast<unsigned char>(value[0]))) {
                error = "--cwd needs a DOS path with a drive letter (L:\\PATH), not \"" + value + "\"";
                return false;
            }
            out.cwd = value;
        }
    }
    // With an argc of 0 the loop adds nothing; the empty name keeps args[0] valid for the next
    // line and gives the directory name "program".
    if (out.args.empty()) out.args.push_back("");
    // Left until after the loop because --user may stand anywhere on the line.
    if (!userGiven) out.userDir = detail::defaultUserDir(out.args[0]);
    return true;
}

}  // namespace host
