#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tools/rc/lexer.h"
#include "tools/rc/rc.h"

namespace tools::rc {
namespace {

using win16::ResId;
using win16::ResourceEntry;

// Names the scripts use without including the platform's header.
const std::map<std::string, uint32_t>& builtins() {
    static const std::map<std::string, uint32_t> table = {
        {"WS_OVERLAPPED", 0x00000000}, {"WS_POPUP", 0x80000000}, {"WS_CHILD", 0x40000000},
        {"WS_MINIMIZE", 0x20000000}, {"WS_VISIBLE", 0x10000000}, {"WS_DISABLED", 0x08000000},
        {"WS_CLIPSIBLINGS", 0x04000000}, {"WS_CLIPCHILDREN", 0x02000000}, {"WS_MAXIMIZE", 0x01000000},
        {"WS_CAPTION", 0x00C00000}, {"WS_BORDER", 0x00800000}, {"WS_DLGFRAME", 0x00400000},
        {"WS_VSCROLL", 0x00200000}, {"WS_HSCROLL", 0x00100000}, {"WS_SYSMENU", 0x00080000},
        {"WS_THICKFRAME", 0x00040000}, {"WS_GROUP", 0x00020000}, {"WS_TABSTOP", 0x00010000},
        {"WS_MINIMIZEBOX", 0x00020000}, {"WS_MAXIMIZEBOX", 0x00010000},
        {"WS_OVERLAPPEDWINDOW", 0x00CF0000}, {"WS_POPUPWINDOW", 0x80880000},
        {"DS_ABSALIGN", 0x01}, {"DS_SYSMODAL", 0x02}, {"DS_LOCALEDIT", 0x20}, {"DS_SETFONT", 0x40},
        {"DS_MODALFRAME", 0x80}, {"DS_NOIDLEMSG", 0x100},
        {"SS_LEFT", 0}, {"SS_CENTER", 1}, {"SS_RIGHT", 2}, {"SS_ICON", 3}, {"SS_BLACKRECT", 4},
        {"SS_GRAYRECT", 5}, {"SS_WHITERECT", 6}, {"SS_BLACKFRAME", 7}, {"SS_GRAYFRAME", 8},
        {"SS_WHITEFRAME", 9}, {"SS_SIMPLE", 11}, {"SS_LEFTNOWORDWRAP", 12}, {"SS_NOPREFIX", 0x80},
        {"BS_PUSHBUTTON", 0}, {"BS_DEFPUSHBUTTON", 1}, {"BS_CHECKBOX", 2}, {"BS_AUTOCHECKBOX", 3},
        {"BS_RADIOBUTTON", 4}, {"BS_3STATE", 5}, {"BS_AUTO3STATE", 6}, {"BS_GROUPBOX", 7},
        {"BS_USERBUTTON", 8}, {"BS_AUTORADIOBUTTON", 9}, {"BS_OWNERDRAW", 0xB}, {"BS_LEFTTEXT", 0x20},
        {"ES_LEFT", 0}, {"ES_CENTER", 1}, {"ES_RIGHT", 2}, {"ES_MULTILINE", 4}, {"ES_UPPERCASE", 8},
        {"ES_LOWERCASE", 0x10}, {"ES_PASSWORD", 0x20}, {"ES_AUTOVSCROLL", 0x40}, {"ES_AUTOHSCROLL", 0x80},
        {"ES_NOHIDESEL", 0x100}, {"ES_OEMCONVERT", 0x400}, {"ES_READONLY", 0x800}, {"ES_WANTRETURN", 0x1000},
        {"LBS_NOTIFY", 1}, {"LBS_SORT", 2}, {"LBS_NOREDRAW", 4}, {"LBS_MULTIPLESEL", 8},
        {"LBS_OWNERDRAWFIXED", 0x10}, {"LBS_OWNERDRAWVARIABLE", 0x20}, {"LBS_HASSTRINGS", 0x40},
        {"LBS_USETABSTOPS", 0x80}, {"LBS_NOINTEGRALHEIGHT", 0x100}, {"LBS_MULTICOLUMN", 0x200},
        {"LBS_WANTKEYBOARDINPUT", 0x400}, {"LBS_EXTENDEDSEL", 0x800}, {"LBS_DISABLENOSCROLL", 0x1000},
        {"LBS_STANDARD", 0x00A00003},
        {"CBS_SIMPLE", 1}, {"CBS_DROPDOWN", 2}, {"CBS_DROPDOWNLIST", 3}, {"CBS_AUTOHSCROLL", 0x40},
        {"CBS_SORT", 0x100}, {"CBS_HASSTRINGS", 0x200},
        {"SBS_HORZ", 0}, {"SBS_VERT", 1},
        {"IDOK", 1}, {"IDCANCEL", 2}, {"IDABORT", 3}, {"IDRETRY", 4}, {"IDIGNORE", 5}, {"IDYES", 6}, {"IDNO", 7},
        {"VK_BACK", 0x08}, {"VK_TAB", 0x09}, {"VK_RETURN", 0x0D}, {"VK_SHIFT", 0x10}, {"VK_CONTROL", 0x11},
        {"VK_MENU", 0x12}, {"VK_PAUSE", 0x13}, {"VK_ESCAPE", 0x1B}, {"VK_SPACE", 0x20}, {"VK_PRIOR", 0x21},
        {"VK_NEXT", 0x22}, {"VK_END", 0x23}, {"VK_HOME", 0x24}, {"VK_LEFT", 0x25}, {"VK_UP", 0x26},
        {"VK_RIGHT", 0x27}, {"VK_DOWN", 0x28}, {"VK_INSERT", 0x2D}, {"VK_DELETE", 0x2E}, {"VK_HELP", 0x2F},
        {"VK_F1", 0x70}, {"VK_F2", 0x71}, {"VK_F3", 0x72}, {"VK_F4", 0x73}, {"VK_F5", 0x74}, {"VK_F6", 0x75},
        {"VK_F7", 0x76}, {"VK_F8", 0x77}, {"VK_F9", 0x78}, {"VK_F10", 0x79}, {"VK_F11", 0x7A}, {"VK_F12", 0x7B},
    };
    return table;
}

struct Style {
    uint32_t set = 0, clear = 0;
    uint32_t apply(uint32_t base) const { return (base | set) & ~clear; }
};

class Bytes {
public:
    void u8(uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
    void u16(uint32_t v) { u8(v), u8(v >> 8); }
    void u32(uint32_t v) { u16(v), u16(v >> 16); }
    void sz(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        u8(0);
    }
    std::vector<uint8_t> b;
};

uint16_t rd16(const std::vector<uint8_t>& d, size_t at) { return static_cast<uint16_t>(d[at] | (d[at + 1] << 8)); }
uint32_t rd32(const std::vector<uint8_t>& d, size_t at) { return rd16(d, at) | (static_cast<uint32_t>(rd16(d, at + 2)) << 16); }

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

class Compiler {
public:
    Compiler(std::vector<Token> tokens, Preprocessor& pp) : t_(std::move(tokens)), pp_(pp) {}

