/*
 * Turns resource script text into a flat token list, doing the work of a small C preprocessor on
 * the way. A file is read whole, then processed line by line: continuations are joined, comments
 * removed, directives obeyed, and the remaining text split into tokens with defined names
 * replaced. An #include runs the same steps recursively and appends to the same list, so its
 * tokens land at the point of inclusion. Definitions, the list of files read and the include depth
 * are shared across that recursion, so order matters: a name affects only text after its #define.
 * The first error stops the run and is returned as a message.
 */
#include "tools/rc/lexer.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tools::rc {
namespace {

// Path characters belong to words, so an unquoted res\main.ico is one token. A minus sign does
// not, so -1 becomes two tokens.
bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '\\' || c == '/' ||
           c == ':' || c == '$';
}

// A word that is a number: decimal or 0x hex, with an optional L or U suffix.
bool parseNumber(const std::string& w, uint32_t& value, bool& isLong) {
    size_t i = 0, end = w.size();
    isLong = false;
    // Suffixes may come in either order and repeat, as in 10UL, but only an L sets isLong.
    while (end > 0 && (w[end - 1] == 'L' || w[end - 1] == 'l' || w[end - 1] == 'U' || w[end - 1] == 'u')) {
        if (w[end - 1] == 'L' || w[end - 1] == 'l') isLong = true;
        --end;
    }
    int base = 10;
    // Needs a digit after the prefix; a bare 0x falls through to decimal and fails at the x. A
    // leading zero does not mean octal: 010 is ten.
    if (end > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) base = 16, i = 2;
    if (i >= end) return false;
    uint64_t v = 0;
    for (; i < end; ++i) {
        int d;
        char c = w[i];
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c))) d = std::tolower(c) - 'a' + 10;
        else return false;
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        // Checked after each digit, so v is at most 32 bits wide before the next multiplication
        // and the 64-bit sum cannot wrap. 4294967296 is refused, and the caller then keeps it as a
        // word.
        if (v > 0xFFFFFFFFu) return false;
    }
    value = static_cast<uint32_t>(v);
    return true;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

}  // namespace

std::string Preprocessor::findFile(const std::string& name, const std::string& fromDir) const {
    namespace fs = std::filesystem;
    std::string n = name;
    // Scripts may write paths with backslashes; they are turned into slashes so that the lookup
    // also works where a backslash is not a separator.
    for (char& c : n)
        if (c == '\\') c = '/';
    // A name the file system refuses (too long, say) is a file not found.
    std::error_code ec;
    if (fs::path(n).is_absolute()) return fs::is_regular_file(n, ec) ? n : "";
    // The directory of the including file is tried first, then the include directories in the
    // order given; the first regular file wins. An empty result means not found.
    std::vector<std::string> dirs{fromDir};
    dirs.insert(dirs.end(), includeDirs_.begin(), includeDirs_.end());
    for (const std::string& d : dirs) {
        fs::path p = fs::path(d) / n;
        if (fs::is_regular_file(p, ec)) return p.string();
    }
    return "";
}

void Preprocessor::expand(const Token& t, std::vector<Token>& out, int depth) {
    auto it = t.kind == Token::Word ? defines_.find(t.text) : defines_.end();
    // Names that expand into each other stop after a fixed depth and size.
    if (depth > 32 || ++expansions_ > 100000) {
        overflow_ = true;
        return;
    }
    if (it == defines_.end()) {
        out.push_back(t);
        return;
    }
    // Works on a copy, so the stored definition keeps its own position while the output token
    // carries the place of use, where an error message should point.
    for (Token d : it->second) {
        d.file = t.file;
        d.line = t.line;
        expand(d, out, depth + 1);
    }
}

