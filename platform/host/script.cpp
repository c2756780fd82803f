// Parsing the headless input script.
#include "platform/host/script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>

namespace host::detail {
namespace {

// Turns script text into a list of timed input events and screenshots. ScriptParser::parse reads a
// line at a time and gives each command to a Builder, whose clock moves on with waits, key presses
// and clicks, while other commands take no time. Scripts count in milliseconds, items in
// microseconds. The clock, hold time and line number are kept in the parser between calls, so a
// script can be fed in pieces; parseScript does a whole one with a fresh parser.
constexpr uint64_t kMaxScriptMs = uint64_t(1) << 40;

// Both lengths must match: "key" fails against "keydown" when a runs out, and "keydown" against
// "key" at the final size test.
bool iequals(const std::string& a, const char* b) {
    size_t n = 0;
    for (; b[n]; ++n) {
        if (n >= a.size() || std::tolower(static_cast<unsigned char>(a[n])) != std::tolower(static_cast<unsigned char>(b[n])))
            return false;
    }
    return n == a.size();
}

bool parseUnsigned(const std::string& s, uint64_t high, uint64_t& out) {
    if (s.empty()) return false;
    uint64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v > high) return false;
    out = v;
    return true;
}

std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// The working state of one parse call. It starts from the parser's saved clock, hold time and
// line, and is simply dropped when a line fails.
class Builder {
public:
    std::vector<ScriptItem> items;
    uint64_t timeUs = 0;
    uint64_t holdUs = 1000;
    int line = 0;

    void event(EventType type, uint64_t at, uint16_t scan = 0, int x = 0, int y = 0, int button = 0) {
        ScriptItem item;
        item.kind = ScriptItem::Kind::Event;
        item.timeUs = at;
        item.event.type = type;
        item.event.scancode = scan;
        item.event.x = x;
        item.event.y = y;
        item.event.button = button;
        item.event.timeUs = at;
        item.line = line;
        items.push_back(std::move(item));
    }

    // Modifiers pressed in order, the key pressed and released after the
    // hold time, the modifiers released in reverse order.
    void press(const std::vector<uint16_t>& mods, uint16_t scan) {
        for (uint16_t m : mods) event(EventType::KeyDown, timeUs, m);
        event(EventType::KeyDown, timeUs, scan);
        event(EventType::KeyUp, timeUs + holdUs, scan);
        for (auto it = mods.rbegin(); it != mods.rend(); ++it) event(EventType::KeyUp, timeUs + holdUs, *it);
        // The clock moves to the release, so presses in a row do not overlap: with a hold of 1000,
        // "ab" typed at 0 gives a down at 0 and up at 1000, b down at 1000 and up at 2000.
        timeUs += holdUs;
    }
};

// "Shift+Ctrl+F1" -> modifiers and key. A single character that is not an
// unshifted key ("?", "A" is not: letters are keys) brings Shift with it.
bool parseKey(const std::string& spec, std::vector<uint16_t>& mods, uint16_t& scan, std::string& error) {
    std::string rest = spec;
    for (;;) {
        auto plus = rest.find('+');
        // A plus at the start or end is the key itself, not a separator: "Ctrl++" gives Ctrl, then
        // the rest "+" stops the loop.
        if (plus == std::string::npos || plus == 0 || plus + 1 >= rest.size()) break;
        std::string prefix = rest.substr(0, plus);
        uint16_t mod = 0;
        if (iequals(prefix, "Shift")) mod = 0x2A;
        else if (iequals(prefix, "Ctrl")) mod = 0x1D;
        else if (iequals(prefix, "Alt")) mod = 0x38;
        else break;
        // A modifier written twice is pressed once, so downs and ups stay paired.
        if (std::find(mods.begin(), mods.end(), mod) == mods.end()) mods.push_back(mod);
        rest = rest.substr(plus + 1);
    }
    // Names are tried before characters, so a character that keyByName knows gets no Shift added.
    if (auto k = keyByName(rest)) {
        scan = *k;
        return true;
    }
    if (rest.size() == 1) {
        if (auto ck = charKey(rest[0])) {
            scan = ck->first;
            // Shift goes in front, so it is pressed first and released last; "Ctrl+?" becomes
            // Shift, Ctrl and the key. If the spec already names Shift, nothing is added.
            if (ck->second && std::find(mods.begin(), mods.end(), uint16_t{0x2A}) == mods.end())
                mods.insert(mods.begin(), 0x2A);
            return true;
        }
    }
    error = "unknown key \"" + rest + "\"";
    return false;
}

}  // namespace