    bool run(Result& result, std::string& error) {
        try {
            while (pos_ < t_.size()) statement();
            flushStrings();
        } catch (const std::string& e) {
            error = e;
            return false;
        }
        result.resources = std::move(out_);
        return true;
    }

private:
    // --- tokens ---------------------------------------------------------
    const Token& peek(size_t ahead = 0) const {
        static const Token end;
        return pos_ + ahead < t_.size() ? t_[pos_ + ahead] : end;
    }
    const Token& next() {
        const Token& t = peek();
        if (t.kind == Token::End) fail("unexpected end of script");
        ++pos_;
        return t;
    }
    [[noreturn]] void fail(const std::string& message) const {
        const Token& t = pos_ < t_.size() ? t_[pos_] : (t_.empty() ? peek() : t_.back());
        throw (t.file.empty() ? std::string("script") : t.file + ":" + std::to_string(t.line)) + ": " + message;
    }
    bool isWord(const char* w, size_t ahead = 0) const {
        const Token& t = peek(ahead);
        return t.kind == Token::Word && upper(t.text) == w;
    }
    bool isPunct(char c) const { return peek().kind == Token::Punct && peek().text[0] == c; }
    bool accept(char c) {
        if (!isPunct(c)) return false;
        ++pos_;
        return true;
    }
    void comma() { accept(','); }
    bool isBegin() const { return isWord("BEGIN") || isPunct('{'); }
    bool isEnd() const { return isWord("END") || isPunct('}'); }
    void begin() {
        if (!isBegin()) fail("BEGIN expected");
        ++pos_;
    }
    std::string string() {
        if (peek().kind != Token::String) fail("string expected");
        return next().text;
    }