bool Preprocessor::tokenizeLine(const std::string& line, const std::string& file, int lineNo,
                                std::vector<Token>& out, std::string& error) {
    size_t i = 0;
    auto where = [&] { return file + ":" + std::to_string(lineNo) + ": "; };
    while (i < line.size()) {
        char c = line[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        Token t;
        t.file = file;
        t.line = lineNo;
        // An L directly before the quote is skipped, so L"text" gives the same token as "text".
        // String tokens go straight to the output and are not expanded.
        if (c == '"' || ((c == 'L' || c == 'l') && i + 1 < line.size() && line[i + 1] == '"')) {
            if (c != '"') ++i;
            ++i;
            t.kind = Token::String;
            for (;;) {
                if (i >= line.size()) return error = where() + "string not closed", false;
                char s = line[i++];
                if (s == '"') {
                    // A doubled quote stands for one quote character: "a""b" yields a"b.
                    if (i < line.size() && line[i] == '"') {
                        t.text += '"';
                        ++i;
                        continue;
                    }
                    break;
                }
                if (s != '\\') {
                    t.text += s;
                    continue;
                }
                if (i >= line.size()) return error = where() + "string not closed", false;
                char e = line[i++];
                switch (e) {
                case 'n': t.text += '\n'; break;
                case 't': t.text += '\t'; break;
                case 'a': t.text += '\a'; break;
                case 'r': t.text += '\r'; break;
                case 'b': t.text += '\b'; break;
                case 'x': {
                    // Takes at most two hex digits, so \x41B is the character 0x41 followed by a
                    // B. With no digit after the x, the result is a zero character.
                    int v = 0, n = 0;
                    while (n < 2 && i < line.size() && std::isxdigit(static_cast<unsigned char>(line[i]))) {
                        char h = static_cast<char>(std::tolower(line[i++]));
                        v = v * 16 + (h <= '9' ? h - '0' : h - 'a' + 10);
                        ++n;
                    }
                    t.text += static_cast<char>(v);
                    break;
                }
                default:
                    if (e >= '0' && e <= '7') {
                        // Up to three octal digits, the first already in e: \101 gives 1 * 64 + 0
                        // * 8 + 1 = 65.
                        int v = e - '0', n = 1;
                        while (n < 3 && i < line.size() && line[i] >= '0' && line[i] <= '7') v = v * 8 + (line[i++] - '0'), ++n;
                        t.text += static_cast<char>(v);
                    } else {
                        t.text += e;  // \\ \" and any other character stand for themselves
                    }
                }
            }
            out.push_back(t);
            continue;
        }
        if (isWordChar(c)) {
            size_t j = i;
            while (j < line.size() && isWordChar(line[j])) ++j;
            t.text = line.substr(i, j - i);
            i = j;
            // A word that starts with a digit but does not parse as a number, such as 3d.ico,
            // stays a word and can still be a file name.
            if (std::isdigit(static_cast<unsigned char>(t.text[0])) && parseNumber(t.text, t.value, t.isLong))
                t.kind = Token::Number;
            else
                t.kind = Token::Word;
            // The expansion budget applies to one source word, so a long line is not penalised for
            // its length.
            expansions_ = 0;
            expand(t, out, 0);
            if (overflow_) return error = where() + "'" + t.text + "' expands without end", false;
            continue;
        }
        if (std::string(",|&+-~(){}*/").find(c) != std::string::npos) {
            t.kind = Token::Punct;
            t.text = std::string(1, c);
            out.push_back(t);
            ++i;
            continue;
        }
        return error = where() + "unexpected character '" + std::string(1, c) + "'", false;
    }
    return true;
}

bool Preprocessor::runFile(const std::string& path, std::vector<Token>& out, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return error = "cannot open " + path, false;
    std::stringstream ss;
    // The file is opened in binary mode, so carriage returns arrive here and are removed in run.
    ss << f.rdbuf();
    // Recorded before processing and once per reading, so a file included twice is listed twice.
    filesRead_.push_back(path);
    return run(ss.str(), path, std::filesystem::path(path).parent_path().string(), out, error);
}

bool Preprocessor::run(const std::string& text, const std::string& file, const std::string& dir,
                       std::vector<Token>& out, std::string& error) {
    // Also ends a file that includes itself without a guard. The depth counts the main script, so
    // the seventeenth nested level is refused.
    if (++includeDepth_ > 16) return error = file + ": includes nested too deeply", false;
    const std::string ext = std::filesystem::path(file).extension().string();
    // For headers only the directives count: their defines and includes take effect, while
    // ordinary lines such as C declarations produce no tokens.
    const bool headerOnly = ext == ".h" || ext == ".H" || ext == ".hpp";
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    bool inComment = false;
    std::vector<bool> active;  // the #if stack: whether each level is taken
    std::vector<bool> taken;   // whether some branch of each level was taken
    auto live = [&] {
        for (bool a : active)
            if (!a) return false;
        return true;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        const int startLine = lineNo;
        // Handles CR LF endings as well: the carriage return goes first, which exposes a backslash
        // before it. Joining happens before comments are stripped, so a // comment ending in a
        // backslash swallows the next line too. Messages use startLine, the first line of the
        // joined group.
        while (!raw.empty() && (raw.back() == '\\' || raw.back() == '\r')) {
            if (raw.back() == '\r') {
                raw.pop_back();
                continue;
            }
            raw.pop_back();
            std::string more;
            if (!std::getline(in, more)) break;
            ++lineNo;
            raw += more;
        }
        // Strip comments, keeping strings intact.
        std::string line;
        for (size_t i = 0; i < raw.size(); ++i) {
            // inComment outlives the line, so a block comment may span several lines.
            if (inComment) {
                if (raw.compare(i, 2, "*/") == 0) inComment = false, ++i;
                continue;
            }
            if (raw[i] == '"') {
                size_t j = i + 1;
                while (j < raw.size() && raw[j] != '"') j += raw[j] == '\\' ? 2 : 1;
                line += raw.substr(i, j + 1 - i);
                i = j;
                continue;
            }
            if (raw.compare(i, 2, "//") == 0) break;
            if (raw.compare(i, 2, "/*") == 0) {
                inComment = true, ++i;
                line += ' ';
                continue;
            }
            line += raw[i];
        }
        const std::string t = trim(line);
        const std::string where = file + ":" + std::to_string(startLine) + ": ";
        if (!t.empty() && t[0] == '#') {
            std::string rest = trim(t.substr(1));
            size_t sp = rest.find_first_of(" \t");
            std::string directive = rest.substr(0, sp);
            std::string arg = sp == std::string::npos ? "" : trim(rest.substr(sp));
            if (directive == "ifdef" || directive == "ifndef") {
                // Conditionals are tracked even inside a skipped branch; otherwise an inner #endif
                // would close the outer level. live() requires each level to be active, so an
                // inner condition that holds cannot revive skipped text.
                bool on = defines_.count(arg) > 0;
                if (directive == "ifndef") on = !on;
                active.push_back(on), taken.push_back(on);
            } else if (directive == "if") {
                // No expression is evaluated: text other than 0 counts as true, and an argument
                // beginning with defined becomes a lookup once parentheses and blanks are removed.
                bool on = arg != "0" && !arg.empty();
                if (arg.rfind("defined", 0) == 0) {
                    std::string name = arg.substr(7);
                    name.erase(std::remove_if(name.begin(), name.end(), [](char ch) { return ch == '(' || ch == ')' || ch == ' '; }), name.end());
                    on = defines_.count(name) > 0;
                }
                active.push_back(on), taken.push_back(on);
            } else if (directive == "else") {
                if (active.empty()) return error = where + "#else without #if", false;
                // The branch is live only if the level has not been taken yet. Setting taken
                // afterwards means a further #else at the same level stays off.
                active.back() = !taken.back();
                taken.back() = true;
            } else if (directive == "endif") {
                if (active.empty()) return error = where + "#endif without #if", false;
                active.pop_back(), taken.pop_back();
            } else if (!live()) {
                // skipped
            } else if (directive == "define") {
                // Reached only in live text, as are the directives below, so a skipped branch
                // cannot change definitions, pull in files or fail on an unknown directive.
                size_t e = arg.find_first_of(" \t");
                std::string name = arg.substr(0, e);
                if (name.empty() || name.find('(') != std::string::npos)
                    return error = where + "only plain #define NAME VALUE is understood", false;
                std::vector<Token> body;
                // The body is tokenised now, so names already defined are replaced at once. After
                // #define A 1 and #define B A, redefining A as 2 leaves B at 1. Names not yet
                // defined stay as words and are looked up when B is used.
                if (e != std::string::npos && !tokenizeLine(arg.substr(e), file, startLine, body, error)) return false;
                defines_[name] = body;
            } else if (directive == "undef") {
                defines_.erase(arg);
            } else if (directive == "include") {
                if (arg.size() < 2) return error = where + "bad #include", false;
                const bool system = arg[0] == '<';
                std::string name = arg.substr(1, arg.find(system ? '>' : '"', 1) - 1);
                std::string path = findFile(name, dir);
                if (path.empty()) {
                    // A missing header in angle brackets is passed over silently, while a missing
                    // quoted one is an error. One that is found is read like any other file.
                    if (system) continue;  // the platform's own headers: nothing a script needs
                    return error = where + "cannot find include file " + name, false;
                }
                if (!runFile(path, out, error)) return false;
            } else if (directive == "pragma" || directive == "error" || directive == "line") {
                if (directive == "error") return error = where + "#error " + arg, false;
            } else {
                return error = where + "unknown directive #" + directive, false;
            }
            continue;
        }
        if (!live() || headerOnly) continue;
        if (!tokenizeLine(line, file, startLine, out, error)) return false;
    }
    // Each file must close its own conditionals, because the stack is local to this call.
    if (!active.empty()) return error = file + ": #if without #endif", false;
    --includeDepth_;
    return true;
}

}  // namespace tools::rc
