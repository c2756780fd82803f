// The random player of a headless run (see monkey.h).
#include "platform/host/monkey.h"

#include <algorithm>
#include <array>

namespace host::detail {
namespace {

// The keys every program meets from a child at the keyboard.
constexpr const char* kCommonKeys[] = {
    "Esc",  "Enter", "Space", "Tab",  "Shift+Tab", "Up",    "Down",   "Left", "Right", "Home",
    "End",  "PgUp",  "PgDn",  "Backspace", "Del",  "Ins",   "F1",     "F2",   "F3",    "F4",
    "F5",   "F6",    "F7",    "F8",   "F9",        "F10",   "Ctrl+x", "Ctrl+v", "Ctrl+z",
};

// These add capitals, inner spaces and punctuation to the lower-case letters and digits that
// text() makes up itself. Adding or removing a word changes what a given seed goes on to produce.
constexpr const char* kWords[] = {
    "cat", "Dog", "hello", "my story", "THE END", "zzzzzz", "a", "12345", "Mum", "x!?",
    "once upon a time", "go", "9", "(ok)", "pony;", "\\/\\/", "A.B", "--", "me & you",
};

}  // namespace

// The seed is the generator's whole starting state. Each choice draws from that one sequence, so
// an added or dropped draw anywhere shifts the choices after it.
Monkey::Monkey(uint64_t seed, std::vector<std::string> keys) : state_(seed), keys_(std::move(keys)) {}

// splitmix64: the same numbers from a seed on every machine and compiler.
uint64_t Monkey::next() {
    // The state itself only steps by an odd constant, wrapping at 64 bits, and so visits all 2^64
    // values before repeating. The mixing below works on a copy and must not be stored back.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Mostly short waits: 45 in 100 come from the 1 to 50 ms range, and only 5 in 100 from 2 to 8
// seconds. The result is a complete script line, newline included, unlike those of point(), key()
// and text().
std::string Monkey::pause() {
    const int r = below(100);
    int ms = 0;
    if (r < 45) ms = between(1, 50);
    else if (r < 80) ms = between(50, 500);
    else if (r < 95) ms = between(500, 2000);
    else ms = between(2000, 8000);
    return "wait " + std::to_string(ms) + "\n";
}

// A point on the screen, in the script's coordinates. Three times in four
// one that is drawn on: a pixel (or character cell) unlike the screen's most
// common one, its plain background, each such pixel as likely as another.
std::string Monkey::point(const Screen& screen) {
    const bool text = screen.mode == ScreenMode::Text;
    const int w = text ? Screen::kTextCols * 8 : screen.width;
    const int h = text ? Screen::kTextRows * 16 : screen.height;
    // An empty screen leaves no range to draw a coordinate from.
    if (w <= 0 || h <= 0) return "0 0";
    // This evenly spread point also serves as the fallback when nothing on the screen stands out.
    int x = below(w), y = below(h);
    if (below(4) == 0) return std::to_string(x) + " " + std::to_string(y);
    if (text) {
        // A cell shows its character in its colours; a blank only its background.
        std::vector<uint32_t> cells;
        for (uint16_t c : screen.cells) {
            const uint8_t ch = c & 0xFF;
            // Blanks that differ only in foreground must count as equal: 0x0720 and 0x0F20 both
            // become 0, while 0x1720 becomes 0x1000.
            cells.push_back(ch == 0 || ch == ' ' || ch == 0xFF ? (c & 0x7000u) : c);
        }
        // Only the copy is sorted; `cells` keeps screen order, since the index found later is
        // turned back into a position.
        std::vector<uint32_t> sorted = cells;
        std::sort(sorted.begin(), sorted.end());
        uint32_t background = 0;
        size_t most = 0;
        // Walks the runs of equal values, i to j being one run. On a tie the smaller value stays
        // the background.
        for (size_t i = 0; i < sorted.size();) {
            size_t j = i;
            while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
            if (j - i > most) {
                most = j - i;
                background = sorted[i];
            }
            i = j;
        }
        const size_t drawn = cells.size() - most;
        // Also catches an empty cell list, and keeps the modulo below from dividing by zero.
        if (drawn == 0) return std::to_string(x) + " " + std::to_string(y);
        size_t pick = static_cast<size_t>(next() % drawn);
        for (size_t i = 0; i < cells.size(); ++i) {
            // The countdown runs only on drawn cells, because && skips it for background ones. A
            // pick of 0 takes the first drawn cell.
            if (cells[i] != background && pick-- == 0) {
                // Cell 85 is column 5 of row 1, so x falls in 40 to 47 and y in 16 to 31.
                x = static_cast<int>(i % Screen::kTextCols) * 8 + below(8);
                y = static_cast<int>(i / Screen::kTextCols) * 16 + below(16);
                break;
            }
        }
        return std::to_string(x) + " " + std::to_string(y);
    }
    // The smaller of the two sizes keeps the loops inside the buffer if it is shorter than width
    // times height.
    const size_t count = std::min(screen.pixels.size(), static_cast<size_t>(w) * static_cast<size_t>(h));
    std::array<size_t, 256> histogram{};
    for (size_t i = 0; i < count; ++i) ++histogram[screen.pixels[i]];
    // max_element returns the first maximum, so the lowest palette index wins a tie.
    const auto background = static_cast<uint8_t>(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
    const size_t drawn = count - histogram[background];
    if (drawn == 0) return std::to_string(x) + " " + std::to_string(y);
    size_t pick = static_cast<size_t>(next() % drawn);
    for (size_t i = 0; i < count; ++i) {
        if (screen.pixels[i] != background && pick-- == 0) {
            x = static_cast<int>(i % static_cast<size_t>(w));
            y = static_cast<int>(i / static_cast<size_t>(w));
            break;
        }
    }
    return std::to_string(x) + " " + std::to_string(y);
}

// With program keys given, they take 15 in 100 and the common keys 40; without them the common
// keys take all 55. The rest are 20 letters, 15 digits and 10 Alt+letter combinations.
std::string Monkey::key() {
    const int r = below(100);
    if (!keys_.empty() && r < 15) return keys_[static_cast<size_t>(below(static_cast<int>(keys_.size())))];
    if (r < 55) return kCommonKeys[below(static_cast<int>(std::size(kCommonKeys)))];
    const char c = r < 75 ? static_cast<char>('a' + below(26)) : static_cast<char>('0' + below(10));
    if (r >= 90) return std::string("Alt+") + static_cast<char>('a' + below(26));
    return std::string(1, c);
}

std::string Monkey::text() {
    const int r = below(10);
    if (r < 6) return kWords[below(static_cast<int>(std::size(kWords)))];
    // Letters and digits, now and then far more than a field holds.
    const int n = r < 9 ? between(1, 12) : between(40, 300);
    std::string s;
    for (int i = 0; i < n; ++i) {
        const int k = below(40);
        // Of 40 values, 26 are letters, 10 digits and 4 spaces; 30 gives '4'.
        s += k < 26 ? static_cast<char>('a' + k) : k < 36 ? static_cast<char>('0' + k - 26) : ' ';
    }
    // Both length ranges start at 1 or more, so front() has a character to look at.
    if (s.front() == ' ') s.front() = 'q';
    return s;
}

// Each band of r is one kind of action, its width the chance in 1000: 300 for a click, 4 for a
// single quit. Points are chosen from the screen as it is now, before any of the returned lines
// has run.
std::string Monkey::action(const Screen& screen) {
    const int r = below(1000);
    if (r < 300) return "click " + point(screen) + "\n";
    if (r < 360) {
        const std::string p = point(screen);
        // The point is kept in p because a second call would land elsewhere, and the two clicks
        // would not form a double click.
        return "click " + p + "\nwait " + std::to_string(between(20, 250)) + "\nclick " + p + "\n";
    }
    if (r < 410) return "rclick " + point(screen) + "\n";
    // A drag: the press is followed by one or more waits and moves, and the closing up releases
    // the button.
    if (r < 470) {
        std::string s = "down " + point(screen) + "\n";
        for (int steps = between(1, 5); steps > 0; --steps) {
            s += "wait " + std::to_string(between(5, 80)) + "\nmove " + point(screen) + "\n";
        }
        return s + "wait " + std::to_string(between(1, 60)) + "\nup " + point(screen) + "\n";
    }
    if (r < 490) return "hold " + std::to_string(between(200, 1500)) + "\nclick " + point(screen) + "\nhold 1\n";
    if (r < 540) return "move " + point(screen) + "\n";
    if (r < 840) return "key " + key() + "\n";
    if (r < 860) {
        static constexpr const char* kHeld[] = {"Up", "Down", "Left", "Right", "Space", "Enter"};
        const std::string k = kHeld[below(static_cast<int>(std::size(kHeld)))];
        return "keydown " + k + "\nwait " + std::to_string(between(100, 1500)) + "\nkeyup " + k + "\n";
    }
    if (r < 930) return "type " + text() + "\n";
    if (r < 945) return "focus out\nwait " + std::to_string(between(10, 3000)) + "\nfocus in\n";
    if (r < 949) return "quit\n";
    if (r < 950) return "quit\nwait " + std::to_string(between(1, 400)) + "\nquit\n";
    // A burst of keys as from a fist on the keyboard.
    std::string s;
    // The keys follow one another without a wait between them.
    for (int n = between(3, 12); n > 0; --n) s += "key " + key() + "\n";
    return s;
}

}  // namespace host::detail