    // --- numbers --------------------------------------------------------
    uint32_t primary(bool& isLong) {
        if (accept('(')) {
            uint32_t v = expr(isLong);
            if (!accept(')')) fail("')' expected");
            return v;
        }
        if (accept('-')) return 0u - primary(isLong);
        if (accept('~')) return ~primary(isLong);
        if (isWord("NOT")) {
            ++pos_;
            return ~primary(isLong);
        }
        const Token& t = next();
        if (t.kind == Token::Number) {
            isLong = isLong || t.isLong;
            return t.value;
        }
        if (t.kind == Token::Word) {
            auto it = builtins().find(t.text);
            if (it != builtins().end()) return it->second;
            --pos_;
            fail("unknown name '" + t.text + "'");
        }
        --pos_;
        fail("number expected");
    }
    uint32_t sum(bool& isLong) {
        uint32_t v = primary(isLong);
        for (;;) {
            if (accept('+')) v += primary(isLong);
            else if (accept('-')) v -= primary(isLong);
            else return v;
        }
    }
    uint32_t conj(bool& isLong) {
        uint32_t v = sum(isLong);
        while (accept('&')) v &= sum(isLong);
        return v;
    }
    uint32_t expr(bool& isLong) {
        uint32_t v = conj(isLong);
        while (accept('|')) v |= conj(isLong);
        return v;
    }
    uint32_t number() {
        bool isLong = false;
        return expr(isLong);
    }
    int16_t coord() { return static_cast<int16_t>(number()); }
    // A style: terms joined by '|', each possibly "NOT term".
    Style style() {
        Style s;
        do {
            if (isWord("NOT")) {
                ++pos_;
                bool l = false;
                uint32_t v = sum(l);
                s.clear |= v, s.set &= ~v;
            } else {
                bool l = false;
                uint32_t v = sum(l);
                s.set |= v, s.clear &= ~v;
            }
        } while (accept('|'));
        return s;
    }
    bool atNumber() const {
        const Token& t = peek();
        return t.kind == Token::Number || (t.kind == Token::Punct && std::string("(-~").find(t.text[0]) != std::string::npos) ||
               (t.kind == Token::Word && (builtins().count(t.text) || upper(t.text) == "NOT"));
    }