// All or nothing: new items and the advanced clock, hold time and line number are stored only
// after the last line has parsed, so a failed call leaves items and the parser as they were. Each
// call must bring whole lines, since its first line counts as a new one.
bool ScriptParser::parse(const std::string& text, std::vector<ScriptItem>& items, std::string& error) {
    Builder b;
    b.timeUs = timeUs_;
    b.holdUs = holdUs_;
    b.line = line_;
    std::istringstream in(text);
    std::string raw;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(b.line) + ": " + what;
        return false;
    };
    while (std::getline(in, raw)) {
        ++b.line;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        size_t start = raw.find_first_not_of(" \t");
        // A # starts a comment only as the first character after blanks; in "type #1" it is typed.
        if (start == std::string::npos || raw[start] == '#') continue;
        size_t cmdEnd = raw.find_first_of(" \t", start);
        const std::string cmd = raw.substr(start, cmdEnd == std::string::npos ? std::string::npos : cmdEnd - start);
        // The argument text: everything after one separating blank.
        const std::string argText = cmdEnd == std::string::npos ? "" : raw.substr(cmdEnd + 1);
        // Split words serve most commands; type and shot use argText itself, because blanks matter
        // there: "type" followed by two blanks and "a" types a blank, then a.
        const std::vector<std::string> args = words(argText);

        if (iequals(cmd, "wait") || iequals(cmd, "hold")) {
            uint64_t ms = 0;
            if (args.size() != 1 || !parseUnsigned(args[0], kMaxScriptMs, ms))
                return fail(cmd + " needs one number of milliseconds");
            if (iequals(cmd, "wait")) {
                b.timeUs += ms * 1000;
                // The limit above holds for one wait, this one for the sum: from a clock of 0, two
                // waits of 2^40 ms each pass the first test, but the second fails here.
                if (b.timeUs > kMaxScriptMs * 1000) return fail("the script runs too long");
            } else {
                // Applies to the presses and clicks that follow, in later calls too, until the
                // next hold.
                b.holdUs = ms * 1000;
            }
        } else if (iequals(cmd, "key") || iequals(cmd, "keydown") || iequals(cmd, "keyup")) {
            if (args.size() != 1) return fail(cmd + " needs one key name");
            std::vector<uint16_t> mods;
            uint16_t scan = 0;
            std::string why;
            if (!parseKey(args[0], mods, scan, why)) return fail(why);
            if (iequals(cmd, "key")) {
                b.press(mods, scan);
            } else {
                // One event cannot carry a modifier, so a character that brings its own Shift is
                // refused here as well.
                if (!mods.empty()) return fail(cmd + " takes one key without modifiers");
                b.event(iequals(cmd, "keydown") ? EventType::KeyDown : EventType::KeyUp, b.timeUs, scan);
            }
        } else if (iequals(cmd, "type")) {
            if (argText.empty()) return fail("type needs text");
            for (char c : argText) {
                auto ck = charKey(c);
                if (!ck || c == '\r' || c == '\n') {
                    return fail(std::string("cannot type the character \"") + c + "\"");
                }
                std::vector<uint16_t> mods;
                // Shift is pressed and released around each character that needs it, not held
                // across a run of them.
                if (ck->second) mods.push_back(0x2A);
                b.press(mods, ck->first);
            }
        } else if (iequals(cmd, "move") || iequals(cmd, "click") || iequals(cmd, "rclick") || iequals(cmd, "down") ||
                   iequals(cmd, "up")) {
            uint64_t x = 0, y = 0;
            if (args.size() != 2 || !parseUnsigned(args[0], 65535, x) || !parseUnsigned(args[1], 65535, y))
                return fail(cmd + " needs two coordinates X Y");
            const int ix = static_cast<int>(x), iy = static_cast<int>(y);
            // Every mouse command moves first, so a button changes where the pointer already is.
            // Coordinates are not compared with the screen size.
            b.event(EventType::MouseMove, b.timeUs, 0, ix, iy);
            if (iequals(cmd, "click") || iequals(cmd, "rclick")) {
                const int button = iequals(cmd, "click") ? ButtonLeft : ButtonRight;
                b.event(EventType::MouseDown, b.timeUs, 0, ix, iy, button);
                b.event(EventType::MouseUp, b.timeUs + b.holdUs, 0, ix, iy, button);
                b.timeUs += b.holdUs;
            } else if (iequals(cmd, "down")) {
                // down and up leave the clock alone, so a drag lasts only as long as the waits in
                // it: "down 10 10", "wait 50", "up 90 10" from 0 presses at 0, then moves and
                // releases at 50000.
                b.event(EventType::MouseDown, b.timeUs, 0, ix, iy, ButtonLeft);
            } else if (iequals(cmd, "up")) {
                b.event(EventType::MouseUp, b.timeUs, 0, ix, iy, ButtonLeft);
            }
        } else if (iequals(cmd, "shot")) {
            std::string file = argText;
            while (!file.empty() && (file.back() == ' ' || file.back() == '\t')) file.pop_back();
            size_t first = file.find_first_not_of(" \t");
            file = first == std::string::npos ? "" : file.substr(first);
            auto endsWith = [&](const char* ext) {
                // The name must be longer than its extension, so ".png" alone is refused.
                return file.size() > 4 && iequals(file.substr(file.size() - 4), ext);
            };
            if (!endsWith(".png") && !endsWith(".txt")) return fail("shot needs a file name ending in .png or .txt");
            ScriptItem item;
            item.kind = ScriptItem::Kind::Shot;
            item.timeUs = b.timeUs;
            item.file = file;
            item.line = b.line;
            b.items.push_back(std::move(item));
        } else if (iequals(cmd, "focus")) {
            if (args.size() != 1 || (!iequals(args[0], "out") && !iequals(args[0], "in")))
                return fail("focus needs out or in");
            b.event(iequals(args[0], "out") ? EventType::FocusOut : EventType::FocusIn, b.timeUs);
        } else if (iequals(cmd, "quit")) {
            if (!args.empty()) return fail("quit takes nothing");
            // Parsing goes on after quit, so an error in a later line still fails the script.
            b.event(EventType::Quit, b.timeUs);
        } else {
            return fail("unknown command \"" + cmd + "\"");
        }
    }
    // The sort must be stable: with "hold 0" a key's down and up have the same time, and only
    // their order in the list keeps the down first.
    std::stable_sort(b.items.begin(), b.items.end(),
                     [](const ScriptItem& l, const ScriptItem& r) { return l.timeUs < r.timeUs; });
    // Appending keeps the whole list in time order when one parser fills it, as this call's clock
    // began where the last one ended.
    items.insert(items.end(), std::make_move_iterator(b.items.begin()), std::make_move_iterator(b.items.end()));
    timeUs_ = b.timeUs;
    holdUs_ = b.holdUs;
    line_ = b.line;
    return true;
}

// Items are cleared first, so after a failure the list is empty.
bool parseScript(const std::string& text, std::vector<ScriptItem>& items, std::string& error) {
    ScriptParser parser;
    items.clear();
    return parser.parse(text, items, error);
}

}  // namespace host::detail