    // --- resources ------------------------------------------------------
    ResId nameOrNumber() {
        const Token& t = next();
        if (t.kind == Token::Number) {
            if (t.value > 0x7FFF) fail("resource id " + std::to_string(t.value) + " above 32767");
            return ResId{static_cast<uint16_t>(t.value), {}};
        }
        if (t.kind == Token::Word || t.kind == Token::String) {
            if (t.text.empty() || t.text.size() > 255) fail("bad resource name");
            return ResId{0, upper(t.text)};
        }
        --pos_;
        fail("resource name expected");
    }
    uint16_t options(uint16_t flags) {
        for (;;) {
            if (isWord("PRELOAD")) flags |= 0x40;
            else if (isWord("LOADONCALL")) flags &= ~0x40;
            else if (isWord("MOVEABLE")) flags |= 0x10;
            else if (isWord("FIXED")) flags &= ~0x10;
            else if (isWord("DISCARDABLE")) flags |= 0x1000;
            else if (isWord("PURE")) flags |= 0x20;
            else if (isWord("IMPURE")) flags &= ~0x20;
            else return flags;
            ++pos_;
        }
    }
    void add(ResId type, ResId name, uint16_t flags, std::vector<uint8_t> bytes) {
        for (const ResourceEntry& r : out_)
            if (r.type == type && r.name == name) fail("resource defined twice");
        out_.push_back(ResourceEntry{std::move(type), std::move(name), flags, std::move(bytes)});
    }
    std::vector<uint8_t> readFile() {
        const Token& t = next();
        if (t.kind != Token::String && t.kind != Token::Word) fail("file name expected");
        std::string dir = std::filesystem::path(t.file).parent_path().string();
        std::string path = pp_.findFile(t.text, dir.empty() ? baseDir : dir);
        if (path.empty()) {
            --pos_;
            fail("cannot find file " + t.text);
        }
        std::ifstream f(path, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        std::string s = ss.str();
        files.push_back(path);
        return std::vector<uint8_t>(s.begin(), s.end());
    }

    void statement() {
        if (isWord("STRINGTABLE")) {
            ++pos_;
            stringFlags_ = options(stringFlags_);
            begin();
            while (!isEnd()) {
                uint32_t id = number();
                comma();
                std::string s = string();
                if (id > 0xFFFF) fail("string id above 65535");
                if (s.size() > 255) fail("string longer than 255 characters");
                if (strings_.count(static_cast<uint16_t>(id))) fail("string " + std::to_string(id) + " defined twice");
                strings_[static_cast<uint16_t>(id)] = s;
            }
            ++pos_;
            return;
        }
        ResId name = nameOrNumber();
        const Token& typeToken = next();
        const std::string type = typeToken.kind == Token::Word ? upper(typeToken.text) : "";
        if (type == "MENU") return menu(name);
        if (type == "ACCELERATORS") return accelerators(name);
        if (type == "DIALOG") return dialog(name);
        if (type == "ICON" || type == "CURSOR") return iconOrCursor(name, type == "CURSOR");
        if (type == "BITMAP") {
            uint16_t flags = options(0x0030);
            std::vector<uint8_t> file = readFile();
            if (file.size() < 14 + 12 || file[0] != 'B' || file[1] != 'M') fail("not a bitmap file");
            return add(ResId{win16::RT_BITMAP, {}}, name, flags, std::vector<uint8_t>(file.begin() + 14, file.end()));
        }
        ResId typeId;
        if (type == "RCDATA") typeId = ResId{win16::RT_RCDATA, {}};
        else if (type == "FONT") typeId = ResId{win16::RT_FONT, {}};
        else if (typeToken.kind == Token::Number && typeToken.value <= 0x7FFF) typeId = ResId{static_cast<uint16_t>(typeToken.value), {}};
        else if (typeToken.kind == Token::Word || typeToken.kind == Token::String) typeId = ResId{0, upper(typeToken.text)};
        else fail("resource type expected");
        uint16_t flags = options(0x0030);
        if (isBegin()) return add(typeId, name, flags, rawData());
        add(typeId, name, flags, readFile());
    }

    std::vector<uint8_t> rawData() {
        begin();
        Bytes b;
        while (!isEnd()) {
            if (peek().kind == Token::String) {
                for (char c : next().text) b.u8(static_cast<uint8_t>(c));
            } else {
                bool isLong = false;
                uint32_t v = expr(isLong);
                if (isLong) b.u32(v);
                else b.u16(v);
            }
            comma();
        }
        ++pos_;
        return std::move(b.b);
    }

    void menuItems(Bytes& b, int depth) {
        if (depth > 8) fail("menus nested too deeply");
        begin();
        std::vector<size_t> itemStarts;
        while (!isEnd()) {
            itemStarts.push_back(b.b.size());
            if (isWord("POPUP")) {
                ++pos_;
                std::string text = string();
                uint16_t flags = menuOptions() | 0x10;
                b.u16(flags);
                b.sz(text);
                menuItems(b, depth + 1);
            } else if (isWord("MENUITEM")) {
                ++pos_;
                if (isWord("SEPARATOR")) {
                    ++pos_;
                    b.u16(0), b.u16(0), b.u8(0);
                    continue;
                }
                std::string text = string();
                comma();
                uint32_t id = number();
                uint16_t flags = menuOptions();
                b.u16(flags), b.u16(id);
                b.sz(text);
            } else {
                fail("MENUITEM or POPUP expected");
            }
        }
        ++pos_;
        if (itemStarts.empty()) fail("empty menu");
        b.b[itemStarts.back()] |= 0x80;  // MF_END on the last item of each level
    }
    uint16_t menuOptions() {
        uint16_t flags = 0;
        for (;;) {
            comma();
            if (isWord("GRAYED")) flags |= 0x01;
            else if (isWord("INACTIVE")) flags |= 0x02;
            else if (isWord("CHECKED")) flags |= 0x08;
            else if (isWord("MENUBARBREAK")) flags |= 0x20;
            else if (isWord("MENUBREAK")) flags |= 0x40;
            else if (isWord("HELP")) flags |= 0x4000;
            else return flags;
            ++pos_;
        }
    }
    void menu(const ResId& name) {
        uint16_t flags = options(0x1030);
        Bytes b;
        b.u16(0), b.u16(0);
        menuItems(b, 0);
        add(ResId{win16::RT_MENU, {}}, name, flags, std::move(b.b));
    }

    void accelerators(const ResId& name) {
        uint16_t flags = options(0x1030);
        begin();
        Bytes b;
        while (!isEnd()) {
            uint32_t key;
            bool fromString = peek().kind == Token::String;
            std::string text;
            if (fromString) {
                text = string();
                if (text.size() == 2 && text[0] == '^') key = static_cast<uint32_t>(std::toupper(text[1]) & 0x1F);
                else if (text.size() == 1) key = static_cast<uint8_t>(text[0]);
                else fail("accelerator key must be one character or ^ and a letter");
            } else {
                key = number();
            }
            comma();
            uint32_t id = number();
            uint8_t f = 0;
            for (;;) {
                comma();
                if (isWord("ASCII")) f &= ~0x01;
                else if (isWord("VIRTKEY")) f |= 0x01;
                else if (isWord("NOINVERT")) f |= 0x02;
                else if (isWord("SHIFT")) f |= 0x04;
                else if (isWord("CONTROL")) f |= 0x08;
                else if (isWord("ALT")) f |= 0x10;
                else break;
                ++pos_;
            }
            if ((f & 0x01) && fromString) key = static_cast<uint32_t>(std::toupper(static_cast<unsigned char>(text.back())));
            b.u8(f), b.u16(key), b.u16(id);
        }
        ++pos_;
        if (b.b.empty()) fail("empty accelerator table");
        b.b[b.b.size() - 5] |= 0x80;
        add(ResId{win16::RT_ACCELERATOR, {}}, name, flags, std::move(b.b));
    }

    struct Control {
        int16_t x, y, cx, cy;
        uint16_t id;
        uint32_t style;
        uint8_t classByte;      // 0x80.. or 0 with className
        std::string className;
        bool textIsOrdinal = false;
        uint16_t ordinal = 0;
        std::string text;
    };
    void controlText(Control& c) {
        const Token& t = peek();
        if (t.kind == Token::String) c.text = next().text;
        else if (t.kind == Token::Number) c.textIsOrdinal = true, c.ordinal = static_cast<uint16_t>(next().value);
        else if (t.kind == Token::Word) c.text = next().text;
        else fail("control text expected");
        comma();
    }
    void rect(Control& c) {
        c.x = coord(), comma();
        c.y = coord(), comma();
        c.cx = coord(), comma();
        c.cy = coord();
    }
    void dialog(const ResId& name) {
        uint16_t flags = options(0x1030);
        int16_t x = coord();
        comma();
        int16_t y = coord();
        comma();
        int16_t cx = coord();
        comma();
        int16_t cy = coord();
        uint32_t dlgStyle = 0x80880000;  // WS_POPUP | WS_BORDER | WS_SYSMENU
        std::string caption, fontFace, className;
        ResId menuName;
        bool hasMenu = false, hasFont = false;
        uint16_t pointSize = 0;
        while (!isBegin()) {
            if (isWord("STYLE")) ++pos_, dlgStyle = style().apply(0);
            else if (isWord("CAPTION")) ++pos_, caption = string(), dlgStyle |= 0x00C00000;
            else if (isWord("FONT")) {
                ++pos_;
                pointSize = static_cast<uint16_t>(number());
                comma();
                fontFace = string();
                hasFont = true;
            } else if (isWord("MENU")) ++pos_, menuName = nameOrNumber(), hasMenu = true;
            else if (isWord("CLASS")) ++pos_, className = peek().kind == Token::String ? string() : next().text;
            else fail("dialog statement or BEGIN expected");
        }
        if (hasFont) dlgStyle |= 0x40;
        begin();
        std::vector<Control> controls;
        const uint32_t child = 0x50000000;  // WS_CHILD | WS_VISIBLE
        while (!isEnd()) {
            Control c{};
            const std::string kw = upper(next().text);
            struct Kind {
                uint8_t cls;
                uint32_t style;
                bool hasText;
            };
            static const std::map<std::string, Kind> kinds = {
                {"LTEXT", {0x82, child | 0x00020000 | 0, true}},
                {"CTEXT", {0x82, child | 0x00020000 | 1, true}},
                {"RTEXT", {0x82, child | 0x00020000 | 2, true}},
                {"PUSHBUTTON", {0x80, child | 0x00010000 | 0, true}},
                {"DEFPUSHBUTTON", {0x80, child | 0x00010000 | 1, true}},
                {"CHECKBOX", {0x80, child | 0x00010000 | 2, true}},
                {"AUTOCHECKBOX", {0x80, child | 0x00010000 | 3, true}},
                {"RADIOBUTTON", {0x80, child | 4, true}},
                {"AUTORADIOBUTTON", {0x80, child | 9, true}},
                {"STATE3", {0x80, child | 0x00010000 | 5, true}},
                {"AUTO3STATE", {0x80, child | 0x00010000 | 6, true}},
                {"GROUPBOX", {0x80, child | 7, true}},
                {"EDITTEXT", {0x81, child | 0x00800000 | 0x00010000, false}},
                {"LISTBOX", {0x83, child | 0x00800000 | 0x00200000 | 1, false}},
                {"COMBOBOX", {0x85, child | 0x00010000, false}},
                {"SCROLLBAR", {0x84, child, false}},
                {"ICON", {0x82, child | 3, true}},
            };
            if (kw == "CONTROL") {
                controlText(c);
                c.id = static_cast<uint16_t>(number());
                comma();
                if (peek().kind == Token::String || peek().kind == Token::Word) {
                    static const std::map<std::string, uint8_t> classes = {
                        {"BUTTON", 0x80}, {"EDIT", 0x81}, {"STATIC", 0x82},
                        {"LISTBOX", 0x83}, {"SCROLLBAR", 0x84}, {"COMBOBOX", 0x85}};
                    std::string cls = next().text;
                    auto it = classes.find(upper(cls));
                    if (it != classes.end()) c.classByte = it->second;
                    else c.className = cls;
                } else {
                    fail("control class expected");
                }
                comma();
                c.style = style().apply(child);
                comma();
                rect(c);
            } else {
                auto it = kinds.find(kw);
                if (it == kinds.end()) {
                    --pos_;
                    fail("unknown dialog control " + kw);
                }
                c.classByte = it->second.cls;
                if (it->second.hasText) controlText(c);
                c.id = static_cast<uint16_t>(number());
                comma();
                if (kw == "ICON") {
                    c.x = coord(), comma();
                    c.y = coord();
                    if (accept(',')) c.cx = coord(), comma(), c.cy = coord();
                } else {
                    rect(c);
                }
                Style extra;
                if (accept(',')) extra = style();
                c.style = extra.apply(it->second.style);
            }
            controls.push_back(c);
        }
        ++pos_;
        if (controls.size() > 255) fail("more than 255 controls in a dialog");
        Bytes b;
        b.u32(dlgStyle);
        b.u8(static_cast<uint32_t>(controls.size()));
        b.u16(static_cast<uint16_t>(x)), b.u16(static_cast<uint16_t>(y));
        b.u16(static_cast<uint16_t>(cx)), b.u16(static_cast<uint16_t>(cy));
        if (!hasMenu) b.u8(0);
        else if (menuName.isName()) b.sz(menuName.name);
        else b.u8(0xFF), b.u16(menuName.number);
        b.sz(className);
        b.sz(caption);
        if (dlgStyle & 0x40) b.u16(pointSize), b.sz(fontFace);
        for (const Control& c : controls) {
            b.u16(static_cast<uint16_t>(c.x)), b.u16(static_cast<uint16_t>(c.y));
            b.u16(static_cast<uint16_t>(c.cx)), b.u16(static_cast<uint16_t>(c.cy));
            b.u16(c.id);
            b.u32(c.style);
            if (c.classByte) b.u8(c.classByte);
            else b.sz(c.className);
            if (c.textIsOrdinal) b.u8(0xFF), b.u16(c.ordinal);
            else b.sz(c.text);
            b.u8(0);  // no creation data
        }
        add(ResId{win16::RT_DIALOG, {}}, name, flags, std::move(b.b));
    }

    // An icon or cursor file becomes one resource per image plus a group.
    void iconOrCursor(const ResId& name, bool cursor) {
        uint16_t flags = options(0x1030);
        std::vector<uint8_t> file = readFile();
        --pos_;
        if (file.size() < 6 || rd16(file, 0) != 0 || rd16(file, 2) != (cursor ? 2 : 1))
            fail(cursor ? "not a cursor file" : "not an icon file");
        ++pos_;
        const uint16_t count = rd16(file, 4);
        if (count == 0 || 6 + size_t{count} * 16 > file.size()) fail("icon or cursor directory runs past the file");
        Bytes group;
        group.u16(0), group.u16(cursor ? 2 : 1), group.u16(count);
        uint16_t& nextId = cursor ? nextCursorId_ : nextIconId_;
        for (uint16_t i = 0; i < count; ++i) {
            const size_t e = 6 + size_t{i} * 16;
            const uint32_t size = rd32(file, e + 8), offset = rd32(file, e + 12);
            if (offset > file.size() || size > file.size() - offset || size < 40)
                fail("icon or cursor image runs past the file");
            std::vector<uint8_t> dib(file.begin() + offset, file.begin() + offset + size);
            const uint16_t planes = rd16(dib, 12), bits = rd16(dib, 14);
            const uint16_t id = nextId++;
            Bytes image;
            if (cursor) image.u16(rd16(file, e + 4)), image.u16(rd16(file, e + 6));
            image.b.insert(image.b.end(), dib.begin(), dib.end());
            if (cursor) {
                group.u16(static_cast<uint16_t>(rd32(dib, 4))), group.u16(static_cast<uint16_t>(rd32(dib, 8)));
                group.u16(planes), group.u16(bits), group.u32(static_cast<uint32_t>(image.b.size())), group.u16(id);
            } else {
                group.u8(file[e]), group.u8(file[e + 1]), group.u8(file[e + 2]), group.u8(0);
                group.u16(planes), group.u16(bits), group.u32(static_cast<uint32_t>(image.b.size())), group.u16(id);
            }
            add(ResId{static_cast<uint16_t>(cursor ? win16::RT_CURSOR : win16::RT_ICON), {}}, ResId{id, {}},
                static_cast<uint16_t>(flags & ~0x40), std::move(image.b));
        }
        add(ResId{static_cast<uint16_t>(cursor ? win16::RT_GROUP_CURSOR : win16::RT_GROUP_ICON), {}}, name, flags,
            std::move(group.b));
    }

    void flushStrings() {
        std::map<uint16_t, std::vector<std::string>> blocks;
        for (const auto& [id, s] : strings_) {
            auto& block = blocks[static_cast<uint16_t>(id >> 4)];
            block.resize(16);
            block[id & 15] = s;
        }
        for (const auto& [block, list] : blocks) {
            Bytes b;
            for (const std::string& s : list) {
                b.u8(static_cast<uint32_t>(s.size()));
                b.b.insert(b.b.end(), s.begin(), s.end());
            }
            add(ResId{win16::RT_STRING, {}}, ResId{static_cast<uint16_t>(block + 1), {}}, stringFlags_, std::move(b.b));
        }
    }

public:
    std::string baseDir;
    std::vector<std::string> files;

private:
    std::vector<Token> t_;
    Preprocessor& pp_;
    size_t pos_ = 0;
    std::vector<ResourceEntry> out_;
    std::map<uint16_t, std::string> strings_;
    uint16_t stringFlags_ = 0x1030;
    uint16_t nextIconId_ = 1, nextCursorId_ = 1;
};

std::optional<Result> compile(Preprocessor& pp, std::vector<Token> tokens, const std::string& baseDir,
                              std::string& error) {
    Compiler c(std::move(tokens), pp);
    c.baseDir = baseDir;
    Result r;
    if (!c.run(r, error)) return std::nullopt;
    r.dependencies = pp.filesRead();
    r.dependencies.insert(r.dependencies.end(), c.files.begin(), c.files.end());
    return r;
}

}  // namespace

std::optional<Result> compileFile(const std::string& path, const Options& options, std::string& error) {
    Preprocessor pp(options.includeDirs);
    std::vector<Token> tokens;
    if (!pp.runFile(path, tokens, error)) return std::nullopt;
    return compile(pp, std::move(tokens), std::filesystem::path(path).parent_path().string(), error);
}

std::optional<Result> compileText(const std::string& text, const std::string& baseDir, const Options& options,
                                  std::string& error) {
    Preprocessor pp(options.includeDirs);
    std::vector<Token> tokens;
    if (!pp.run(text, "script", baseDir, tokens, error)) return std::nullopt;
    return compile(pp, std::move(tokens), baseDir, error);
}

Emitted emitCpp(const std::vector<win16::ResourceEntry>& resources, const std::string& symbol,
                const std::string& blobPath) {
    Emitted e;
    std::vector<size_t> offsets;
    for (const auto& r : resources) {
        while (e.blob.size() % 4) e.blob.push_back(0);
        offsets.push_back(e.blob.size());
        e.blob.insert(e.blob.end(), r.bytes.begin(), r.bytes.end());
    }
    e.blob.push_back(0);  // never empty
    auto quote = [](const std::string& s) {
        std::string q = "\"";
        for (char c : s) {
            if (c == '"' || c == '\\') q += '\\';
            q += c;
        }
        return q + "\"";
    };
    // The text of a C++ string literal (without its quotes) that holds `s`.
    auto inner = [&](const std::string& s) {
        std::string q = quote(s);
        return q.substr(1, q.size() - 2);
    };
    std::ostringstream o;
    o << "// Generated by the resource compiler; do not edit.\n"
      << "#include <cstdint>\n\n#include \"platform/win16/resdata.h\"\n\n"
      << "__asm__(\".pushsection .rodata\\n.balign 16\\n.globl " << symbol << "_blob\\n.hidden " << symbol
      << "_blob\\n" << symbol << "_blob:\\n.incbin " << inner(quote(blobPath)) << "\\n.popsection\\n\");\n"
      << "extern \"C\" __attribute__((visibility(\"hidden\"))) const uint8_t " << symbol << "_blob[];\n\n"
      << "extern const win16::CompiledResource " << symbol << "[] = {\n";
    for (size_t i = 0; i < resources.size(); ++i) {
        const auto& r = resources[i];
        o << "    {" << (r.type.isName() ? 0 : r.type.number) << ", "
          << (r.type.isName() ? quote(r.type.name) : "nullptr") << ", " << (r.name.isName() ? 0 : r.name.number)
          << ", " << (r.name.isName() ? quote(r.name.name) : "nullptr") << ", " << r.flags << ", " << symbol
          << "_blob + " << offsets[i] << ", " << r.bytes.size() << "},\n";
    }
    o << "    {0, nullptr, 0, nullptr, 0, nullptr, 0},\n};\n"
      << "extern const unsigned " << symbol << "_count = " << resources.size() << ";\n";
    e.source = o.str();
    return e;
}

}  // namespace tools::rc
